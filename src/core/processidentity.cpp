#include "core/processidentity.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <optional>

#ifdef Q_OS_WIN
#    include <windows.h>
#else
#    include <cerrno>
#    include <csignal>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_WIN

qint64 creationTime(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (qint64(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

#else

// What /proc tells of a process: its state letter and its start time. Nothing when the process
// does not exist or the system has no /proc.
struct ProcStat
{
    char state = 0;
    qint64 started = 0;
};

std::optional<ProcStat> readProcStat(qint64 pid)
{
    QFile file(u"/proc/%1/stat"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, so the fields are
    // counted from the last ')'. The start time is the 22nd field, the 20th after the name.
    const QByteArray line = file.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
    if (fields.size() < 20 || fields.at(0).isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 started = fields.at(19).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ProcStat{fields.at(0).at(0), started};
}

bool hasProc()
{
    static const bool present = QFile::exists(u"/proc/self/stat"_s);
    return present;
}

#endif

} // namespace

ProcessIdentity ProcessIdentity::current()
{
#ifdef Q_OS_WIN
    return {qint64(GetCurrentProcessId()), creationTime(GetCurrentProcess())};
#else
    const qint64 pid = getpid();
    const std::optional<ProcStat> stat = readProcStat(pid);
    return {pid, stat ? stat->started : 0};
#endif
}

bool ProcessIdentity::isRunning() const
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) // none, or one that may not be asked about, whose start cannot be compared
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = STILL_ACTIVE; // a process whose exit code cannot be read may still run
    GetExitCodeProcess(process, &exitCode);
    const bool running = exitCode == STILL_ACTIVE
                         && (started == 0 || creationTime(process) == started);
    CloseHandle(process);
    return running;
#else
    if (hasProc()) {
        const std::optional<ProcStat> stat = readProcStat(pid);
        if (!stat)
            return false;
        const bool ended = stat->state == 'Z' || stat->state == 'X';
        return !ended && (started == 0 || stat->started == started);
    }
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}
