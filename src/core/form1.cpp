#include "core/form1.h"

#include "core/failures.h"
#include "core/settingrec.h"
#include "ui/editbox.h"
#include "ui/japaneseui.h"
#include "ui/platform.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kProgramName = u"ことぽん";

} // namespace

Form1::Form1(Platform &platform, QWidget *parent)
    : QMainWindow(parent)
    , CommonDialog1(platform)
    , m_platform(platform)
{
    setWindowTitle(kProgramName.toString());
    setFont(QFont(kProgramFontName.toString(), kProgramFontSize));
    createEditBoxes();
    createMenus();
    const QSize client(twipsToPixels(7035), twipsToPixels(5100));
    resize(client.width(), client.height() + menuBar()->sizeHint().height());
}

void Form1::createEditBoxes()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    client->installEventFilter(this);

    Text1 = new EditBox(EditBox::Wrap::AtRightEdge, client);
    Text1->setObjectName(u"Text1"_s);
    Text1->setGeometry(twipsRect(0, 0, 4155, 3555));
    Text2 = new EditBox(EditBox::Wrap::None, client);
    Text2->setObjectName(u"Text2"_s);
    Text2->setGeometry(twipsRect(2820, 1320, 4155, 3555));
    Text2->hide();

    connect(Text1, &EditBox::Change, this, &Form1::Text1_Change);
    connect(Text2, &EditBox::Change, this, &Form1::Text1_Change);
}

void Form1::createMenus()
{
    QMenuBar *bar = menuBar();
    auto item = [](QMenu *menu, QStringView caption) { return menu->addAction(caption.toString()); };

    menFile = bar->addMenu(u"ファイル(&F)"_s);
    menFileSinki = item(menFile, u"新規(&N)");
    menFileOpen = item(menFile, u"開く(&O)");
    menFileUwagaki = item(menFile, u"上書き保存(&S)");
    menFileSave = item(menFile, u"名前を付けて保存(&A)");
    menFileLine1 = menFile->addSeparator();
    menFileClose = item(menFile, u"終了(&X)");

    menHenshu = bar->addMenu(u"編集(&E)"_s);
    menHenshuUndo = item(menHenshu, u"元に戻す(&U)");
    menLine1 = menHenshu->addSeparator();
    menHenshuCut = item(menHenshu, u"切り取り(&T)");
    menHenshuCopy = item(menHenshu, u"コピー(&C)");
    menHenshuPaste = item(menHenshu, u"貼り付け(&P)");
    menHenshuDelete = item(menHenshu, u"削除(&D)");
    menLine2 = menHenshu->addSeparator();
    menHenshuSelall = item(menHenshu, u"全て選択(&A)");
    menHenshuSelfro = item(menHenshu, u"カーソル位置まで選択(&F)");
    menHenshuSelbac = item(menHenshu, u"カーソル位置から選択(&B)");
    menLine5 = menHenshu->addSeparator();
    menHenshuWrap = item(menHenshu, u"右端で折り返す（&W）");
    menHenshuWrap->setCheckable(true);
    menHenshuWrap->setChecked(true);

    menShosiki = bar->addMenu(u"書式(&O)"_s);
    menShosikiFont = item(menShosiki, u"フォント(&F)");
    menShosikiBack = item(menShosiki, u"背景色(&B)");

    menToola = bar->addMenu(u"ツール(&T)"_s);
    menToolReplace = item(menToola, u"検索(&S)");
    menToolGyou = item(menToola, u"行へ移動(&G)");
    menToolCount = menToola->addMenu(u"文字数カウント(&C)"_s);
    menToolCountAll = item(menToolCount, u"全体(&A)");
    menToolCountSelect = item(menToolCount, u"選択範囲(&S)");
    menToolCountGyou = item(menToolCount, u"行数カウント(&G)");
    menLine3 = menToola->addSeparator();
    menToolInsert = item(menToola, u"挿入(&I)");
    menToolHtml = menToola->addMenu(u"HTML(&H)"_s);
    menToolHtmlColor = item(menToolHtml, u"色\"#xxxxxx\"(&C)");
    menToolHtmlGrade = item(menToolHtml, u"グラデーション（&G）");
    menLine4 = menToolHtml->addSeparator();
    menToolHtmlNtob = item(menToolHtml, u"改行→<BR>(&L)");
    menToolHtmlBton = item(menToolHtml, u"<BR>→改行(&B)");
    menToolDate = item(menToola, u"日付と時刻(&D)");

    menHelp = bar->addMenu(u"ヘルプ(&H)"_s);
    menHelpMokuji = item(menHelp, u"目次(&C)");
    menHelpVersion = item(menHelp, u"バージョン情報(&A)");
}

void Form1::Form_Load()
{
    NowTextBox = Text1;
    DefaultCaption = kProgramName.toString();
    showBareCaption();
    emit recovering();
    const bool restored = ChgFlg;
    emit loading();
    if (m_platform.hasEnded())
        return;
    if (!restored)
        markUnchanged();
    applySettingRec(settingRecPath(m_platform.programFolder()), *Text1, *Text2);
    clearSnapshot();
}

void Form1::Form_Resize()
{
    const QSize client = centralWidget()->size();
    NowTextBox->resize(client);
    NowTextBox->move(0, 0);
}

EditBox *Form1::focusedBox() const
{
    const QWidget *active = QApplication::activeWindow();
    return active ? qobject_cast<EditBox *>(active->focusWidget()) : nullptr;
}

void Form1::showNoFocusedBox() const
{
    showFailure(m_platform, describe(Failure::NoFocusedControl));
}

void Form1::markUnchanged()
{
    ChgFlg = false;
    showPlainCaption();
    emit documentUnchanged();
}

void Form1::showPlainCaption()
{
    setCaption(DefaultCaption + u" - "_s + NowFile);
}

void Form1::showMarkedCaption()
{
    setCaption(u"* "_s + DefaultCaption + u" - "_s + NowFile);
}

void Form1::showBareCaption()
{
    setCaption(DefaultCaption);
}

void Form1::setCaption(const QString &caption)
{
    // Qt takes "[*]" in a title for the place of its modified mark and drops it; a file name may
    // hold it. Doubled, it shows once.
    setWindowTitle(QString(caption).replace(u"[*]"_s, u"[*][*]"_s));
}

void Form1::takeSnapshot()
{
    tmptxt = NowTextBox->Text();
    tmpcur = NowTextBox->SelStart();
}

void Form1::insertAtFocusedControl(const QString &text)
{
    takeSnapshot();
    if (EditBox *focused = focusedBox())
        focused->setSelText(text);
    else
        showNoFocusedBox();
}

void Form1::Text1_Change()
{
    ChgFlg = true;
    showMarkedCaption();
}

void Form1::closeEvent(QCloseEvent *e)
{
    // The window never closes by itself: only the Exit command ends the program.
    e->ignore();
    emit closeRequested();
}

bool Form1::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == centralWidget() && e->type() == QEvent::Resize && NowTextBox)
        Form_Resize();
    return QMainWindow::eventFilter(watched, e);
}
