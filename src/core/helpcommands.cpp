#include "core/helpcommands.h"

#include "core/commandgroup.h"
#include "core/form1.h"
#include "ui/frmabout.h"
#include "ui/platform.h"
#include "ui/toolwindow.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// The program is started by this fixed name, whatever name the running copy was started by.
#ifdef Q_OS_WIN
constexpr QStringView kProgramFile = u"ktpon5.exe";
#else
constexpr QStringView kProgramFile = u"ktpon5";
#endif
constexpr QStringView kManualFile = u"readme.txt";
constexpr QStringView kCannotOpenManual = u"ヘルプファイルが開けません";

} // namespace

HelpCommands::HelpCommands(Platform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
{}

HelpCommands::~HelpCommands() = default;

void HelpCommands::menHelpMokuji_Click()
{
    const QString folder = m_platform.programFolder();
    const QString program = u"%1/%2"_s.arg(folder, kProgramFile);
    // The manual's path with the system's separators, as the second copy shows it in its caption.
    const QString manual = QDir::toNativeSeparators(u"%1/%2"_s.arg(folder, kManualFile));
    if (!m_platform.startProgram(program, {manual}))
        m_platform.msgBox(kCannotOpenManual.toString(), MsgButtons::Ok);
}

void HelpCommands::menHelpVersion_Click()
{
    showModeless(
        m_about,
        this,
        [this] { return std::make_unique<frmAbout>(m_platform); },
        &frmAbout::unloaded);
}

void connectHelpCommands(Form1 &form)
{
    auto *help = new HelpCommands(form.platform(), &form);
    connectItems(help,
                 {{form.menHelpMokuji, &HelpCommands::menHelpMokuji_Click},
                  {form.menHelpVersion, &HelpCommands::menHelpVersion_Click}});
}
