// Saves a file with the editor's own save module, for the kill test: killsave_helper FILE NEW
// writes the bytes of the file NEW to FILE. It says "saving" on its standard output once the new
// bytes are in memory and the save begins, so that the test's kill lands inside the save, and
// "saved" with the nanoseconds the save took once it is done.

#include "core/filesaver.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: killsave_helper FILE NEW\n");
        return 2;
    }
    QFile source(QFile::decodeName(argv[2]));
    if (!source.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = source.readAll();
    std::puts("saving");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    const FileResult<FileIdentity> result = FileSaver(StateFolder::ofUser())
                                                .save(QFile::decodeName(argv[1]), bytes);
    if (!result) {
        std::fprintf(stderr, "%s\n", describe(result.failure()).toLocal8Bit().constData());
        return 1;
    }
    std::printf("saved %lld\n", static_cast<long long>(clock.nsecsElapsed()));
    return 0;
}
