#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What tells one state of a file on disk from another: a program that writes the file changes
// its size or its modification time, one that replaces it changes its inode.
struct FileIdentity
{
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of the file at path, symbolic links followed; none when there is no such file.
std::optional<FileIdentity> fileIdentity(const QString &path);

struct SaveResult
{
    bool saved = false;
    QString failure; // the description, when not saved
    // The file as the save left it, when the save wrote it: with the new bytes, or with the old
    // ones put back after a failed write in place.
    std::optional<FileIdentity> identity;
};

// Writes a file so that a whole copy of its old or of its new contents exists at every moment,
// even when the program is killed half-way, and so that the file stays what it was: the same
// mode, owner and group, the same inode for its other hard links, a symbolic link followed to
// its target.
//
// The bytes go to a temporary file in the same folder, which then takes the old one's place.
// Where that would change the file (the folder takes no new file, the file has more than one
// hard link, the temporary file cannot be given the file's owner or group), the old bytes are
// copied to a backup in the state folder first, the file is written in place, and the backup is
// removed. A write in place that fails puts the old bytes back from the backup; if even that
// fails, the backup stays and the failure names it.
class FileSaver
{
public:
    virtual ~FileSaver() = default;

    SaveResult save(const QString &path, QByteArrayView bytes);

protected:
    // Writes bytes over the start of the open file, first the new contents, then the old ones
    // when they are put back; false with errno set when a write fails. Tests make it fail.
    virtual bool writeInPlace(int fd, QByteArrayView bytes);

private:
    SaveResult saveInPlace(const QString &path, QByteArrayView bytes);
    bool rewrite(int fd, QByteArrayView bytes);
};

// A backup that a write in place left behind: the program ended before it could remove it.
struct LeftBackup
{
    QString backup; // the backup's path in the state folder
    QString file;   // the file whose old contents it holds
};

// The backups left behind that no start-up has reported yet. A backup of a save still running in
// another copy of the program is not among them.
QList<LeftBackup> unreportedBackups();
// Keeps the backup, but no later start-up reports it again.
void markReported(const LeftBackup &backup);
