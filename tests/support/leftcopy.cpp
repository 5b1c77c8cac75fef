/*
 * Runs a short child process to get the pid of one that has ended, and writes a recovery copy
 * under that identity.
 */
#include "support/leftcopy.h"

#include <QCoreApplication>
#include <QProcess>

ProcessIdentity endedProcess()
{
    // The test program itself, asked only to list its test functions.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    if (!child.waitForStarted(10000))
        return {};
    // Read before the wait below, because QProcess gives 0 as the pid once the process has
    // finished.
    const qint64 pid = child.processId();
    child.waitForFinished(10000);
    return {pid, 1};
}

QString leaveRecoveryCopy(const StateFolder &state, RecoveryCopy copy)
{
    copy.writer = endedProcess();
    const QString folder = state.ensure();
    if (copy.writer.pid == 0 || folder.isEmpty())
        return {};
    const QString path = recoveryCopyPath(folder, copy.writer);
    return writeRecoveryCopy(path, copy) ? path : QString();
}
