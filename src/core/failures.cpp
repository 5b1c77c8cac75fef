/*
 * Turns a system error number into a cause of failure, and a cause into the Japanese sentence the
 * user reads. failureOfError looks at the path first, then at the number through failureFromErrno,
 * and takes the caller's fallback last. describe puts the path into the text, which showFailure
 * passes to a message box.
 */
#include "core/failures.h"

#include "ui/platform.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <optional>

using namespace Qt::StringLiterals;

// Paths are shown as the system writes them: with backslashes on Windows.
QString describe(Failure failure, const QString &filePath)
{
    // For DamagedRecoveryCopies this is several paths split by newlines; they convert in one go,
    // as only the separators change.
    const QString path = QDir::toNativeSeparators(filePath);
    switch (failure) {
    case Failure::FileNotFound:
        return u"ファイル %1 が見つかりません。"_s.arg(path);
    case Failure::FolderNotFound:
        return u"%1 を置くフォルダーが見つかりません。"_s.arg(path);
    case Failure::IsFolder:
        return u"%1 はフォルダーです。ファイルを指定してください。"_s.arg(path);
    case Failure::NotRegularFile:
        return u"%1 は通常のファイルではないため開けません。"_s.arg(path);
    case Failure::NotRegularFileToSave:
        return u"%1 は通常のファイルではないため、保存できません。"_s.arg(path);
    case Failure::AccessDenied:
        return u"ファイル %1 へのアクセスが拒否されました。"_s.arg(path);
    case Failure::InUse:
        return u"ファイル %1 はほかのプログラムが使用中です。"_s.arg(path);
    case Failure::DiskFull:
        return u"ディスクの空き領域が足りないため、%1 に書き込めません。"_s.arg(path);
    case Failure::FileSizeLimit:
        return u"ファイルの大きさの上限（ulimit -f）を超えるため、%1 に書き込めません。"_s.arg(path);
    case Failure::ReadError:
        return u"ファイル %1 を読み込めませんでした。"_s.arg(path);
    case Failure::WriteError:
        return u"ファイル %1 に書き込めませんでした。"_s.arg(path);
    case Failure::NoBackup:
        return u"保存前の内容のバックアップを作れないため、%1 に保存できません。"_s.arg(path);
    case Failure::NoFileInDrop:
        return u"ドロップされたものにファイルが含まれていません。"_s;
    case Failure::NoFocusedControl:
        return u"入力先のテキストボックスにフォーカスがありません。"_s;
    case Failure::DamagedRecoveryCopy:
        return u"保存されていない文書の控え %1 は壊れているか読めないため、復元できません。ファイルはそのまま残してあります。"_s
            .arg(path);
    case Failure::DamagedRecoveryCopies:
        return u"次の保存されていない文書の控えは壊れているか読めないため、復元できません。ファイルはそのまま残してあります。\n%1"_s
            .arg(path);
    case Failure::StateFolderNotOwn:
        return u"フォルダー %1 は、ほかのユーザーのものか、ほかのユーザーも書き込めるため、使いません。保存されていない文書の控えは作られず、保存前の内容のバックアップが要る保存もできません。"_s
            .arg(path);
    case Failure::RecoveryCopyNotRemoved:
        return u"保存されていない文書の控え %1 を削除できませんでした。フォルダーが変更を受け付けません。不要であれば、書き込めるようにしてから削除してください。"_s
            .arg(path);
    }
    // Reached only with a value that is no enumerator. The switch has no default, so a compiler
    // can warn when a new cause lacks its text.
    return {};
}

namespace {

// What the system's error number says about the cause, where it says something definite.
std::optional<Failure> failureFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return Failure::FileNotFound;
    case ENOTDIR:
        return Failure::FolderNotFound;
    case EISDIR:
        return Failure::IsFolder;
    case EACCES:
    case EPERM:
    case EROFS:
        return Failure::AccessDenied;
    case EBUSY:
    case ETXTBSY:
        return Failure::InUse;
    case EFBIG: // beyond the size limit of the process (SIGXFSZ is ignored) or of the file system
        return Failure::FileSizeLimit;
    case ENOSPC:
#ifdef EDQUOT
    // A used-up quota counts as a full disk. The guard is needed because not every platform
    // defines this number.
    case EDQUOT:
#endif
        return Failure::DiskFull;
    default:
        // Left open so that the caller's fallback decides: EIO with ReadError as the fallback
        // comes out as ReadError.
        return std::nullopt;
    }
}

} // namespace

Failure failureOfError(int error, const QString &path, FileAccess access, Failure fallback)
{
    // The path outranks the number: a folder that fails to open with EACCES is reported as
    // IsFolder, not as AccessDenied.
    const QFileInfo info(path);
    if (info.isDir())
        return Failure::IsFolder;
    // A missing folder gives ENOENT, which by number alone would become FileNotFound. When
    // writing, the file itself may rightly not exist yet, so only its folder is checked.
    if (access == FileAccess::Writing && !info.dir().exists())
        return Failure::FolderNotFound;
    if (access == FileAccess::Reading && !info.exists())
        return Failure::FileNotFound;
    return failureFromErrno(error).value_or(fallback);
}

Failure generalFailure(FileAccess access)
{
    return access == FileAccess::Writing ? Failure::WriteError : Failure::ReadError;
}

QString describeFailedWriteInPlace(const QString &cause, const QString &path, const QString &backup)
{
    // An empty backup path stands for old contents that are back in place. Both texts pass their
    // values to one arg call, which fills the markers in a single pass, so a %2 inside a file name
    // stays as it is.
    if (backup.isEmpty())
        return u"%1\nファイル %2 は保存前の内容に戻しました。"_s.arg(cause,
                                                                     QDir::toNativeSeparators(path));
    return u"%1\nファイル %2 を保存前の内容に戻せませんでした。保存前の内容はバックアップ %3 に"
           u"あります。"_s.arg(cause,
                               QDir::toNativeSeparators(path),
                               QDir::toNativeSeparators(backup));
}

void showFailure(Platform &platform, Failure failure, const QString &path)
{
    platform.msgBox(describe(failure, path), MsgButtons::Ok);
}
