#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#    include <sys/types.h>

// Root passes every permission check, so a test of permissions does its work as an ordinary
// user: the test program starts itself again for the same test function and row, with its rights
// dropped to that user's, and the copy does the work that the task names, then returns.
struct OrdinaryUser
{
    uid_t uid = 4711; // ids that own nothing on this machine
    gid_t gid = 4711;
    std::vector<gid_t> groups; // supplementary groups
};

// In the copy that runs as the ordinary user: the task that runAsOrdinaryUser handed it; nothing
// in the test program itself.
std::optional<QString> ordinaryUserTask();

// Runs the current test function and row again as the user, in a copy of the test program that
// gets the task and the environment given. The copy's output when it failed or could not drop its
// rights, "" when its test passed.
QString runAsOrdinaryUser(const OrdinaryUser &user,
                          const QString &task,
                          QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
#endif
