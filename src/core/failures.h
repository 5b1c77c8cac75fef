#pragma once

#include <QString>

class Platform;

// The causes of failure that commands show to the user, each with its Japanese description.
enum class Failure {
    FileNotFound,
    FolderNotFound,
    IsFolder,
    NotRegularFile,
    NotRegularFileToSave,
    AccessDenied,
    InUse,
    DiskFull,
    FileSizeLimit,
    ReadError,
    WriteError,
    NoBackup,
    NoFileInDrop,
    NoFocusedControl,
    DamagedRecoveryCopy,
    DamagedRecoveryCopies,  // the path: one copy's path a line
    RecoveryCopyNotRemoved, // the state folder takes no changes
    StateFolderNotOwn,      // the path: the state folder, another user's or open to others
};

enum class FileAccess { Reading, Writing };

// The description shown for a failure; file failures name the file.
QString describe(Failure failure, const QString &path = {});
// The cause of a call on path that has failed with the system's error number, where the path or
// the number says something definite; else fallback.
Failure failureOfError(int error, const QString &path, FileAccess access, Failure fallback);
// The cause when nothing definite is known.
Failure generalFailure(FileAccess access);
// A write in place that failed with cause, after which path holds its old contents again, or,
// when backup is given, could not be put back: the old contents are then only in the backup.
QString describeFailedWriteInPlace(const QString &cause,
                                   const QString &path,
                                   const QString &backup = {});

// Shows the description of a failure in a message box with the OK button: every failure a
// command reports reaches the user this way, or through the overload for file failures.
void showFailure(Platform &platform, Failure failure, const QString &path = {});
