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
    AccessDenied,
    InUse,
    DiskFull,
    FileSizeLimit,
    ReadError,
    WriteError,
    NoFileInDrop,
    NoFocusedControl,
};

// The description shown for a failure; file failures name the file.
QString describe(Failure failure, const QString &path = {});
// The description of a file operation on path that has just failed with the device's error.
QString describeFileError(const QFileDevice &file, const QString &path, bool writing);

// Shows the description of a failure in a message box with the OK button: every failure a
// command reports reaches the user this way.
void showFailure(Platform &platform, const QString &description);
