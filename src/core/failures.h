#pragma once

#include <QString>

class QFileDevice;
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
};

// The description shown for a failure; file failures name the file.
QString describe(Failure failure, const QString &path = {});
// The description of a file operation on path that has just failed with the device's error.
QString describeFileError(const QFileDevice &file, const QString &path, bool writing);
// The description of a file operation on path that has failed with the system's error number.
QString describeSystemError(int error, const QString &path, bool writing);
// A write in place that failed with cause, after which path holds its old contents again, or,
// when backup is given, could not be put back: the old contents are then only in the backup.
QString describeFailedWriteInPlace(const QString &cause,
                                   const QString &path,
                                   const QString &backup = {});

// Shows the description of a failure in a message box with the OK button: every failure a
// command reports reaches the user this way.
void showFailure(Platform &platform, const QString &description);
