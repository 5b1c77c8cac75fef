/*
 * Builds the main window and connects its edit boxes, menus and document state. Construction
 * creates the widgets, but the window can be used only after Form_Load, which chooses the current
 * box, lets the recovering() and loading() steps run and then applies the settings. A change in
 * either box goes to the document, whose stateSet signal comes back here and rewrites the caption.
 * The caption, the layout and the undo snapshot all work on shared public state: DefaultCaption,
 * NowTextBox and tmptxt with tmpcur.
 */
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

#include <variant>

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
    connect(&m_document, &Document::stateSet, this, &Form1::showDocumentCaption);
    const QSize client(twipsToPixels(7035), twipsToPixels(5100));
    // The menu bar takes its height from the window, so it is added to keep the client area at the
    // intended size. The font and the menus must be set before this, since the size hint depends
    // on both.
    resize(client.width(), client.height() + menuBar()->sizeHint().height());
}

void Form1::createEditBoxes()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    // Resizes are watched on the central widget, not on the window, because its size already
    // leaves out the menu bar.
    client->installEventFilter(this);

    Text1 = new EditBox(EditBox::Wrap::AtRightEdge, client);
    Text1->setObjectName(u"Text1"_s);
    Text1->setGeometry(twipsRect(0, 0, 4155, 3555));
    Text2 = new EditBox(EditBox::Wrap::None, client);
    Text2->setObjectName(u"Text2"_s);
    Text2->setGeometry(twipsRect(2820, 1320, 4155, 3555));
    Text2->hide();

    connect(Text1, &EditBox::Change, this, &Form1::Text1_Change);
    // Both boxes share one slot: an edit in either one marks the same document as edited.
    connect(Text2, &EditBox::Change, this, &Form1::Text1_Change);
}

namespace {

// One row of the menu bar, in its order: a menu of the bar (level 0), an item or a separator of
// the menu above it (level 1), or of the submenu above it (level 2). A row with a menu member
// opens a menu; a separator has no caption.
struct MenuRow
{
    int level;
    // The alternative held decides what createMenus makes: a QMenu member opens a menu, a QAction
    // member becomes an item or a separator.
    std::variant<QMenu * Form1::*, QAction * Form1::*> member;
    QStringView caption;
};

// clang-format off
const MenuRow kMenuBar[] = {
    {0, &Form1::menFile,            u"ファイル(&F)"},
    {1, &Form1::menFileSinki,       u"新規(&N)"},
    {1, &Form1::menFileOpen,        u"開く(&O)"},
    {1, &Form1::menFileUwagaki,     u"上書き保存(&S)"},
    {1, &Form1::menFileSave,        u"名前を付けて保存(&A)"},
    {1, &Form1::menFileLine1,       {}},
    {1, &Form1::menFileClose,       u"終了(&X)"},
    {0, &Form1::menHenshu,          u"編集(&E)"},
    {1, &Form1::menHenshuUndo,      u"元に戻す(&U)"},
    {1, &Form1::menLine1,           {}},
    {1, &Form1::menHenshuCut,       u"切り取り(&T)"},
    {1, &Form1::menHenshuCopy,      u"コピー(&C)"},
    {1, &Form1::menHenshuPaste,     u"貼り付け(&P)"},
    {1, &Form1::menHenshuDelete,    u"削除(&D)"},
    {1, &Form1::menLine2,           {}},
    {1, &Form1::menHenshuSelall,    u"全て選択(&A)"},
    {1, &Form1::menHenshuSelfro,    u"カーソル位置まで選択(&F)"},
    {1, &Form1::menHenshuSelbac,    u"カーソル位置から選択(&B)"},
    {1, &Form1::menLine5,           {}},
    {1, &Form1::menHenshuWrap,      u"右端で折り返す（&W）"},
    {0, &Form1::menShosiki,         u"書式(&O)"},
    {1, &Form1::menShosikiFont,     u"フォント(&F)"},
    {1, &Form1::menShosikiBack,     u"背景色(&B)"},
    {0, &Form1::menToola,           u"ツール(&T)"},
    {1, &Form1::menToolReplace,     u"検索(&S)"},
    {1, &Form1::menToolGyou,        u"行へ移動(&G)"},
    {1, &Form1::menToolCount,       u"文字数カウント(&C)"},
    {2, &Form1::menToolCountAll,    u"全体(&A)"},
    {2, &Form1::menToolCountSelect, u"選択範囲(&S)"},
    {2, &Form1::menToolCountGyou,   u"行数カウント(&G)"},
    {1, &Form1::menLine3,           {}},
    {1, &Form1::menToolInsert,      u"挿入(&I)"},
    {1, &Form1::menToolHtml,        u"HTML(&H)"},
    {2, &Form1::menToolHtmlColor,   u"色\"#xxxxxx\"(&C)"},
    {2, &Form1::menToolHtmlGrade,   u"グラデーション（&G）"},
    {2, &Form1::menLine4,           {}},
    {2, &Form1::menToolHtmlNtob,    u"改行→<BR>(&L)"},
    {2, &Form1::menToolHtmlBton,    u"<BR>→改行(&B)"},
    {2, &Form1::menToolHtmlBrowse,  u"ブラウザで表示(&V)"},
    {1, &Form1::menToolDate,        u"日付と時刻(&D)"},
    {0, &Form1::menHelp,            u"ヘルプ(&H)"},
    {1, &Form1::menHelpMokuji,      u"目次(&C)"},
    {1, &Form1::menHelpVersion,     u"バージョン情報(&A)"},
};
// clang-format on

} // namespace

// Walks the table once, so a row must come after the menu that holds it. For example, menToolCount
// (level 1) is added to open[0], the Tools menu, and stored in open[1], where the level 2 row
// menToolCountAll finds it.
void Form1::createMenus()
{
    // open[level - 1]: the menu that takes the rows of that level.
    QMenu *open[2] = {nullptr, nullptr};
    for (const MenuRow &row : kMenuBar) {
        if (const auto menu = std::get_if<QMenu * Form1::*>(&row.member)) {
            QMenu *made = row.level == 0 ? menuBar()->addMenu(row.caption.toString())
                                         : open[row.level - 1]->addMenu(row.caption.toString());
            this->*(*menu) = made;
            // A row that opens a menu may have level 0 or 1 only; level 2 would write past the end
            // of open.
            open[row.level] = made;
        } else {
            QMenu *parent = open[row.level - 1];
            this->*std::get<QAction * Form1::*>(row.member) = row.caption.isEmpty()
                                                                  ? parent->addSeparator()
                                                                  : parent->addAction(
                                                                      row.caption.toString());
        }
    }
    menHenshuWrap->setCheckable(true);
    // Matches Text1, the wrapping box, which Form_Load makes the current one.
    menHenshuWrap->setChecked(true);
}

void Form1::Form_Load()
{
    // Must come first: Form_Resize and takeSnapshot use NowTextBox without a null check.
    NowTextBox = Text1;
    DefaultCaption = kProgramName.toString();
    showBareCaption();
    emit recovering();
    emit loading();
    // When a step has ended the program, the caption, settings and snapshot are left as they are.
    if (m_platform.hasEnded())
        return;
    // Unchanged, unless an ended program's document was restored: the command-line file was
    // opened as such.
    showDocumentCaption();
    applySettingRec(settingRecPath(m_platform.programFolder()), *Text1, *Text2);
    // Comes last, so that a snapshot taken during the steps above does not remain as something to
    // undo.
    clearSnapshot();
}

void Form1::Form_Resize()
{
    // Only the current box is fitted. The other keeps its old geometry, so this must run again
    // after NowTextBox changes.
    const QSize client = centralWidget()->size();
    NowTextBox->resize(client);
    NowTextBox->move(0, 0);
}

EditBox *Form1::focusedBox() const
{
    const QWidget *active = QApplication::activeWindow();
    // The active window may be a dialog, or there may be none. A focused widget that is not an
    // EditBox also gives nullptr, through the cast.
    return active ? qobject_cast<EditBox *>(active->focusWidget()) : nullptr;
}

void Form1::showNoFocusedBox()
{
    showFailure(m_platform, Failure::NoFocusedControl);
}

void Form1::showDocumentCaption()
{
    if (ChgFlg())
        showMarkedCaption();
    else
        showPlainCaption();
}

void Form1::showPlainCaption()
{
    setCaption(DefaultCaption + u" - "_s + NowFile());
}

void Form1::showMarkedCaption()
{
    setCaption(u"* "_s + DefaultCaption + u" - "_s + NowFile());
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

// Holds one state only: each call overwrites the last. The caret counts only while tmptxt has a
// value, as clearSnapshot leaves tmpcur alone.
void Form1::takeSnapshot()
{
    tmptxt = NowTextBox->Text();
    tmpcur = NowTextBox->SelStart();
}

void Form1::insertAtFocusedControl(const QString &text)
{
    // Taken before the insertion, while the old text is still there. It replaces the earlier
    // snapshot even when no box has the focus and nothing is inserted.
    takeSnapshot();
    if (EditBox *focused = focusedBox())
        focused->setSelText(text);
    else
        showNoFocusedBox();
}

void Form1::Text1_Change()
{
    m_document.edited();
}

void Form1::closeEvent(QCloseEvent *e)
{
    // The window never closes by itself: only the Exit command ends the program.
    e->ignore();
    emit closeRequested();
}

bool Form1::eventFilter(QObject *watched, QEvent *e)
{
    // NowTextBox is null until Form_Load, so earlier resizes are passed over.
    if (watched == centralWidget() && e->type() == QEvent::Resize && NowTextBox)
        Form_Resize();
    // The event is handed on, so the central widget still gets its own resize handling.
    return QMainWindow::eventFilter(watched, e);
}
