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
    ReadError,
    WriteError,
    NoFileInDrop,
    NoFocusedControl,
};

// The description shown for a failure; file failures name the file.
QString describe(Failure failure, const QString &path = {});
// The description of a file operation on path that has just failed with the device's error.
QString describeFileError(const QFileDevice &file, const QString &path, bool writing);

// Collects the failures of a command's steps: every step runs, and at the end the description of
// the last failure, if any, is shown once in a message box with the OK button.
class StepReport
{
public:
    void fail(const QString &description) { m_last = description; }
    bool failed() const { return !m_last.isEmpty(); }
    void show(Platform &platform) const;

private:
    QString m_last;
};
