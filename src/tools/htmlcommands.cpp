#include "tools/htmlcommands.h"

#include "core/commandgroup.h"
#include "core/failures.h"
#include "core/form1.h"
#include "text/tool.h"
#include "tools/brconversion.h"
#include "tools/frmgrade.h"
#include "tools/frmhtmluser.h"
#include "tools/htmlcolorcode.h"
#include "ui/platform.h"
#include "ui/toolwindow.h"

#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kSaveBeforeBrowsing = u"ブラウザで表示する前に保存しますか?";
constexpr QStringView kNoBrowser = u"ブラウザを起動できませんでした。";

} // namespace

HtmlCommands::HtmlCommands(Form1 &form)
    : QObject(&form)
    , m_form(form)
{}

HtmlCommands::~HtmlCommands() = default;

void HtmlCommands::menToolHtmlColor_Click()
{
    CommonDialog &dialog = m_form.CommonDialog1;
    if (!dialog.ShowColorFromCurrent())
        return;
    m_form.insertAtFocusedControl(HtmlColorCode(dialog.Color));
}

void HtmlCommands::menToolHtmlGrade_Click()
{
    showDialog(m_frmGrade);
}

void HtmlCommands::menToolHtmlNtob_Click()
{
    convertLineBreaks(m_form, NtoBr);
}

void HtmlCommands::menToolHtmlBton_Click()
{
    convertLineBreaks(m_form, BrtoN);
}

void HtmlCommands::menToolHtmlBrowse_Click()
{
    if ((m_form.ChgFlg() || m_form.NowFile().isEmpty()) && !saveBeforeBrowsing())
        return;
    const QString file = m_form.NowFile();
    Platform &platform = m_form.platform();
    if (!QFileInfo(file).isFile()) {
        showFailure(platform, Failure::FileNotFound, file);
        return;
    }
    if (!platform.openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())))
        platform.msgBox(kNoBrowser.toString(), MsgButtons::Ok);
}

bool HtmlCommands::saveBeforeBrowsing()
{
    switch (m_form.platform().msgBox(kSaveBeforeBrowsing.toString(),
                                     {MsgButtons::YesNoCancel, MsgAnswer::Yes})) {
    case MsgAnswer::Yes:
        // The Save command, which asks for a name when there is none; it may be cancelled or
        // fail, and then there is nothing to show.
        m_form.menFileUwagaki->trigger();
        return !m_form.ChgFlg() && !m_form.NowFile().isEmpty();
    case MsgAnswer::No:
        return !m_form.NowFile().isEmpty();
    default:
        return false;
    }
}

void HtmlCommands::menToolInsert_Click()
{
    showDialog(m_frmHtmlUser);
}

// A dialog that is not loaded is made from its design and loaded first. Cancel or the close box
// unloads it: it goes once its handler has returned, and the next opening makes a fresh one.
template<class Dialog>
void HtmlCommands::showDialog(std::unique_ptr<Dialog> &dialog)
{
    const auto load = [this] {
        auto loaded = std::make_unique<Dialog>(m_form);
        loaded->Form_Load();
        return loaded;
    };
    showModeless(dialog, this, load, &QDialog::finished);
}

void connectHtmlCommands(Form1 &form)
{
    auto *commands = new HtmlCommands(form);
    connectItems(commands,
                 {{form.menToolHtmlColor, &HtmlCommands::menToolHtmlColor_Click},
                  {form.menToolHtmlGrade, &HtmlCommands::menToolHtmlGrade_Click},
                  {form.menToolHtmlNtob, &HtmlCommands::menToolHtmlNtob_Click},
                  {form.menToolHtmlBton, &HtmlCommands::menToolHtmlBton_Click},
                  {form.menToolHtmlBrowse, &HtmlCommands::menToolHtmlBrowse_Click},
                  {form.menToolInsert, &HtmlCommands::menToolInsert_Click}});
}
