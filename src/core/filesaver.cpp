#include "core/filesaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#ifdef Q_OS_WIN
#    include <windows.h>
#else
#    include <cstdlib>
#    include <fcntl.h>
#    include <sys/file.h>
#    include <sys/stat.h>
#    include <sys/xattr.h>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// A backup's name ends in ".backup"; its record, which names the file it belongs to, is the
// backup's name followed by ".file", or by ".reported" once a start-up has reported it.
QString backupSuffix()
{
    return u".backup"_s;
}

QString recordSuffix()
{
    return u".file"_s;
}

QString reportedSuffix()
{
    return u".reported"_s;
}

// The start of a name made from a file's name, cut so that the whole name, with what follows,
// stays within the system's limit of 255 bytes (a UTF-16 unit takes at most 3 bytes of UTF-8).
QString recognisableStem(const QString &fileName)
{
    QString stem = fileName.left(60);
    if (!stem.isEmpty() && stem.back().isHighSurrogate())
        stem.chop(1);
    return stem;
}

QString randomPart()
{
    return QString::number(QRandomGenerator::global()->generate(), 36);
}

// The file operations that the saver builds on, each in the system's own calls. Those that can
// fail give false with errno set to the cause, so that the failure table reads it on every system.

#ifdef Q_OS_WIN

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Sets errno to what the system's last error says, for the failure table; false.
bool failedWithLastError()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        errno = EACCES;
        break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EBUSY;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    default:
        errno = EIO;
    }
    return false;
}

bool handleIsOpen(FileHandle file)
{
    return file != INVALID_HANDLE_VALUE;
}

FileHandle noFile()
{
    return INVALID_HANDLE_VALUE;
}

// Closes the file; false with errno set when the system reports that it could not.
bool closeFile(FileHandle file)
{
    return CloseHandle(file) || failedWithLastError();
}

OVERLAPPED at(qint64 offset)
{
    OVERLAPPED position = {};
    position.Offset = DWORD(offset);
    position.OffsetHigh = DWORD(quint64(offset) >> 32);
    return position;
}

std::optional<qint64> fileSize(FileHandle file)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return std::nullopt;
    return size.QuadPart;
}

// Writes up to count bytes at the offset: how many it wrote, or -1 with errno set.
qint64 writeAt(FileHandle file, const char *bytes, qint64 count, qint64 offset)
{
    OVERLAPPED position = at(offset);
    DWORD written = 0;
    if (!WriteFile(file, bytes, DWORD(qMin<qint64>(count, 1 << 30)), &written, &position)) {
        failedWithLastError();
        return -1;
    }
    return written;
}

// Reads up to count bytes at the offset: how many it read, 0 at the end, or -1.
qint64 readAt(FileHandle file, char *bytes, qint64 count, qint64 offset)
{
    OVERLAPPED position = at(offset);
    DWORD read = 0;
    if (!ReadFile(file, bytes, DWORD(qMin<qint64>(count, 1 << 30)), &read, &position))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return read;
}

bool syncFile(FileHandle file)
{
    return FlushFileBuffers(file) || failedWithLastError();
}

bool truncateFile(FileHandle file, qint64 size)
{
    LARGE_INTEGER end;
    end.QuadPart = size;
    return (SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file))
           || failedWithLastError();
}

// A new file, made only if no file of that name is there, open for reading and writing. Until it
// is closed, no other program can open it for writing; anyone may remove it.
FileHandle createExclusive(const QString &path)
{
    const FileHandle file = CreateFileW(nativePath(path).c_str(),
                                        GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr,
                                        CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
    if (!handleIsOpen(file))
        failedWithLastError();
    return file;
}

// The new backup cannot be opened for writing by anyone else while its handle is open: that is
// its lock.
bool lockNewBackup(FileHandle, const QString &)
{
    return true;
}

// A backup found in the state folder, open so that a start-up may remove it; none when a save
// that still runs holds it.
FileHandle openUnusedBackup(const QString &path)
{
    return CreateFileW(nativePath(path).c_str(),
                       GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr,
                       OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Windows orders a folder's entries itself: a rename made with MOVEFILE_WRITE_THROUGH is on disk
// when it returns, and a folder cannot be synced.
bool syncFolder(const QString &)
{
    return true;
}

#else

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

bool handleIsOpen(FileHandle file)
{
    return file >= 0;
}

FileHandle noFile()
{
    return -1;
}

bool closeFile(FileHandle file)
{
    return ::close(file) == 0;
}

std::optional<qint64> fileSize(FileHandle file)
{
    struct stat status;
    if (::fstat(file, &status) != 0)
        return std::nullopt;
    return status.st_size;
}

qint64 writeAt(FileHandle file, const char *bytes, qint64 count, qint64 offset)
{
    for (;;) {
        const ssize_t n = ::pwrite(file, bytes, size_t(count), off_t(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

qint64 readAt(FileHandle file, char *bytes, qint64 count, qint64 offset)
{
    for (;;) {
        const ssize_t n = ::pread(file, bytes, size_t(count), off_t(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool syncFile(FileHandle file)
{
    return ::fsync(file) == 0;
}

bool truncateFile(FileHandle file, qint64 size)
{
    return ::ftruncate(file, off_t(size)) == 0;
}

FileHandle createExclusive(const QString &path)
{
    return ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// Locks the new backup. A start-up that found it unlocked and without a record in the moment
// before took it for the remains of a killed save and removed it.
bool lockNewBackup(FileHandle file, const QString &path)
{
    struct stat opened;
    struct stat named;
    return ::flock(file, LOCK_EX) == 0 && ::fstat(file, &opened) == 0
           && ::stat(nativePath(path).constData(), &named) == 0 && opened.st_ino == named.st_ino
           && opened.st_dev == named.st_dev;
}

FileHandle openUnusedBackup(const QString &path)
{
    const int file = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return -1;
    }
    return file;
}

// Makes a rename or a removal in the folder last through a power cut; false with errno set when
// the system reports that it could not. A file system that cannot sync a folder at all keeps its
// folders in order by itself.
bool syncFolder(int folder)
{
    return ::fsync(folder) == 0 || errno == EINVAL;
}

bool syncFolder(const QString &folder)
{
    const int opened = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return false;
    const bool synced = syncFolder(opened);
    ::close(opened);
    return synced;
}

#endif

// Writes bytes at the offset; false with errno set when a write fails or the disk takes no more.
bool writeAll(FileHandle file, QByteArrayView bytes, qint64 offset = 0)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = writeAt(file, bytes.data() + done, bytes.size() - done, offset + done);
        if (n == 0)
            errno = EIO; // no error, and yet nothing written: the device took no more
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

std::optional<QByteArray> readAll(FileHandle file)
{
    const std::optional<qint64> size = fileSize(file);
    if (!size)
        return std::nullopt;
    QByteArray bytes(qsizetype(*size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = readAt(file, bytes.data() + done, bytes.size() - done, done);
        if (n < 0)
            return std::nullopt;
        if (n == 0) // shorter than it was a moment ago
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

// Closes a file when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(FileHandle file = noFile())
        : m_file(file)
    {}
    ~Descriptor()
    {
        if (handleIsOpen(m_file))
            closeFile(m_file);
    }
    Descriptor(Descriptor &&other) noexcept
        : m_file(std::exchange(other.m_file, noFile()))
    {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_file, other.m_file);
        return *this;
    }
    FileHandle handle() const { return m_file; }
    bool isOpen() const { return handleIsOpen(m_file); }
    // Closes it now, so that a failure of the close is seen; false with errno set then.
    bool close() { return !isOpen() || closeFile(std::exchange(m_file, noFile())); }

private:
    FileHandle m_file;
};

// Renames the file over whatever has the new name, in one step of the system.
bool renameFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()),
                            error);
    return !error;
}

// The file named in a backup's record.
QString recordedFile(const QString &record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The copy of a file's old bytes in the state folder while the file is written in place. The
// backup is locked while its save runs, so that a start-up of another copy of the program leaves
// it alone; its record, written once the bytes are on disk, names the file it belongs to. A
// backup without a record was never whole, and the file was not touched yet.
class Backup
{
public:
    Backup() = default;
    Backup(const Backup &) = delete;
    Backup &operator=(const Backup &) = delete;
    // Closing releases the lock; the backup itself stays unless removed.
    ~Backup() = default;

    bool make(const StateFolder &state, QByteArrayView old, const QString &file)
    {
        const QString folder = state.ensure();
        if (folder.isEmpty() || !create(folder, QFileInfo(file).fileName()))
            return false;
        if (!writeAll(m_file.handle(), old) || !syncFile(m_file.handle()) || !writeRecord(file)
            || !syncFolder(folder)) {
            remove();
            return false;
        }
        return true;
    }

    void remove()
    {
        removeFileAndSyncFolder(m_path);
        removeFileAndSyncFolder(record());
    }

    QString path() const { return m_path; }
    QString record() const { return m_path + recordSuffix(); }

private:
    bool create(const QString &folder, const QString &fileName)
    {
        // The file's name keeps the backup recognisable.
        const QString stem = folder + u'/' + recognisableStem(fileName) + u'.';
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString path = stem + randomPart() + backupSuffix();
            Descriptor created(createExclusive(path));
            if (!created.isOpen() && errno == EEXIST)
                continue;
            if (!created.isOpen())
                return false;
            m_file = std::move(created);
            m_path = path;
            if (lockNewBackup(m_file.handle(), m_path))
                return true;
            m_file.close();
            removeFileAndSyncFolder(m_path);
            return false;
        }
        return false;
    }

    bool writeRecord(const QString &file)
    {
        return writeOwnerOnlyFile(record(), QFileInfo(file).absoluteFilePath().toUtf8()).ok();
    }

    Descriptor m_file;
    QString m_path;
};

// A regular file that is there, open, with what the save needs to know of it.
struct ExistingFile
{
    Descriptor file;
    quint64 links;     // its hard links
    bool link = false; // opened through a symbolic link
#ifdef Q_OS_WIN
    DWORD attributes = 0; // hidden, archive, ...
#else
    struct stat status; // as it was opened
#endif
};

enum class Access { Read, ReadWrite };

// What a write over an open file gave, with the file as its name shows it.
FileResult<FileIdentity> seenThroughName(FileResult<FileIdentity> written, const ExistingFile &file)
{
    if (written)
        written.value().symbolicLink = file.link;
    else if (std::optional<FileIdentity> &now = written.failure().fileNow)
        now->symbolicLink = file.link;
    return written;
}

#ifdef Q_OS_WIN

// A temporary file beside the file it is to replace, named after it; removed unless it has taken
// the file's place.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString &path)
    {
        const QFileInfo info(path);
        const QString stem = info.path() + u"/."_s + recognisableStem(info.fileName()) + u'.';
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = stem + randomPart() + u".tmp"_s;
            m_file = Descriptor(CreateFileW(nativePath(m_path).c_str(),
                                            GENERIC_READ | GENERIC_WRITE,
                                            0,
                                            nullptr,
                                            CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
            m_created = m_file.isOpen();
            if (m_created || GetLastError() != ERROR_FILE_EXISTS) {
                if (!m_created)
                    failedWithLastError();
                return;
            }
        }
    }
    ~TemporaryFile()
    {
        m_file.close();
        if (m_created && !m_renamed)
            DeleteFileW(nativePath(m_path).c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    // Writes the bytes, syncs and closes the file; false with errno set when any of it fails.
    bool write(QByteArrayView bytes)
    {
        return writeAll(m_file.handle(), bytes) && syncFile(m_file.handle()) && m_file.close();
    }
    // Gives it the attributes of the file it replaces that a user sets, but for read-only: that
    // file was written. After it is closed, since a write would set the archive attribute.
    bool takeAttributes(DWORD attributes)
    {
        constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
                               | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        return SetFileAttributesW(nativePath(m_path).c_str(),
                                  (attributes & kept) ? attributes & kept : FILE_ATTRIBUTE_NORMAL)
               || failedWithLastError();
    }
    // Gives it the name of a file that is not there, or that is the program's own.
    bool takeName(const QString &path)
    {
        m_renamed = MoveFileExW(nativePath(m_path).c_str(),
                                nativePath(path).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        return m_renamed || failedWithLastError();
    }
    // Takes the place of the user's file, which keeps its security descriptor, its creation time
    // and its streams (ReplaceFileW gives them to the new one). The old file, renamed to old, is
    // removed. False when the replacement failed; none when it was refused before it touched the
    // file, which then is as it was.
    std::optional<bool> replace(const QString &path)
    {
        const QString old = m_path + u".old"_s;
        m_renamed = ReplaceFileW(nativePath(path).c_str(),
                                 nativePath(m_path).c_str(),
                                 nativePath(old).c_str(),
                                 REPLACEFILE_WRITE_THROUGH,
                                 nullptr,
                                 nullptr);
        if (m_renamed) {
            removeFileAndSyncFolder(old);
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) // the old file is under the old name now
            MoveFileExW(nativePath(old).c_str(), nativePath(path).c_str(), MOVEFILE_WRITE_THROUGH);
        SetLastError(error);
        failedWithLastError();
        // The replaced file could not be renamed or removed: it is as it was.
        if (error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_ACCESS_DENIED
            || error == ERROR_SHARING_VIOLATION)
            return std::nullopt;
        return false;
    }

private:
    QString m_path;
    Descriptor m_file;
    bool m_created = false;
    bool m_renamed = false;
};

FileFailure failureNow(const QString &path)
{
    return FileFailure::ofError(errno, path, FileAccess::Writing);
}

FileResult<FileIdentity> identityAfterWriting(const QString &path)
{
    if (std::optional<FileIdentity> identity = fileIdentity(path))
        return *identity;
    return FileFailure{Failure::WriteError, path};
}

FileResult<std::optional<ExistingFile>> openRegularFile(const QString &path, Access access)
{
    const DWORD attributes = GetFileAttributesW(nativePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return std::optional<ExistingFile>();
        failedWithLastError();
        return failureNow(path);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return FileFailure{Failure::IsFolder, path};
    const DWORD rights = access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    Descriptor file(CreateFileW(nativePath(path).c_str(),
                                rights,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr,
                                OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.isOpen()) {
        failedWithLastError();
        return failureNow(path);
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file.handle()) != FILE_TYPE_DISK
        || !GetFileInformationByHandle(file.handle(), &information))
        return FileFailure{Failure::NotRegularFileToSave, path};
    return std::optional<ExistingFile>(ExistingFile{std::move(file),
                                                    information.nNumberOfLinks,
                                                    false,
                                                    information.dwFileAttributes});
}

// Replaces the open file by a new one; none when the replacement cannot start (the folder takes
// no new file) or was refused before it touched the file, so that the file is as it was.
std::optional<FileResult<FileIdentity>> replaceOpenFile(const ExistingFile &old,
                                                        const QString &path,
                                                        QByteArrayView bytes)
{
    TemporaryFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    if (!file.write(bytes) || !file.takeAttributes(old.attributes))
        return failureNow(path);
    const std::optional<bool> replaced = file.replace(path);
    if (!replaced)
        return std::nullopt;
    if (!*replaced)
        return failureNow(path);
    return identityAfterWriting(path);
}

FileResult<FileIdentity> writeNewFile(const QString &path, QByteArrayView bytes)
{
    TemporaryFile file(path);
    if (!file.isOpen() || !file.write(bytes) || !file.takeName(path))
        return failureNow(path);
    return identityAfterWriting(path);
}

// Replaces a file that the program keeps a record in, as the save does.
FileResult<FileIdentity> replaceRecordFile(const ExistingFile &old,
                                           const QString &path,
                                           QByteArrayView bytes)
{
    if (std::optional<FileResult<FileIdentity>> replaced = replaceOpenFile(old, path, bytes))
        return std::move(*replaced);
    return failureNow(path);
}

} // namespace

FileResult<FileIdentity> writeOwnerOnlyFile(const QString &path, QByteArrayView bytes)
{
    // A file in the user's own application data is the user's alone by its inherited access list.
    return writeNewFile(path, bytes);
}

bool removeFileAndSyncFolder(const QString &path)
{
    return DeleteFileW(nativePath(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

#else

// Gives the new file what it needs before it takes the old one's place; false with errno set when
// it cannot.
using Preparation = std::function<bool(int fd)>;

bool noPreparation(int)
{
    return true;
}

// The place a whole file is written to: a folder open as it was found, and a name in it.
struct Place
{
    Descriptor folder;
    QString name;
    QString path; // for the messages
};

std::optional<Place> placeOfName(const QString &path)
{
    const QFileInfo info(path);
    Descriptor folder(
        ::open(nativePath(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return std::nullopt;
    return Place{std::move(folder), info.fileName(), path};
}

// The place of an open file: the folder and name under which it is found with every symbolic
// link resolved, where a new file must go to take its place. None when that name no longer holds
// this very file, as when another program has moved it meanwhile.
std::optional<Place> placeOfOpenFile(int fd, const QString &path)
{
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(nativePath(path).constData(),
                                                                   nullptr),
                                                        &::free);
    if (!real)
        return std::nullopt;
    std::optional<Place> place = placeOfName(QFile::decodeName(real.get()));
    struct stat there;
    struct stat opened;
    if (!place
        || ::fstatat(place->folder.handle(),
                     nativePath(place->name).constData(),
                     &there,
                     AT_SYMLINK_NOFOLLOW)
               != 0
        || ::fstat(fd, &opened) != 0 || there.st_dev != opened.st_dev
        || there.st_ino != opened.st_ino)
        return std::nullopt;
    place->path = path;
    return place;
}

// A temporary file beside the file it is to replace, hidden and named after it; removed unless it
// has taken the file's place.
class TemporaryFile
{
public:
    TemporaryFile(const Place &place, mode_t mode)
        : m_folder(place.folder.handle())
    {
        const QString stem = u'.' + recognisableStem(place.name) + u'.';
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = nativePath(stem + randomPart() + u".tmp"_s);
            m_file = Descriptor(::openat(m_folder,
                                         m_name.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         mode));
            m_created = m_file.isOpen();
            if (m_created || errno != EEXIST)
                return;
        }
    }
    ~TemporaryFile()
    {
        if (m_created && !m_renamed)
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_file.handle(); }
    // Closes it and gives it the name in its folder; false with errno set when either fails.
    bool close() { return m_file.close(); }
    bool takePlaceOf(const QString &name)
    {
        m_renamed = ::renameat(m_folder, m_name.constData(), m_folder, nativePath(name).constData())
                    == 0;
        return m_renamed;
    }

private:
    int m_folder;
    QByteArray m_name;
    Descriptor m_file;
    bool m_created = false;
    bool m_renamed = false;
};

// A replacement that did not start (the temporary file could not be made in the folder or be
// prepared) has written nothing: the file is as it was.
struct Replacement
{
    bool started;
    FileResult<FileIdentity> result;
};

// The one writer of whole files: the bytes go to a new file beside the name, which then takes the
// name's place, so that the name holds the old file or the new one at every moment, even after a
// power cut. Unbuffered, with every write checked: a write that the disk cuts short shows as
// short here. The new file is synced before the rename and the folder after it.
Replacement replaceWhole(const Place &place,
                         QByteArrayView bytes,
                         mode_t mode,
                         const Preparation &prepare)
{
    const auto failure = [&place] {
        return FileFailure::ofError(errno, place.path, FileAccess::Writing);
    };
    TemporaryFile file(place, mode);
    if (file.fd() < 0 || !prepare(file.fd()))
        return {false, failure()};
    if (!writeAll(file.fd(), bytes) || !syncFile(file.fd()))
        return {true, failure()};
    const std::optional<FileIdentity> identity = fileIdentityOfOpen(file.fd());
    if (!identity || !file.close() || !file.takePlaceOf(place.name)
        || !syncFolder(place.folder.handle()))
        return {true, failure()};
    return {true, *identity};
}

// Gives the new file the owner, group and mode of the old one; false when the system refuses.
bool takeOwnerAndMode(int fd, const struct stat &old)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The names of the extended attributes of the open file that this user may see: the access list
// is one of them; none when the system cannot say. A file system without them has none.
std::optional<QList<QByteArray>> extendedAttributeNames(int fd)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(QList<QByteArray>()) : std::nullopt;
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t listed = ::flistxattr(fd, names.data(), size_t(size));
        if (listed < 0 && errno == ERANGE) // more of them than a moment ago
            continue;
        if (listed < 0)
            return std::nullopt;
        names.truncate(listed);
        QList<QByteArray> found = names.split('\0');
        found.removeAll(QByteArray());
        return found;
    }
}

std::optional<QByteArray> extendedAttribute(int fd, const QByteArray &name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::fgetxattr(fd, name.constData(), value.data(), size_t(size));
        if (got < 0 && errno == ERANGE) // grown since
            continue;
        if (got < 0)
            return std::nullopt;
        value.truncate(got);
        return value;
    }
}

// Gives the new file the extended attributes of the old one, its access list among them, and
// takes from it those that the old one lacks, such as an access list that the folder's default
// list gave it; false with errno set when the system refuses one. After the mode: with an access
// list, the group bits of the mode are the list's mask.
bool takeExtendedAttributes(int fd, int old)
{
    const std::optional<QList<QByteArray>> oldNames = extendedAttributeNames(old);
    const std::optional<QList<QByteArray>> newNames = extendedAttributeNames(fd);
    if (!oldNames || !newNames)
        return false;
    for (const QByteArray &name : *newNames) {
        if (!oldNames->contains(name) && ::fremovexattr(fd, name.constData()) != 0)
            return false;
    }
    for (const QByteArray &name : *oldNames) {
        const std::optional<QByteArray> value = extendedAttribute(old, name);
        if (!value)
            return false;
        if (extendedAttribute(fd, name) != value
            && ::fsetxattr(fd, name.constData(), value->constData(), size_t(value->size()), 0) != 0)
            return false;
    }
    return true;
}

// The regular file at path, opened through its name, so that the system follows a symbolic link
// with the checks it makes of links (in a folder open to all, it follows another user's link for
// that user alone). A link to no file has the file made behind it, again through the name. None
// when the name holds nothing. A folder, a pipe or a device is refused without being opened:
// opening one may wait, or act on the device.
FileResult<std::optional<ExistingFile>> openRegularFile(const QString &path, Access access)
{
    const QByteArray name = nativePath(path);
    struct stat named;
    if (::lstat(name.constData(), &named) != 0) {
        if (errno == ENOENT)
            return std::optional<ExistingFile>();
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    }
    int flags = access == Access::ReadWrite ? O_RDWR : O_RDONLY;
    const bool link = S_ISLNK(named.st_mode);
    if (link && ::stat(name.constData(), &named) != 0) {
        if (errno != ENOENT)
            return FileFailure::ofError(errno, path, FileAccess::Writing);
        flags |= O_CREAT;
    } else if (S_ISDIR(named.st_mode)) {
        return FileFailure{Failure::IsFolder, path};
    } else if (!S_ISREG(named.st_mode)) {
        return FileFailure{Failure::NotRegularFileToSave, path};
    }
    ExistingFile opened{Descriptor(::open(name.constData(),
                                          flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                                          0666)),
                        0,
                        link,
                        {}};
    if (!opened.file.isOpen())
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    if (::fstat(opened.file.handle(), &opened.status) != 0 || !S_ISREG(opened.status.st_mode))
        return FileFailure{Failure::NotRegularFileToSave, path}; // changed in the meantime
    opened.links = opened.status.st_nlink;
    return std::optional<ExistingFile>(std::move(opened));
}

// Replaces the open file by a new one that is given its owner, group, mode and extended
// attributes; none when the replacement cannot start, so that the file is as it was.
std::optional<FileResult<FileIdentity>> replaceOpenFile(const ExistingFile &old,
                                                        const QString &path,
                                                        QByteArrayView bytes)
{
    const std::optional<Place> place = placeOfOpenFile(old.file.handle(), path);
    if (!place)
        return std::nullopt;
    Replacement replaced = replaceWhole(*place, bytes, S_IRUSR | S_IWUSR, [&old](int fd) {
        return takeOwnerAndMode(fd, old.status) && takeExtendedAttributes(fd, old.file.handle());
    });
    if (!replaced.started)
        return std::nullopt;
    return std::move(replaced.result);
}

// A file that is not there yet, written as a whole with the usual mode of a new file.
FileResult<FileIdentity> writeNewFile(const QString &path, QByteArrayView bytes)
{
    const std::optional<Place> place = placeOfName(path);
    if (!place)
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    return replaceWhole(*place, bytes, 0666, noPreparation).result;
}

// Replaces a file that the program keeps a record in by a new one of the same mode.
FileResult<FileIdentity> replaceRecordFile(const ExistingFile &old,
                                           const QString &path,
                                           QByteArrayView bytes)
{
    const std::optional<Place> place = placeOfOpenFile(old.file.handle(), path);
    if (!place)
        return FileFailure{Failure::WriteError, path};
    return seenThroughName(replaceWhole(*place,
                                        bytes,
                                        S_IRUSR | S_IWUSR,
                                        [&old](int fd) {
                                            return ::fchmod(fd, old.status.st_mode & 0777) == 0;
                                        })
                               .result,
                           old);
}

} // namespace

FileResult<FileIdentity> writeOwnerOnlyFile(const QString &path, QByteArrayView bytes)
{
    const std::optional<Place> place = placeOfName(path);
    if (!place)
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    return replaceWhole(*place,
                        bytes,
                        S_IRUSR | S_IWUSR,
                        [](int fd) { return ::fchmod(fd, S_IRUSR | S_IWUSR) == 0; })
        .result;
}

bool removeFileAndSyncFolder(const QString &path)
{
    if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
        return false;
    return syncFolder(QFileInfo(path).path());
}

#endif

FileResult<FileIdentity> writeWholeFile(const QString &path, QByteArrayView bytes)
{
    const FileResult<std::optional<ExistingFile>> opened = openRegularFile(path, Access::Read);
    if (!opened)
        return opened.failure();
    if (!opened.value())
        return writeNewFile(path, bytes);
    return replaceRecordFile(*opened.value(), path, bytes);
}

FileSaver::FileSaver(StateFolder state)
    : m_state(std::move(state))
{}

FileResult<FileIdentity> FileSaver::save(const QString &path, QByteArrayView bytes)
{
    const FileResult<std::optional<ExistingFile>> opened = openRegularFile(path, Access::ReadWrite);
    if (!opened)
        return opened.failure();
    if (!opened.value())
        return writeNewFile(path, bytes); // a new file: never in place
    const ExistingFile &old = *opened.value();
    // A new file in the place of one with other hard links would leave them with the old text.
    // Where the new file cannot take the place of the old one with all that the old one was, or
    // the folder takes no new file, the old file is written in place instead.
    std::optional<FileResult<FileIdentity>> saved;
    if (old.links == 1)
        saved = replaceOpenFile(old, path, bytes);
    if (!saved)
        saved = saveInPlace(old.file.handle(), path, bytes);
    return seenThroughName(std::move(*saved), old);
}

FileResult<FileIdentity> FileSaver::saveInPlace(FileHandle file,
                                                const QString &path,
                                                QByteArrayView bytes)
{
    const std::optional<QByteArray> old = readAll(file);
    Backup backup;
    if (!old || !backup.make(m_state, *old, path))
        return FileFailure{Failure::NoBackup, path};

    if (rewrite(file, bytes)) {
        backup.remove();
        if (std::optional<FileIdentity> identity = fileIdentityOfOpen(file))
            return *identity;
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    }
    FileFailure failure = FileFailure::ofError(errno, path, FileAccess::Writing);
    if (rewrite(file, *old)) {
        backup.remove();
        failure.oldContents = FileFailure::OldContents::PutBack;
        failure.fileNow = fileIdentityOfOpen(file);
        return failure;
    }
    // The user learns of the backup now; the next start-up need not tell again.
    markReported(LeftBackup{backup.path(), path});
    failure.oldContents = FileFailure::OldContents::InBackup;
    failure.backup = backup.path();
    return failure;
}

bool FileSaver::rewrite(FileHandle file, QByteArrayView bytes)
{
    return writeInPlace(file, bytes) && truncateFile(file, bytes.size()) && syncFile(file);
}

bool FileSaver::writeInPlace(FileHandle file, QByteArrayView bytes)
{
    return writeAll(file, bytes);
}

QList<LeftBackup> unreportedBackups(const StateFolder &state)
{
    const QString path = state.existing();
    if (path.isEmpty()) // none, or one that another user may have filled
        return {};
    const QDir folder(path);
    QList<LeftBackup> found;
    const QStringList backups = folder.entryList(QStringList{u"*"_s + backupSuffix()}, QDir::Files);
    for (const QString &name : backups) {
        const QString backup = folder.filePath(name);
        const QString record = backup + recordSuffix();
        if (!mayFollow(backup) || !mayFollow(record))
            continue;
        const Descriptor unused(openUnusedBackup(backup));
        if (!unused.isOpen())
            continue;
        if (QFileInfo::exists(record))
            found << LeftBackup{backup, recordedFile(record)};
        else if (!QFileInfo::exists(backup + reportedSuffix()))
            removeFileAndSyncFolder(backup); // cut short before the file was touched
    }
    return found;
}

void markReported(const LeftBackup &backup)
{
    renameFile(backup.backup + recordSuffix(), backup.backup + reportedSuffix());
}
