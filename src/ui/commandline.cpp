#include "ui/commandline.h"

#ifdef Q_OS_WIN
#    include <windows.h>

#    include <shellapi.h>
#else
#    include <QStringDecoder>
#endif

QStringList commandLineArguments(int argc, char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i) {
        // A decoder of its own for each argument, so that each one's start is a start.
        QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::ConvertInitialBom);
        arguments << decoder(QByteArrayView(argv[i]));
    }
#endif
    return arguments;
}
