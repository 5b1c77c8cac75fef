/*
 * Reads whole files, words failed reads and writes for the user, and takes the identity of a file:
 * its size, time of last write, and volume and file numbers. The Unix and Windows halves define
 * the same functions, so callers need no platform checks. Both give times in nanoseconds since
 * 1970.
 */
#include "core/fileio.h"

#include "ui/platform.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_WIN
#    include <windows.h>
#    include <QDir>
#else
#    include <sys/stat.h>
#    include <unistd.h>
#endif

FileFailure FileFailure::ofError(int error, const QString &path, FileAccess access)
{
    return FileFailure{failureOfError(error, path, access, generalFailure(access)), path};
}

// Must be called right after the call that failed, with nothing in between that could set errno.
FileFailure FileFailure::ofDevice(const QFileDevice &file, const QString &path, FileAccess access)
{
    const int error = errno; // still the cause of the call that has just failed
    // Qt's own error only shapes the fallback: it counts when neither the path nor errno says
    // anything definite.
    const Failure fallback = file.error() == QFileDevice::PermissionsError ? Failure::AccessDenied
                                                                           : generalFailure(access);
    return FileFailure{failureOfError(error, path, access, fallback), path};
}

QString describe(const FileFailure &failure)
{
    const QString cause = describe(failure.cause, failure.path);
    switch (failure.oldContents) {
    case FileFailure::OldContents::Untouched:
        break;
    case FileFailure::OldContents::PutBack:
        return describeFailedWriteInPlace(cause, failure.path);
    case FileFailure::OldContents::InBackup:
        return describeFailedWriteInPlace(cause, failure.path, failure.backup);
    }
    return cause;
}

void showFailure(Platform &platform, const FileFailure &failure)
{
    platform.msgBox(describe(failure), MsgButtons::Ok);
}

FileResult<QByteArray> readRegularFile(const QString &path)
{
    const QFileInfo info(path);
    // exists follows symbolic links, so a link whose target is gone is reported as FileNotFound.
    if (!info.exists())
        return FileFailure{Failure::FileNotFound, path};
    if (info.isDir())
        return FileFailure{Failure::IsFolder, path};
    // Checked before opening, because opening a named pipe would wait until some program writes to
    // it.
    if (!info.isFile())
        return FileFailure{Failure::NotRegularFile, path};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileFailure::ofDevice(file, path, FileAccess::Reading);
    QByteArray bytes = file.readAll();
    // When a read fails, readAll returns just the bytes it got so far. Without this check, part of
    // a file would pass for the whole.
    if (file.error() != QFileDevice::NoError)
        return FileFailure::ofDevice(file, path, FileAccess::Reading);
    return bytes;
}

#ifdef Q_OS_UNIX

namespace {

FileIdentity identityOf(const struct stat &status)
{
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
    return FileIdentity{qint64(status.st_size),
                        qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                        quint64(status.st_dev),
                        quint64(status.st_ino)};
}

} // namespace

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    // lstat looks at the link itself, where stat would silently describe its target.
    if (::lstat(name.constData(), &status) != 0)
        return std::nullopt;
    if (!S_ISLNK(status.st_mode))
        return identityOf(status);
    FileIdentity identity;
    // For a link the values are those of its target. If the target is missing, they keep their
    // defaults and only the link flag is set, so a broken link still differs from no file at all.
    if (::stat(name.constData(), &status) == 0)
        identity = identityOf(status);
    identity.symbolicLink = true;
    return identity;
}

bool mayFollow(const QString &path)
{
    struct stat status;
    // Only a symbolic link can be turned down, and only when it belongs to neither the current
    // user nor root. A path that lstat can't examine gives true.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return true;
    return status.st_uid == ::geteuid() || status.st_uid == 0;
}

std::optional<FileIdentity> fileIdentityOfOpen(FileHandle file)
{
    struct stat status;
    // Asks the open file rather than its path, so the answer holds even if the path has since been
    // renamed or replaced.
    if (::fstat(file, &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

#else

bool mayFollow(const QString &)
{
    return true;
}

std::optional<FileIdentity> fileIdentityOfOpen(FileHandle file)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information))
        return std::nullopt;
    // The time counts 100 ns since 1601.
    const qint64 written = qint64(quint64(information.ftLastWriteTime.dwHighDateTime) << 32
                                  | information.ftLastWriteTime.dwLowDateTime);
    // A raw time of 116444736010000000 leaves 10000000 ticks after subtraction, and times 100 that
    // is 1000000000 ns, one second into 1970.
    constexpr qint64 from1601To1970 = 116444736000000000;
    // The high halves are widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give a size of 4294967296.
    return FileIdentity{qint64(quint64(information.nFileSizeHigh) << 32 | information.nFileSizeLow),
                        (written - from1601To1970) * 100,
                        information.dwVolumeSerialNumber,
                        quint64(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    // Opened for no access but its attributes, which any program that holds it open allows.
    const HANDLE file = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                    0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr,
                                    OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // Held in a variable so that the handle is closed whether or not the query succeeded.
    const std::optional<FileIdentity> identity = fileIdentityOfOpen(file);
    CloseHandle(file);
    return identity;
}

#endif
