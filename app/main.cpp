#include "commands.h"
#include "core/form1.h"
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
    QApplication app(argc, argv);
    installJapaneseFontSubstitutes();
    installQtJapaneseTranslation();

    QtPlatform platform;
    Form1 form(platform);
    connectCommands(form);
    form.Form_Load();
    if (platform.hasEnded()) // the command-line file was handed to another editor
        return 0;
    form.show();
    return app.exec();
}
