#include "tools/frmreplace.h"

#include "core/form1.h"
#include "text/tool.h"
#include "ui/editbox.h"
#include "ui/platform.h"
#include "ui/toolwindow.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString notFoundMessage(const QString &sought)
{
    // The brackets are the half-width corner brackets U+FF62 and U+FF63.
    return u"検索文字列｢%1｣が見つかりません"_s.arg(sought);
}

} // namespace

frmReplace::frmReplace(Form1 &form)
    : QWidget(nullptr, toolWindowFlags())
    , m_form(form)
{
    setWindowTitle(u"置換"_s);
    setFixedSize(twipsToPixels(7170), twipsToPixels(1665));
    createControls();
    Form_Load();
}

void frmReplace::createControls()
{
    auto label = [this](const QString &caption, QRect place) {
        auto *control = new QLabel(caption, this);
        control->setGeometry(place);
        return control;
    };
    auto textBox = [this](QRect place) {
        auto *control = new QLineEdit(this);
        control->setMaxLength(std::numeric_limits<int>::max()); // a whole selection fits
        control->setGeometry(place);
        return control;
    };
    auto button = [this](const QString &caption, QRect place, void (frmReplace::*click)()) {
        auto *control = new QPushButton(caption, this);
        control->setAutoDefault(false);
        control->setGeometry(place);
        connect(control, &QPushButton::clicked, this, click);
        return control;
    };

    Label1 = label(u"検索する文字列"_s, twipsRect(120, 180, 1575, 255));
    before = textBox(twipsRect(1800, 120, 3495, 270));
    Label2 = label(u"置換後の文字列"_s, twipsRect(120, 540, 1575, 255));
    after = textBox(twipsRect(1800, 480, 3495, 270));
    btnSearch = button(u"次を検索(&F)"_s,
                       twipsRect(5400, 120, 1695, 315),
                       &frmReplace::btnSearch_Click);
    btnNext = button(u"置換して次に(&R)"_s,
                     twipsRect(5400, 480, 1695, 315),
                     &frmReplace::btnNext_Click);
    btnAll = button(u"全て置換(&A)"_s, twipsRect(5400, 840, 1695, 315), &frmReplace::btnAll_Click);
    btnCancel = button(u"キャンセル"_s,
                       twipsRect(5400, 1200, 1695, 315),
                       &frmReplace::btnCancel_Click);

    setTabOrder(before, after);
    setTabOrder(after, btnSearch);
    setTabOrder(btnSearch, btnNext);
    setTabOrder(btnNext, btnAll);
    setTabOrder(btnAll, btnCancel);
    before->setFocus();
}

void frmReplace::Form_Load()
{
    before->setText(m_form.NowTextBox->SelText());
}

void frmReplace::btnSearch_Click()
{
    bringMainWindowToFront();
    EditBox &box = *m_form.NowTextBox;
    const QString text = box.Text();
    const QString sought = before->text();
    // The search begins one character after the caret or after the selection's first character,
    // so the occurrence already selected is passed over; then it wraps to the top.
    int pos = FindFrom(text, sought, box.SelStart() + 2);
    if (pos == 0)
        pos = FindFrom(text, sought, 1);
    if (pos == 0) {
        m_form.platform().msgBox(notFoundMessage(sought), MsgButtons::Ok, {}, this);
        return;
    }
    int start = pos - 1;
    // The empty string is found one character after the caret. Inside a line break or a
    // surrogate pair the caret would go back where it was, so it moves past the pair: repeated
    // Find next walks through the text.
    if (sought.isEmpty() && insidePair(text, start))
        ++start;
    box.setSelStart(start);
    box.setSelLength(int(sought.size()));
}

void frmReplace::btnNext_Click()
{
    m_form.takeSnapshot();
    EditBox &box = *m_form.NowTextBox;
    if (box.SelText() == before->text())
        box.setSelText(after->text());
    else
        btnSearch_Click();
}

void frmReplace::btnAll_Click()
{
    bringMainWindowToFront();
    m_form.takeSnapshot();
    // The snapshot has just read the whole text: replace in that copy instead of reading it again.
    m_form.NowTextBox->setText(ReplaceStr(*m_form.tmptxt, before->text(), after->text()));
}

void frmReplace::btnCancel_Click()
{
    close();
}

void frmReplace::closeEvent(QCloseEvent *e)
{
    e->accept();
    emit unloaded();
}

void frmReplace::bringMainWindowToFront()
{
    bringToFront(m_form);
    // The window system activates in its own time; the not-found message that may follow at once
    // must find the main window active, so that the activation goes back to it afterwards.
    QApplication::setActiveWindow(&m_form);
}
