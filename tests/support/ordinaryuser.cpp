/*
 * Starts the test program again with lower rights and passes the task in an environment variable.
 * The same test function runs in both processes: ordinaryUserTask() tells the copy what to do,
 * while the first process waits in runAsOrdinaryUser() for its result.
 */
#include "support/ordinaryuser.h"

#ifdef Q_OS_UNIX

#    include <QCoreApplication>
#    include <QProcess>
#    include <QTest>

#    include <grp.h>
#    include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kTaskVariable = u"KTPON_TEST_ORDINARY_USER_TASK";

} // namespace

std::optional<QString> ordinaryUserTask()
{
    const QString task = qEnvironmentVariable(kTaskVariable.toLatin1().constData());
    if (task.isEmpty())
        return std::nullopt;
    return task;
}

QString runAsOrdinaryUser(const OrdinaryUser &user,
                          const QString &task,
                          QProcessEnvironment environment)
{
    environment.insert(kTaskVariable.toString(), task);
    QProcess copy;
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.setChildProcessModifier([user] {
        // The groups and the gid must change before the uid, as a process that has given up root
        // may no longer set them. Exit code 3 reaches the caller as a failure.
        if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.gid) != 0
            || ::setuid(user.uid) != 0 || ::geteuid() == 0)
            ::_exit(3);
    });
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    // Names a single row to Qt Test in the form function:row, so that the copy does not run the
    // other rows.
    if (const char *row = QTest::currentDataTag())
        function += u':' + QString::fromUtf8(row);
    copy.start(QCoreApplication::applicationFilePath(), {function});
    if (!copy.waitForFinished(30000))
        return u"the copy as an ordinary user did not finish"_s;
    const QString output = QString::fromUtf8(copy.readAll());
    if (copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0)
        return output.isEmpty() ? u"the copy as an ordinary user failed"_s : output;
    return {};
}

#endif
