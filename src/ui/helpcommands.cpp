#include "ui/helpcommands.h"

#include "ui/frmabout.h"
#include "ui/platform.h"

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
    if (!m_platform.startProgram(program, {u"%1/%2"_s.arg(folder, kManualFile)}))
        m_platform.msgBox(kCannotOpenManual.toString(), MsgButtons::Ok);
}

void HelpCommands::menHelpVersion_Click()
{
    if (!m_about) {
        m_about = std::make_unique<frmAbout>(m_platform);
        // Deleted later: the box is still inside its own close event.
        connect(m_about.get(), &frmAbout::unloaded, this,
                [this] { m_about.release()->deleteLater(); }, Qt::SingleShotConnection);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}
