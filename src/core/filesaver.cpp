#include "core/filesaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <functional>
#include <utility>

#ifdef Q_OS_UNIX
#    include <cerrno>
#    include <fcntl.h>
#    include <sys/file.h>
#    include <sys/stat.h>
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
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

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

// Makes a rename or a removal in the folder last through a power failure.
void syncFolder(const QString &folder)
{
    const Descriptor dir(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd() >= 0)
        ::fsync(dir.fd());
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
    ~Backup()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock; the backup itself stays unless removed
    }

    bool make(const StateFolder &state, QByteArrayView old, const QString &file)
    {
        const QString folder = state.ensure();
        if (folder.isEmpty() || !create(folder, QFileInfo(file).fileName()))
            return false;
        if (!writeAll(m_fd, old) || ::fsync(m_fd) != 0 || !writeRecord(file)) {
            remove();
            return false;
        }
        syncFolder(folder);
        return true;
    }

    void remove()
    {
        ::unlink(nativePath(m_path).constData());
        ::unlink(nativePath(record()).constData());
        syncFolder(QFileInfo(m_path).path());
    }

    QString path() const { return m_path; }
    QString record() const { return m_path + recordSuffix(); }

private:
    bool create(const QString &folder, const QString &fileName)
    {
        // The file's name keeps the backup recognisable, cut so that the whole name stays within
        // the system's limit of 255 bytes (a UTF-16 unit takes at most 3 bytes of UTF-8).
        QString shortName = fileName.left(60);
        if (!shortName.isEmpty() && shortName.back().isHighSurrogate())
            shortName.chop(1);
        const QString stem = folder + u'/' + shortName + u'.';
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString path = stem + QString::number(QRandomGenerator::global()->generate(), 36)
                                 + backupSuffix();
            const int fd = ::open(nativePath(path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                  0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return false;
            m_fd = fd;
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
        return ::flock(m_fd, LOCK_EX) == 0 && ::fstat(m_fd, &opened) == 0
               && ::stat(nativePath(m_path).constData(), &named) == 0
               && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
    }

    bool writeRecord(const QString &file)
    {
        QSaveFile record(this->record());
        const QByteArray name = QFileInfo(file).absoluteFilePath().toUtf8();
        return record.open(QIODevice::WriteOnly) && record.write(name) == name.size()
               && record.flush() && ::fsync(record.handle()) == 0 && record.commit();
    }

    int m_fd = -1;
    QString m_path;
};

// Locks a backup found in the state folder; false when a running save holds it.
bool lockUnused(const Descriptor &backup)
{
    return backup.fd() >= 0 && ::flock(backup.fd(), LOCK_EX | LOCK_NB) == 0;
}

// Gives the temporary file what it needs before it takes the file's place; false when it cannot.
using Preparation = std::function<bool(int fd)>;

// A replacement that did not start (the temporary file could not be made in the folder or be
// prepared) has written nothing: the file is as it was.
struct Replacement
{
    bool started;
    FileResult<FileIdentity> result;
};

// Unbuffered, so that a write that the disk cuts short shows as short here: a buffered QSaveFile
// lets such a write through to commit() as a success. The explicit sync is the one whose failure
// is seen: commit() syncs too, but ignores the result.
Replacement replaceWhole(const QString &path, QByteArrayView bytes, const Preparation &prepare)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, FileFailure::ofDevice(file, path, FileAccess::Writing)};
    if (!prepare(file.handle())) {
        const FileFailure failure = FileFailure::ofError(errno, path, FileAccess::Writing);
        file.cancelWriting();
        return {false, failure};
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || ::fsync(file.handle()) != 0) {
        const FileFailure failure = FileFailure::ofDevice(file, path, FileAccess::Writing);
        file.cancelWriting();
        return {true, failure};
    }
    if (!file.commit())
        return {true, FileFailure::ofDevice(file, path, FileAccess::Writing)};
    // The file's real place: QSaveFile follows a symbolic link to its target.
    const QString written = QFileInfo(path).canonicalFilePath();
    syncFolder(QFileInfo(written).path());
    if (std::optional<FileIdentity> identity = fileIdentity(written))
        return {true, *identity};
    return {true, FileFailure::ofError(errno, path, FileAccess::Writing)};
}

bool noPreparation(int)
{
    return true;
}

} // namespace

FileResult<FileIdentity> writeOwnerOnlyFile(const QString &path, QByteArrayView bytes)
{
    return replaceWhole(path, bytes, [](int fd) { return ::fchmod(fd, S_IRUSR | S_IWUSR) == 0; })
        .result;
}

FileSaver::FileSaver(StateFolder state)
    : m_state(std::move(state))
{}

FileResult<FileIdentity> FileSaver::save(const QString &path, QByteArrayView bytes)
{
    struct stat old;
    if (::stat(nativePath(path).constData(), &old) != 0)
        return replaceWhole(path, bytes, noPreparation).result; // a new file: never in place
    if (S_ISDIR(old.st_mode))
        return FileFailure{Failure::IsFolder, path};
    if (!S_ISREG(old.st_mode))
        return FileFailure{Failure::NotRegularFileToSave, path};
    // A new file in the place of one with other hard links would leave them with the old text.
    // The temporary file must take the old one's owner and group, or the old file is written in
    // place instead.
    if (old.st_nlink == 1) {
        Replacement replaced = replaceWhole(path, bytes, [&old](int fd) {
            return takeOwnerAndMode(fd, old);
        });
        if (replaced.started)
            return std::move(replaced.result);
    }
    return saveInPlace(path, bytes);
}

FileResult<FileIdentity> FileSaver::saveInPlace(const QString &path, QByteArrayView bytes)
{
    const Descriptor file(::open(nativePath(path).constData(), O_RDWR | O_CLOEXEC));
    if (file.fd() < 0)
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    const std::optional<QByteArray> old = readAll(file.fd());
    Backup backup;
    if (!old || !backup.make(m_state, *old, path))
        return FileFailure{Failure::NoBackup, path};

    if (rewrite(file.fd(), bytes)) {
        backup.remove();
        if (std::optional<FileIdentity> identity = fileIdentityOfOpen(file.fd()))
            return *identity;
        return FileFailure::ofError(errno, path, FileAccess::Writing);
    }
    FileFailure failure = FileFailure::ofError(errno, path, FileAccess::Writing);
    if (rewrite(file.fd(), *old)) {
        backup.remove();
        failure.oldContents = FileFailure::OldContents::PutBack;
        failure.fileNow = fileIdentityOfOpen(file.fd());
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
    const QDir folder(state.path());
    QList<LeftBackup> found;
    const QStringList backups = folder.entryList(QStringList{u"*"_s + backupSuffix()}, QDir::Files);
    for (const QString &name : backups) {
        const QString backup = folder.filePath(name);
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
