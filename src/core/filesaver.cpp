#include "core/filesaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <functional>
#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#    include <cerrno>
#    include <cstdlib>
#    include <fcntl.h>
#    include <sys/file.h>
#    include <sys/stat.h>
#    include <sys/xattr.h>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;

#ifdef Q_OS_UNIX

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

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int fd() const { return m_fd; }
    // Closes it now, so that a failure of the close is seen; false with errno set then.
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

bool writeAll(int fd, QByteArrayView bytes, off_t offset = 0)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd,
                                   bytes.data() + done,
                                   size_t(bytes.size() - done),
                                   offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO; // no error, and yet nothing written: the device took no more
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

std::optional<QByteArray> readAll(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0) // shorter than it was a moment ago
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

Descriptor openFolder(const QString &folder)
{
    return Descriptor(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
    const Descriptor opened = openFolder(folder);
    return opened.fd() >= 0 && syncFolder(opened.fd());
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
    Descriptor folder = openFolder(info.path());
    if (folder.fd() < 0)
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
        || ::fstatat(place->folder.fd(),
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
        : m_folder(place.folder.fd())
    {
        const QString stem = u'.' + recognisableStem(place.name) + u'.';
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = nativePath(stem + randomPart() + u".tmp"_s);
            m_file = Descriptor(::openat(m_folder,
                                         m_name.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         mode));
            m_created = m_file.fd() >= 0;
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

    int fd() const { return m_file.fd(); }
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
    if (!writeAll(file.fd(), bytes) || ::fsync(file.fd()) != 0)
        return {true, failure()};
    const std::optional<FileIdentity> identity = fileIdentityOfOpen(file.fd());
    if (!identity || !file.close() || !file.takePlaceOf(place.name)
        || !syncFolder(place.folder.fd()))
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
        if (!writeAll(m_file.fd(), old) || ::fsync(m_file.fd()) != 0 || !writeRecord(file)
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
            Descriptor created(
                ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (created.fd() < 0 && errno == EEXIST)
                continue;
            if (created.fd() < 0)
                return false;
            m_file = std::move(created);
            m_path = path;
            if (lock())
                return true;
            ::unlink(nativePath(m_path).constData());
            return false;
        }
        return false;
    }

    // Locks the new backup. A start-up that found it unlocked and without a record in the moment
    // before took it for the remains of a killed save and removed it.
    bool lock()
    {
        struct stat opened;
        struct stat named;
        return ::flock(m_file.fd(), LOCK_EX) == 0 && ::fstat(m_file.fd(), &opened) == 0
               && ::stat(nativePath(m_path).constData(), &named) == 0
               && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
    }

    bool writeRecord(const QString &file)
    {
        return writeOwnerOnlyFile(record(), QFileInfo(file).absoluteFilePath().toUtf8()).ok();
    }

    Descriptor m_file;
    QString m_path;
};

// Locks a backup found in the state folder; false when a running save holds it.
bool lockUnused(const Descriptor &backup)
{
    return backup.fd() >= 0 && ::flock(backup.fd(), LOCK_EX | LOCK_NB) == 0;
}

// A regular file that is there, open, and its status as it was opened.
struct OpenFile
{
    Descriptor file;
    struct stat status;
    bool link; // opened through a symbolic link
};

// The regular file at path, opened through its name with the flags, so that the system follows a
// symbolic link with the checks it makes of links (in a folder open to all, it follows another
// user's link for that user alone). A link to no file has the file made behind it, again through
// the name. None when the name holds nothing. A folder, a pipe or a device is refused without
// being opened: opening one may wait, or act on the device.
FileResult<std::optional<OpenFile>> openRegularFile(const QString &path, int flags)
{
    const QByteArray name = nativePath(path);
    struct stat named;
    if (::lstat(name.constData(), &named) != 0) {
        if (errno == ENOENT)
            return std::optional<OpenFile>();
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    }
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
    OpenFile opened{Descriptor(
                        ::open(name.constData(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666)),
                    {},
                    link};
    if (opened.file.fd() < 0)
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    if (::fstat(opened.file.fd(), &opened.status) != 0 || !S_ISREG(opened.status.st_mode))
        return FileFailure{Failure::NotRegularFileToSave, path}; // changed in the meantime
    return std::optional<OpenFile>(std::move(opened));
}

// What a write over an open file gave, with the file as its name shows it.
FileResult<FileIdentity> seenThroughName(FileResult<FileIdentity> written, const OpenFile &file)
{
    if (written)
        written.value().symbolicLink = file.link;
    else if (std::optional<FileIdentity> &now = written.failure().fileNow)
        now->symbolicLink = file.link;
    return written;
}

// Replaces the open file by a new one that is given its owner, group, mode and extended
// attributes; none when the replacement cannot start, so that the file is as it was.
std::optional<FileResult<FileIdentity>> replaceOpenFile(const OpenFile &old,
                                                        const QString &path,
                                                        QByteArrayView bytes)
{
    const std::optional<Place> place = placeOfOpenFile(old.file.fd(), path);
    if (!place)
        return std::nullopt;
    Replacement replaced = replaceWhole(*place, bytes, S_IRUSR | S_IWUSR, [&old](int fd) {
        return takeOwnerAndMode(fd, old.status) && takeExtendedAttributes(fd, old.file.fd());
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

FileResult<FileIdentity> writeWholeFile(const QString &path, QByteArrayView bytes)
{
    const FileResult<std::optional<OpenFile>> opened = openRegularFile(path, O_RDONLY);
    if (!opened)
        return opened.failure();
    if (!opened.value())
        return writeNewFile(path, bytes);
    const OpenFile &old = *opened.value();
    const std::optional<Place> place = placeOfOpenFile(old.file.fd(), path);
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

bool removeFileAndSyncFolder(const QString &path)
{
    if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
        return false;
    return syncFolder(QFileInfo(path).path());
}

FileSaver::FileSaver(StateFolder state)
    : m_state(std::move(state))
{}

FileResult<FileIdentity> FileSaver::save(const QString &path, QByteArrayView bytes)
{
    const FileResult<std::optional<OpenFile>> opened = openRegularFile(path, O_RDWR);
    if (!opened)
        return opened.failure();
    if (!opened.value())
        return writeNewFile(path, bytes); // a new file: never in place
    const OpenFile &old = *opened.value();
    // A new file in the place of one with other hard links would leave them with the old text.
    // The temporary file must take the old one's owner and group, or the old file is written in
    // place instead.
    std::optional<FileResult<FileIdentity>> saved;
    if (old.status.st_nlink == 1)
        saved = replaceOpenFile(old, path, bytes);
    if (!saved)
        saved = saveInPlace(old.file.fd(), path, bytes);
    return seenThroughName(std::move(*saved), old);
}

FileResult<FileIdentity> FileSaver::saveInPlace(int fd, const QString &path, QByteArrayView bytes)
{
    const std::optional<QByteArray> old = readAll(fd);
    Backup backup;
    if (!old || !backup.make(m_state, *old, path))
        return FileFailure{Failure::NoBackup, path};

    if (rewrite(fd, bytes)) {
        backup.remove();
        if (std::optional<FileIdentity> identity = fileIdentityOfOpen(fd))
            return *identity;
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    }
    FileFailure failure = FileFailure::ofError(errno, path, FileAccess::Writing);
    if (rewrite(fd, *old)) {
        backup.remove();
        failure.oldContents = FileFailure::OldContents::PutBack;
        failure.fileNow = fileIdentityOfOpen(fd);
        return failure;
    }
    // The user learns of the backup now; the next start-up need not tell again.
    markReported(LeftBackup{backup.path(), path});
    failure.oldContents = FileFailure::OldContents::InBackup;
    failure.backup = backup.path();
    return failure;
}

bool FileSaver::rewrite(int fd, QByteArrayView bytes)
{
    return writeInPlace(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
}

bool FileSaver::writeInPlace(int fd, QByteArrayView bytes)
{
    return writeAll(fd, bytes);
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
        if (!mayFollow(backup) || !mayFollow(backup + recordSuffix()))
            continue;
        const Descriptor held(::open(nativePath(backup).constData(), O_RDONLY | O_CLOEXEC));
        if (!lockUnused(held))
            continue;
        const QString record = backup + recordSuffix();
        if (QFileInfo::exists(record))
            found << LeftBackup{backup, recordedFile(record)};
        else if (!QFileInfo::exists(backup + reportedSuffix()))
            ::unlink(nativePath(backup).constData()); // cut short before the file was touched
    }
    return found;
}

void markReported(const LeftBackup &backup)
{
    ::rename(nativePath(backup.backup + recordSuffix()).constData(),
             nativePath(backup.backup + reportedSuffix()).constData());
}

#else // Windows: the file is always replaced, as its system's own programs do.

namespace {

FileResult<FileIdentity> replaceWhole(const QString &path,
                                      QByteArrayView bytes,
                                      QFileDevice::Permissions newFileMode = {})
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                         && (!newFileMode || file.setPermissions(newFileMode))
                         && file.write(bytes.data(), bytes.size()) == bytes.size() && file.commit();
    if (!written)
        return FileFailure::ofDevice(file, path, FileAccess::Writing);
    if (std::optional<FileIdentity> identity = fileIdentity(path))
        return *identity;
    return FileFailure{Failure::WriteError, path};
}

} // namespace

FileResult<FileIdentity> writeOwnerOnlyFile(const QString &path, QByteArrayView bytes)
{
    return replaceWhole(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

FileResult<FileIdentity> writeWholeFile(const QString &path, QByteArrayView bytes)
{
    return replaceWhole(path, bytes);
}

bool removeFileAndSyncFolder(const QString &path)
{
    return QFile::remove(path) || !QFileInfo::exists(path);
}

FileSaver::FileSaver(StateFolder state)
    : m_state(std::move(state))
{}

FileResult<FileIdentity> FileSaver::save(const QString &path, QByteArrayView bytes)
{
    return replaceWhole(path, bytes);
}

bool FileSaver::writeInPlace(int, QByteArrayView)
{
    return false;
}

QList<LeftBackup> unreportedBackups(const StateFolder &)
{
    return {};
}

void markReported(const LeftBackup &) {}

#endif
