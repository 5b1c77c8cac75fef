#pragma once

#include "core/fileio.h"
#include "core/processidentity.h"
#include "text/textformat.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The recovery copy: the unsaved document kept aside in the state folder while it is edited, so
// that a crash, a kill or a power cut loses nothing typed before the last pause. Each running
// program keeps one copy, named after its process; the copies of ended programs are offered back
// at the next start.
struct RecoveryCopy
{
    QString text;                             // the document's model text
    QString nowFile;                          // the document's file, "" when it has none
    std::optional<FileIdentity> fileIdentity; // that file as the document last read or wrote it
    DocumentForm form;      // the form the document is written in, with its kept line bytes
    ProcessIdentity writer; // the process that wrote the copy
    QDateTime kept;         // when it was written, in UTC

    friend bool operator==(const RecoveryCopy &, const RecoveryCopy &) = default;
};

// The bytes of a copy: a first line with the format's name and version and the SHA-256 of
// everything after it, then one "key value" line each for pid, started, kept (ISO 8601 UTC),
// file, fileid (size, modification time, device, inode and whether the name is a link, or "-")
// and form (its short name); a
// "linebytes" line for each text of the form's kept line bytes (the text, then each line's bytes
// in base64); an empty line, and the text. Every string is kept as UTF-16LE (base64 in the head),
// so that each unit comes back as it was, a lone surrogate or a leading U+FEFF too.
QByteArray encodeRecoveryCopy(const RecoveryCopy &copy);
// The copy those bytes hold, or nothing when they are damaged or of an unknown version.
std::optional<RecoveryCopy> decodeRecoveryCopy(QByteArrayView bytes);

// The path of the copy that the process keeps in the folder.
QString recoveryCopyPath(const QString &folder, const ProcessIdentity &owner);

// Writes the copy to path as a whole or not at all, readable by its owner only, so that a crash
// or a power cut in the middle leaves the previous copy whole.
FileResult<FileIdentity> writeRecoveryCopy(const QString &path, const RecoveryCopy &copy);

// A copy that an ended program left behind.
struct LeftCopy
{
    QString path;
    RecoveryCopy copy;
};

// What an ended program left in the folder.
struct LeftCopies
{
    QList<LeftCopy> copies; // newest first
    QStringList damaged;    // paths of copies that cannot be read or are damaged, found now
};

// Looks for the copies of programs that no longer run; the copies of running programs are not
// read. A copy that cannot be read or is damaged is listed once in damaged and left where it is;
// a marker beside it keeps it from being listed again. Temporary files that an ended program left
// in the middle of a write are removed.
LeftCopies findLeftCopies(const QString &folder);

// Moves a left copy to newPath in one step, so that of two programs starting at once only one
// takes it. Gone: another program has taken it. Stuck: the folder takes no changes, and the copy
// stays where it is.
enum class Claim { Claimed, Gone, Stuck };
Claim claimLeftCopy(const QString &path, const QString &newPath);

// The lock that a program holds while it keeps its copy, on a file beside the copy, so that
// another program knows that it runs even where it cannot see its process: in another PID
// namespace, a container, or on another machine that shares the home folder. Released, its file
// goes. On systems without such locks there is none, and the copy's process tells alone.
class RecoveryCopyLock
{
public:
    RecoveryCopyLock() = default;
    ~RecoveryCopyLock();
    RecoveryCopyLock(const RecoveryCopyLock &) = delete;
    RecoveryCopyLock &operator=(const RecoveryCopyLock &) = delete;

    // Takes the lock of the copy at copyPath, if it is not held yet; false when it cannot.
    bool take(const QString &copyPath);
    void release();

private:
    int m_fd = -1;
    QString m_path;
};
