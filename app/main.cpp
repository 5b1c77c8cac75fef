#include "commands.h"
#include "core/form1.h"
#include "ui/commandline.h"
#include "ui/japaneseui.h"
#include "ui/qtplatform.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // A write past the file-size limit then fails with its error, which the save reports,
    // instead of ending the program with the unsaved document.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Qt would take arguments such as "-reverse" or "-style" as options of its own; every
    // argument is a file name here, and Qt's settings stay reachable through its environment.
    const QStringList arguments = commandLineArguments(argc, argv);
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
