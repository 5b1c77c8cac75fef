#pragma once

#include "core/failures.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

class QFileDevice;

// What tells one state of a file on disk from another: a program that writes the file changes
// its size or its modification time, one that replaces it changes its inode (on Windows, its
// volume's serial number and its file index), one that puts a symbolic link in its place changes
// what the name is.
struct FileIdentity
{
    qint64 size = 0;
    qint64 modified = 0;       // nanoseconds since the epoch
    quint64 device = 0;        // on Windows, the volume's serial number
    quint64 inode = 0;         // on Windows, the file index
    bool symbolicLink = false; // the name is a symbolic link, to the file or to none

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of what the name at path holds: the file, a symbolic link followed, and whether
// the name is a link. A link that leads to no file, or that the system does not follow for this
// user, has nothing but that. None when the name holds nothing.
std::optional<FileIdentity> fileIdentity(const QString &path);
#ifdef Q_OS_WIN
using FileHandle = Qt::HANDLE; // an open file: a handle of the system
#else
using FileHandle = int; // an open file: a file descriptor
#endif

// The identity of an open file, which no name makes a link.
std::optional<FileIdentity> fileIdentityOfOpen(FileHandle file);

// Whether the program may open what the name holds in a folder where it keeps its own files (the
// state folder, the settings folder): anything but a symbolic link, or a link that belongs to the
// user running the program or to root. Another user's link there leads wherever that user chose,
// as into a folder that only root may enter.
bool mayFollow(const QString &path);

// A file operation that failed: its cause, found at the call that failed, and the file.
struct FileFailure
{
    Failure cause;
    QString path;
    // Where a failed write in place left the file's old contents.
    enum class OldContents { Untouched, PutBack, InBackup };
    OldContents oldContents = OldContents::Untouched;
    QString backup = {};                      // InBackup: the backup that holds them
    std::optional<FileIdentity> fileNow = {}; // PutBack: the file as it is again

    // The cause of a call on path that has just failed with the system's error number, which is
    // taken at once, before any other call can change it.
    static FileFailure ofError(int error, const QString &path, FileAccess access);
    // The cause of a call on the device that has just failed.
    static FileFailure ofDevice(const QFileDevice &file, const QString &path, FileAccess access);
};

// The description shown for the failure.
QString describe(const FileFailure &failure);
// Shows the failure's description in a message box with the OK button: every failure a command
// reports reaches the user this way.
void showFailure(Platform &platform, const FileFailure &failure);

// What a file operation gives: its value, or why there is none.
template<class T>
class FileResult
{
public:
    FileResult(T value)
        : m_result(std::move(value))
    {}
    FileResult(FileFailure failure)
        : m_result(std::move(failure))
    {}

    bool ok() const { return std::holds_alternative<T>(m_result); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<T>(m_result); }
    T &value() { return std::get<T>(m_result); }
    const FileFailure &failure() const { return std::get<FileFailure>(m_result); }
    FileFailure &failure() { return std::get<FileFailure>(m_result); }

private:
    std::variant<T, FileFailure> m_result;
};

// The bytes of a regular file. A pipe or a device is refused: it may never start or never end,
// and waiting for it would hang the editor.
FileResult<QByteArray> readRegularFile(const QString &path);
