#include "commands.h"
#include "core/form1.h"
#include "ui/japaneseui.h"
#include "ui/qtplatform.h"

#include <QApplication>

#include <csignal>

#ifdef Q_OS_WIN
#    include <windows.h>

#    include <shellapi.h>
#endif

namespace {

// The arguments after the program's name, exactly as the user gave them.
QStringList programArguments(int argc, char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    // argv holds the ANSI form, which loses every character outside the code page.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
#endif
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // A write past the file-size limit then fails with its error, which the save reports,
    // instead of ending the program with the unsaved document.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Qt would take arguments such as "-reverse" or "-style" as options of its own; every
    // argument is a file name here, and Qt's settings stay reachable through its environment.
    const QStringList arguments = programArguments(argc, argv);
    static char programName[] = "ktpon5";
    char *qtArgv[] = {argc > 0 ? argv[0] : programName, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    installJapaneseFontSubstitutes();
    installQtJapaneseTranslation();

    QtPlatform platform(arguments);
    Form1 form(platform);
    platform.setMainWindow(&form);
    connectCommands(form, StateFolder::ofUser());
    form.Form_Load();
    if (platform.hasEnded()) // the command-line file was handed to another editor
        return 0;
    form.show();
    return app.exec();
}
