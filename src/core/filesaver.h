#pragma once

#include "core/fileio.h"
#include "core/statefolder.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The writers of whole files. Each writes the bytes as a whole or not at all: into a temporary
// file beside the name, which then takes the name's place. Every write is checked, the file is
// synced before the rename and the folder after it (Windows writes the rename through), so that
// even a power cut leaves the previous file or the new one; a write that fails leaves the previous
// file and says why.

// For a file that is the program's own (a recovery copy, a backup's record): readable and
// writable by its owner only. Whatever holds the name is replaced, a symbolic link too.
FileResult<FileIdentity> writeOwnerOnlyFile(const QString &path, QByteArrayView bytes);
// For a record of the program in a file that the user may have made (the settings record): an
// existing file is replaced, a symbolic link followed to it, and keeps its mode; a new one gets
// the usual mode of a new file.
FileResult<FileIdentity> writeWholeFile(const QString &path, QByteArrayView bytes);
// Removes the file and syncs its folder, so that the removal lasts through a power cut too; false
// when the file could not be removed or the folder not synced. A file that is not there counts
// as removed.
bool removeFileAndSyncFolder(const QString &path);

// Writes a file so that a whole copy of its old or of its new contents exists at every moment,
// even when the program is killed half-way, and so that the file stays what it was: the same
// mode, owner and group, access list and extended attributes, the same inode for its other hard
// links, a symbolic link followed to its target by the system's own open.
//
// The bytes go to a temporary file in the same folder, which then takes the old one's place.
// Where that would change the file (the folder takes no new file, the file has more than one
// hard link, the temporary file cannot be given the file's owner, group or extended attributes,
// among them its access list), the old bytes are copied to a backup in the state folder first,
// the file is written in place, and the backup is removed. A write in place that fails puts the
// old bytes back from the backup; if even that fails, the backup stays and the failure names it.
//
// On Windows the same rule holds with Windows' own calls: the hard links are counted by
// GetFileInformationByHandle, and the new file takes the old one's place through ReplaceFileW,
// which gives it the old one's security descriptor, with the old one's attributes; the backup is
// locked by its open handle.
//
// A saved file's result is the file as the save left it. A failure after which the file holds its
// old bytes again says so, with the file as it is now.
class FileSaver
{
public:
    explicit FileSaver(StateFolder state);
    virtual ~FileSaver() = default;

    FileResult<FileIdentity> save(const QString &path, QByteArrayView bytes);

protected:
    // Writes bytes over the start of the open file, first the new contents, then the old ones
    // when they are put back; false with errno set when a write fails. Tests make it fail.
    virtual bool writeInPlace(FileHandle file, QByteArrayView bytes);

private:
    FileResult<FileIdentity> saveInPlace(FileHandle file, const QString &path, QByteArrayView bytes);
    bool rewrite(FileHandle file, QByteArrayView bytes);

    StateFolder m_state;
};

// A backup that a write in place left behind: the program ended before it could remove it.
struct LeftBackup
{
    QString backup; // the backup's path in the state folder
    QString file;   // the file whose old contents it holds
};

// The backups left behind in the state folder that no start-up has reported yet. A backup of a
// save still running in another copy of the program is not among them.
QList<LeftBackup> unreportedBackups(const StateFolder &state);
// Keeps the backup, but no later start-up reports it again.
void markReported(const LeftBackup &backup);
