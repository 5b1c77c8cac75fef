#include "core/filesaver.h"

#include "core/failures.h"
#include "core/statefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#    include <cerrno>
#    include <fcntl.h>
#    include <sys/file.h>
#    include <sys/stat.h>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

SaveResult failed(const QString &description)
{
    return SaveResult{false, description, std::nullopt};
}

// The file that a write to path reaches: a symbolic link stays, its target is written.
QString resolvedTarget(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

} // namespace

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

FileIdentity identityOf(const struct stat &status)
{
    return FileIdentity{qint64(status.st_size),
                        qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                        quint64(status.st_dev),
                        quint64(status.st_ino)};
}

std::optional<FileIdentity> identityOfOpen(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return identityOf(status);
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

    bool make(QByteArrayView old, const QString &file)
    {
        const QString folder = ensureStateFolder();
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

// old: the file that the new one replaces, or null when there is none. When the temporary file
// cannot be made in the folder, or cannot take the old file's owner and group, nothing is
// written and the result is none: the old file is to be written in place instead.
std::optional<SaveResult> saveAtomically(const QString &path,
                                         QByteArrayView bytes,
                                         const struct stat *old)
{
    // Unbuffered, so a write that the disk cuts short shows as short here: a buffered QSaveFile
    // lets such a write through to commit() as a success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (old)
            return std::nullopt;
        return failed(describeFileError(file, path, true));
    }
    if (old && !takeOwnerAndMode(file.handle(), *old)) {
        file.cancelWriting();
        return std::nullopt;
    }
    const bool written = file.write(bytes.data(), bytes.size()) == bytes.size()
                         && ::fsync(file.handle()) == 0 && file.commit();
    if (!written)
        return failed(describeFileError(file, path, true));
    syncFolder(QFileInfo(path).path());
    return SaveResult{true, {}, fileIdentity(path)};
}

} // namespace

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat status;
    if (::stat(nativePath(path).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

SaveResult FileSaver::save(const QString &path, QByteArrayView bytes)
{
    const QString target = resolvedTarget(path);
    struct stat old;
    if (::stat(nativePath(target).constData(), &old) != 0)
        return *saveAtomically(target, bytes, nullptr); // a new file, never written in place
    if (S_ISDIR(old.st_mode))
        return failed(describe(Failure::IsFolder, target));
    if (!S_ISREG(old.st_mode))
        return failed(describe(Failure::NotRegularFileToSave, target));
    // A new file in the place of one with other hard links would leave them with the old text.
    if (old.st_nlink == 1) {
        if (std::optional<SaveResult> atomic = saveAtomically(target, bytes, &old))
            return *std::move(atomic);
    }
    return saveInPlace(target, bytes);
}

SaveResult FileSaver::saveInPlace(const QString &path, QByteArrayView bytes)
{
    const Descriptor file(::open(nativePath(path).constData(), O_RDWR | O_CLOEXEC));
    if (file.fd() < 0)
        return failed(describeSystemError(errno, path, true));
    const std::optional<QByteArray> old = readAll(file.fd());
    Backup backup;
    if (!old || !backup.make(*old, path))
        return failed(describe(Failure::NoBackup, path));

    if (rewrite(file.fd(), bytes)) {
        backup.remove();
        return SaveResult{true, {}, identityOfOpen(file.fd())};
    }
    const QString cause = describeSystemError(errno, path, true);
    if (rewrite(file.fd(), *old)) {
        backup.remove();
        return SaveResult{false, describeFailedWriteInPlace(cause, path), identityOfOpen(file.fd())};
    }
    // The user learns of the backup now; the next start-up need not tell again.
    markReported(LeftBackup{backup.path(), path});
    return failed(describeFailedWriteInPlace(cause, path, backup.path()));
}

bool FileSaver::rewrite(int fd, QByteArrayView bytes)
{
    return writeInPlace(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
}

bool FileSaver::writeInPlace(int fd, QByteArrayView bytes)
{
    return writeAll(fd, bytes);
}

QList<LeftBackup> unreportedBackups()
{
    const QDir folder(stateFolder());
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

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return FileIdentity{info.size(), info.lastModified().toMSecsSinceEpoch() * 1000000, 0, 0};
}

SaveResult FileSaver::save(const QString &path, QByteArrayView bytes)
{
    const QString target = resolvedTarget(path);
    QSaveFile file(target);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                         && file.write(bytes.data(), bytes.size()) == bytes.size() && file.commit();
    if (!written)
        return failed(describeFileError(file, target, true));
    return SaveResult{true, {}, fileIdentity(target)};
}

bool FileSaver::writeInPlace(int, QByteArrayView)
{
    return false;
}

QList<LeftBackup> unreportedBackups()
{
    return {};
}

void markReported(const LeftBackup &) {}

#endif
