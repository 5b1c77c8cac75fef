/*
 * Forks a child whose saver kills itself during the write, and reports from its exit status
 * whether that happened.
 */
#include "support/killedsave.h"

#include "core/filesaver.h"

#ifdef Q_OS_UNIX
#    include <csignal>
#    include <sys/wait.h>
#    include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Writes the first half of the new bytes over the file, then dies.
class KilledSaver : public FileSaver
{
public:
    using FileSaver::FileSaver;

protected:
    bool writeInPlace(FileHandle fd, QByteArrayView bytes) override
    {
        // For 5 new bytes, 2 are written. SIGKILL cannot be handled, so no clean-up code of the
        // save runs afterwards.
        FileSaver::writeInPlace(fd, bytes.first(bytes.size() / 2));
        ::kill(::getpid(), SIGKILL);
        return false;
    }
};
#endif

} // namespace

bool killSaveInPlaceHalfway(const StateFolder &state, const QString &path, const QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    const pid_t child = ::fork();
    if (child == 0) {
        // A save that never reaches writeInPlace() comes back here and exits normally, which makes
        // the parent return false.
        KilledSaver(state).save(path, bytes);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
#else
    Q_UNUSED(state);
    Q_UNUSED(path);
    Q_UNUSED(bytes);
    return false;
#endif
}
