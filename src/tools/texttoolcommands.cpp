/*
 * Runs the plain-text commands of the Tools menu. connectTextToolCommands() makes one
 * TextToolCommands object and ties the menu items to its handlers, which work on the form's boxes
 * and speak to the user through its platform. Go to line and both character counts need a focused
 * box and otherwise show the form's notice, while the line count reads NowTextBox wherever the
 * focus is.
 */
#include "tools/texttoolcommands.h"

#include "core/commandgroup.h"
#include "core/form1.h"
#include "text/tool.h"
#include "tools/datestamp.h"
#include "tools/frmreplace.h"
#include "tools/linenumber.h"
#include "tools/textlines.h"
#include "ui/editbox.h"
#include "ui/platform.h"
#include "ui/toolwindow.h"

using namespace Qt::StringLiterals;

namespace {

// Where the line with the number read from an answer begins, or nullopt when there is no such
// line. Beyond the range of int a number is far below line 1 or far beyond the last line of any
// text.
std::optional<int> startOfLine(QStringView text, const QString &number)
{
    bool fits = false;
    const int line = number.toInt(&fits);
    if (fits)
        return lineStart(text, line);
    // Only a number too long for int gets here, since readLineNumber() gives plain decimal:
    // "-99999999999" yields position 0, just as line -1 does, and "99999999999" yields nullopt.
    return number.startsWith(u'-') ? std::optional(0) : std::nullopt;
}

} // namespace

TextToolCommands::TextToolCommands(Form1 &form)
    : QObject(&form)
    , m_form(form)
{}

// Defined here because destroying m_replace needs the complete frmReplace, which the header only
// declares.
TextToolCommands::~TextToolCommands() = default;

void TextToolCommands::menToolReplace_Click()
{
    showModeless(
        m_replace,
        this,
        [this] { return std::make_unique<frmReplace>(m_form); },
        &frmReplace::unloaded);
}

void TextToolCommands::menToolGyou_Click()
{
    // Checked before the input box opens, so nobody is asked for a number that cannot be used.
    EditBox *target = m_form.focusedBox();
    if (!target) {
        m_form.showNoFocusedBox();
        return;
    }
    const QString number = readLineNumber(
        m_form.platform().inputBox(u"行を指定してください"_s, u"行へ移動"_s));
    const std::optional<int> start = startOfLine(m_form.NowTextBox->Text(), number);
    if (!start) {
        m_form.platform().msgBox(u"%1行目は存在しません"_s.arg(number), MsgButtons::Ok);
        return;
    }
    target->setSelStart(*start);
}

void TextToolCommands::menToolCountAll_Click()
{
    showCharacterCount(&EditBox::Text, u"文字数[全体]"_s);
}

void TextToolCommands::menToolCountSelect_Click()
{
    showCharacterCount(&EditBox::SelText, u"文字数[選択範囲]"_s);
}

void TextToolCommands::menToolCountGyou_Click()
{
    m_form.platform().msgBox(u"%1行"_s.arg(lineCount(m_form.NowTextBox->Text())),
                             MsgButtons::Ok,
                             u"行数"_s);
}

void TextToolCommands::menToolDate_Click()
{
    m_form.insertAtFocusedControl(dateStamp(m_form.platform().now(), m_form.platform().locale()));
}

// The member pointer picks whole text or selection; it is called only once a focused box is found.
void TextToolCommands::showCharacterCount(QString (EditBox::*read)() const, const QString &title)
{
    if (const EditBox *box = m_form.focusedBox()) {
        m_form.platform().msgBox(u"%1文字"_s.arg(CountChars((box->*read)())), MsgButtons::Ok, title);
    } else {
        m_form.showNoFocusedBox();
    }
}

void connectTextToolCommands(Form1 &form)
{
    // The form is the QObject parent and deletes this object, so no pointer is kept.
    auto *commands = new TextToolCommands(form);
    connectItems(commands,
                 {{form.menToolReplace, &TextToolCommands::menToolReplace_Click},
                  {form.menToolGyou, &TextToolCommands::menToolGyou_Click},
                  {form.menToolCountAll, &TextToolCommands::menToolCountAll_Click},
                  {form.menToolCountSelect, &TextToolCommands::menToolCountSelect_Click},
                  {form.menToolCountGyou, &TextToolCommands::menToolCountGyou_Click},
                  {form.menToolDate, &TextToolCommands::menToolDate_Click}});
}
