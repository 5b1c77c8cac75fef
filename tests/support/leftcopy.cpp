#include "support/leftcopy.h"

#include "core/statefolder.h"

#ifdef Q_OS_UNIX
#    include <sys/wait.h>
#    include <unistd.h>
#endif

ProcessIdentity endedProcess()
{
#ifdef Q_OS_UNIX
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return {child, 1};
#else
    return {};
#endif
}

QString leaveRecoveryCopy(RecoveryCopy copy)
{
    copy.writer = endedProcess();
    const QString folder = ensureStateFolder();
    if (copy.writer.pid == 0 || folder.isEmpty())
        return {};
    const QString path = recoveryCopyPath(folder, copy.writer);
    return writeRecoveryCopy(path, copy) ? path : QString();
}
