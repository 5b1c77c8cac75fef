// The save mechanics: which way a file is written, what stays of it (mode, owner, group, access
// list and extended attributes, hard links, symbolic links), what a failed or killed write leaves
// behind, and the folders the program keeps its own files in.

#include "core/failures.h"
#include "core/filesaver.h"
#include "core/settingrec.h"
#include "support/appfixture.h"
#include "support/filebytes.h"
#include "support/killedsave.h"
#include "support/ordinaryuser.h"
#include "ui/editbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <thread>

#include <cerrno>
#include <utility>

#ifdef Q_OS_WIN
#    include <windows.h>
#else
#    include <csignal>
#    include <fcntl.h>
#    include <pwd.h>
#    include <sys/file.h>
#    include <sys/resource.h>
#    include <sys/stat.h>
#    include <sys/statvfs.h>
#    include <sys/wait.h>
#    include <sys/xattr.h>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The writers of whole files, and the save in place, which a full disk or a size limit may stop at
// any byte.
enum class Writer { SaveByRename, SaveInPlace, RecoveryCopy, SettingsRecord };
// What stops the write: a limit on the size of the files that the process writes, or a full disk.
enum class Stop { SizeLimit, FullDisk };

// A second hard link to the file.
bool makeHardLink(const QString &file, const QString &link)
{
#ifdef Q_OS_WIN
    return CreateHardLinkW(QDir::toNativeSeparators(link).toStdWString().c_str(),
                           QDir::toNativeSeparators(file).toStdWString().c_str(),
                           nullptr);
#else
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) == 0;
#endif
}

// A file with a second hard link, which a save therefore writes in place.
QString linkedFile(const QTemporaryDir &folder, const QByteArray &bytes)
{
    const QString path = folder.filePath(u"linked.txt"_s);
    if (!writeBytes(path, bytes) || !makeHardLink(path, folder.filePath(u"other link"_s)))
        QTest::qFail("cannot make a file with a second hard link", __FILE__, __LINE__);
    return path;
}

// A write in place that the disk cuts short: the first `failAfter` bytes of each write that is
// told to fail reach the file, then the write fails with EIO.
class FailingSaver : public FileSaver
{
public:
    FailingSaver(const StateFolder &state, int failingWrites, qsizetype failAfter = 10)
        : FileSaver(state)
        , m_failingWrites(failingWrites)
        , m_failAfter(failAfter)
    {}

protected:
    bool writeInPlace(FileHandle file, QByteArrayView bytes) override
    {
        if (m_failingWrites == 0)
            return FileSaver::writeInPlace(file, bytes);
        --m_failingWrites;
        FileSaver::writeInPlace(file, bytes.first(std::min(m_failAfter, bytes.size())));
        errno = EIO;
        return false;
    }

private:
    int m_failingWrites;
    qsizetype m_failAfter;
};

// Holds the backup open as the save that runs in another copy of the program does, until it goes
// out of scope.
class HeldBackup
{
public:
    explicit HeldBackup(const QString &backup)
#ifdef Q_OS_WIN
        : m_file(CreateFileW(QDir::toNativeSeparators(backup).toStdWString().c_str(),
                             GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr,
                             OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL,
                             nullptr))
    {}
    ~HeldBackup()
    {
        CloseHandle(m_file);
    }
    bool held() const
    {
        return m_file != INVALID_HANDLE_VALUE;
    }
#else
        : m_file(::open(QFile::encodeName(backup).constData(), O_RDONLY))
    {
        if (m_file >= 0 && ::flock(m_file, LOCK_EX) != 0)
            ::close(std::exchange(m_file, -1));
    }
    ~HeldBackup()
    {
        ::close(m_file);
    }
    bool held() const
    {
        return m_file >= 0;
    }
#endif
    HeldBackup(const HeldBackup &) = delete;
    HeldBackup &operator=(const HeldBackup &) = delete;

private:
    FileHandle m_file;
};

#ifdef Q_OS_UNIX

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

struct stat statusOf(const QString &path)
{
    struct stat status = {};
    ::lstat(native(path).constData(), &status);
    return status;
}

// The old file that a writer is to replace, and what it writes instead.
struct WrittenFile
{
    QString path;
    QByteArray old;
};

// Writes with the writer over the file: the new bytes, or the settings of the box for the record.
FileResult<FileIdentity> writeWith(Writer writer,
                                   const WrittenFile &file,
                                   const QByteArray &bytes,
                                   const StateFolder &state,
                                   const EditBox &box)
{
    switch (writer) {
    case Writer::SaveByRename:
    case Writer::SaveInPlace:
        return FileSaver(state).save(file.path, bytes);
    case Writer::RecoveryCopy:
        return writeOwnerOnlyFile(file.path, bytes);
    case Writer::SettingsRecord:
        return writeSettingRec(file.path, box);
    }
    return FileFailure{Failure::WriteError, file.path};
}

// Lays down the old file for the writer in the folder: a second hard link makes a save write in
// place. The names of the folder's files before the write.
QStringList layDown(Writer writer, const QString &folder, WrittenFile &file)
{
    file.path = folder + (writer == Writer::SettingsRecord ? u"/ktpon.ini"_s : u"/file.txt"_s);
    file.old = writer == Writer::SettingsRecord ? QByteArray(SettingRec::Size, 'x')
                                                : QByteArray(3000, 'o');
    if (!writeBytes(file.path, file.old))
        return {};
    if (writer == Writer::SaveInPlace
        && ::link(native(file.path).constData(), native(folder + u"/second link"_s).constData())
               != 0)
        return {};
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// What a write in a child process gave: the cause of its failure, if any, and where it left the
// old contents.
struct ChildWrite
{
    bool ok = false;
    Failure cause = Failure::WriteError;
    FileFailure::OldContents oldContents = FileFailure::OldContents::Untouched;
    bool finished = false;
};

// Runs the write in a child process whose files may grow to `limit` bytes at the most. SIGXFSZ is
// ignored there, as the program does, so that a write beyond the limit fails with EFBIG instead of
// ending the process.
ChildWrite writeUnderSizeLimit(const std::function<FileResult<FileIdentity>()> &write, rlim_t limit)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const rlimit fileSize{limit, limit};
        ::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            ::_exit(2);
        const FileResult<FileIdentity> result = write();
        const int said[3] = {result.ok() ? 1 : 0,
                             result.ok() ? 0 : int(result.failure().cause),
                             result.ok() ? 0 : int(result.failure().oldContents)};
        const bool told = ::write(channel[1], said, sizeof said) == ssize_t(sizeof said);
        ::_exit(told ? 0 : 2);
    }
    ::close(channel[1]);
    int said[3] = {};
    const bool heard = child > 0 && ::read(channel[0], said, sizeof said) == ssize_t(sizeof said);
    ::close(channel[0]);
    int status = 0;
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
                       && WEXITSTATUS(status) == 0;
    return ChildWrite{said[0] == 1,
                      Failure(said[1]),
                      FileFailure::OldContents(said[2]),
                      heard && ended};
}

// A tmpfs of its own, mounted on a temporary folder for as long as it lives, which a test fills.
class SmallFileSystem
{
public:
    // Mounts it; false when the system refuses, as it does for anyone but root.
    bool mount(int pages)
    {
        m_mounted = m_folder.isValid()
                    && QProcess::execute(u"mount"_s,
                                         {u"-t"_s,
                                          u"tmpfs"_s,
                                          u"-o"_s,
                                          u"size=%1k"_s.arg(pages * 4),
                                          u"tmpfs"_s,
                                          m_folder.path()})
                           == 0;
        return m_mounted;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            QProcess::execute(u"umount"_s, {m_folder.path()});
    }

    QString path() const { return m_folder.path(); }

    // Fills it up with a file, then frees `pages` pages of it again; false when it cannot.
    bool leaveFree(int pages)
    {
        const QByteArray filler = native(m_folder.filePath(u".filler"_s));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'f');
        while (::write(fd, page.constData(), size_t(page.size())) == page.size()) {
        }
        const bool full = errno == ENOSPC;
        struct stat status;
        const bool freed = ::fstat(fd, &status) == 0 && status.st_size >= pages * page.size()
                           && ::ftruncate(fd, status.st_size - pages * page.size()) == 0;
        ::close(fd);
        struct statvfs space;
        return full && freed && ::statvfs(native(path()).constData(), &space) == 0
               && space.f_bavail * space.f_frsize == fsblkcnt_t(pages * page.size());
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

#endif

#ifdef Q_OS_UNIX
// In the copy that runs as an ordinary user: saves "new text" to the file that the task names,
// with the state folder that it names, "file\nstate folder".
void saveAsTheTaskSays(const QString &task)
{
    const QStringList paths = task.split(u'\n');
    const FileResult<FileIdentity> saved = FileSaver(StateFolder(paths.at(1)))
                                               .save(paths.at(0), "new text\r\n");
    QVERIFY2(saved, saved ? "" : qPrintable(describe(saved.failure())));
}

// The extended attributes of the file, by name: those that this user may see.
QMap<QByteArray, QByteArray> extendedAttributesOf(const QString &path)
{
    QMap<QByteArray, QByteArray> attributes;
    QByteArray names(65536, '\0');
    const ssize_t listed = ::llistxattr(native(path).constData(),
                                        names.data(),
                                        size_t(names.size()));
    for (const QByteArray &name : names.first(std::max<ssize_t>(listed, 0)).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t size = ::lgetxattr(native(path).constData(),
                                         name.constData(),
                                         value.data(),
                                         size_t(value.size()));
        attributes.insert(name, value.first(std::max<ssize_t>(size, 0)));
    }
    return attributes;
}

// The question before a save over a file that another program has changed.
QString changedElsewherePrompt(const QString &path)
{
    return u"ファイル %1 は、開いた後でほかのプログラムによって変更されています。上書きしますか?"_s
        .arg(path);
}
#endif

// Puts the environment variables named back as they were when it goes out of scope.
class EnvironmentKept
{
public:
    explicit EnvironmentKept(const QList<const char *> &names)
    {
        for (const char *name : names)
            m_values.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    ~EnvironmentKept()
    {
        for (const Value &value : m_values) {
            if (value.set)
                qputenv(value.name, value.bytes);
            else
                qunsetenv(value.name);
        }
    }
    EnvironmentKept(const EnvironmentKept &) = delete;
    EnvironmentKept &operator=(const EnvironmentKept &) = delete;

private:
    struct Value
    {
        const char *name;
        bool set;
        QByteArray bytes;
    };
    QList<Value> m_values;
};

} // namespace

class TestSaving : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void ordinaryUserSaveKeepsTheFile_data();
    void ordinaryUserSaveKeepsTheFile();
    void saveKeepsTheAccessListAndTheExtendedAttributes_data();
    void saveKeepsTheAccessListAndTheExtendedAttributes();
    void saveFollowsASymbolicLinkAndKeepsIt();
    void secondHardLinkSeesTheNewText();
    void replacementKeepsTheFilesAttributes();
    void saveRefusesWhatIsNotARegularFile();
    void failedWriteInPlacePutsTheOldBytesBack();
    void fileWithTheLongestJapaneseNameGetsItsBackup();
    void failedRestoreKeepsTheBackupAndNamesIt();
    void killedWriteInPlaceLeavesTheOldBytesInAReportedBackup();
    void backupsOfRunningOrUnfinishedSavesAreNotReported();
    void identityChangesWhenAnotherProgramWritesTheFile();
    void nameThatHasBecomeALinkIsAskedAboutBeforeSaving_data();
    void nameThatHasBecomeALinkIsAskedAboutBeforeSaving();
    void saveLeavesALinkThatAnotherUserPlantedInASharedFolderToTheSystem_data();
    void saveLeavesALinkThatAnotherUserPlantedInASharedFolderToTheSystem();
    void writeStoppedAtAnyByteKeepsTheOldFile_data();
    void writeStoppedAtAnyByteKeepsTheOldFile();
    void stateFolderMadeAtTheSameMomentElsewhereIsUsed();
    void stateFolderIsUsedOnlyWhenItIsTheUsersOwn_data();
    void stateFolderIsUsedOnlyWhenItIsTheUsersOwn();
    void stateFolderOfAnotherUserIsNamedAtStartAndKeepsNothing();
    void settingsFileThatIsAnotherUsersLinkIsNeitherReadNorWritten_data();
    void settingsFileThatIsAnotherUsersLinkIsNeitherReadNorWritten();
    void stateFolderWithoutHomeIsInTheHomeOfThePasswordDatabase_data();
    void stateFolderWithoutHomeIsInTheHomeOfThePasswordDatabase();

private:
    QString stateFolderPath() const { return m_stateHome->filePath(u"ktpon5"_s); }
    StateFolder state() const { return StateFolder(stateFolderPath()); }
    QStringList stateFolderEntries() const
    {
        return QDir(stateFolderPath()).entryList(QDir::Files);
    }

    std::unique_ptr<QTemporaryDir> m_stateHome;
};

void TestSaving::init()
{
    m_stateHome = std::make_unique<QTemporaryDir>();
}

void TestSaving::ordinaryUserSaveKeepsTheFile_data()
{
    QTest::addColumn<QString>("folderKind");
    QTest::addColumn<bool>("fileOfAnotherUser");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("inPlace");
    // clang-format off
    QTest::newRow("read-only folder: written in place")              << u"read-only"_s << true  << 0664 << true;
    QTest::newRow("another user's file in a sticky folder: in place") << u"sticky"_s    << true  << 0664 << true;
    QTest::newRow("root:staff 664 in the saver's folder: in place")  << u"own"_s       << true  << 0664 << true;
    QTest::newRow("own file of a shared group: replaced, group kept") << u"own"_s       << false << 0660 << false;
    QTest::newRow("own file with the set-group-ID bit: replaced")     << u"own"_s       << false << 02640 << false;
    // clang-format on
}

// The saver is an ordinary user and a member of the file's group, as on a shared machine where
// the file belongs to root:staff with mode 664.
void TestSaving::ordinaryUserSaveKeepsTheFile()
{
#ifdef Q_OS_UNIX
    if (const std::optional<QString> task = ordinaryUserTask())
        return saveAsTheTaskSays(*task);
    if (::geteuid() != 0)
        QSKIP("needs root to give files to other users and then to save as an ordinary user");
    QFETCH(QString, folderKind);
    QFETCH(bool, fileOfAnotherUser);
    QFETCH(int, mode);
    QFETCH(bool, inPlace);
    const OrdinaryUser saver{4711, 4711, {4712}}; // 4712: the shared group
    const uid_t fileOwner = fileOfAnotherUser ? 0 : saver.uid;

    QTemporaryDir top;
    QVERIFY(::chmod(native(top.path()).constData(), 0755) == 0);
    const QString folder = top.filePath(u"folder"_s);
    QVERIFY(QDir().mkdir(folder));
    const uid_t folderOwner = folderKind == u"own" ? saver.uid : 0;
    const mode_t folderMode = folderKind == u"sticky" ? 01777 : 0755;
    QVERIFY(::chown(native(folder).constData(), folderOwner, 0) == 0);
    QVERIFY(::chmod(native(folder).constData(), folderMode) == 0);
    const QString path = folder + u"/shared.txt"_s;
    QVERIFY(writeBytes(path, "old text\r\n"));
    QVERIFY(::chown(native(path).constData(), fileOwner, 4712) == 0);
    QVERIFY(::chmod(native(path).constData(), mode_t(mode)) == 0);
    const ino_t inode = statusOf(path).st_ino;
    QVERIFY(::chown(native(m_stateHome->path()).constData(), saver.uid, saver.gid) == 0);

    const QString failure = runAsOrdinaryUser(saver, path + u'\n' + stateFolderPath());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(readBytes(path), QByteArray("new text\r\n"));
    const struct stat after = statusOf(path);
    QCOMPARE(after.st_uid, fileOwner);
    QCOMPARE(after.st_gid, gid_t(4712));
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    QCOMPARE(after.st_ino == inode, inPlace);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"shared.txt"_s});
    QCOMPARE(stateFolderEntries(), QStringList()); // the backup of a write in place is removed
#else
    QSKIP("owners and groups are a matter of POSIX systems");
#endif
}

void TestSaving::saveKeepsTheAccessListAndTheExtendedAttributes_data()
{
    QTest::addColumn<bool>("fileList");      // nobody may read and write the file
    QTest::addColumn<bool>("folderDefault"); // and every new file in the folder
    QTest::addColumn<bool>("attributeOfRoot");
    QTest::addColumn<bool>("inPlace");
    // clang-format off
    QTest::newRow("access list and a user's attribute: replaced, both kept")    << true  << false << false << false;
    QTest::newRow("the folder's default list: not given to a file without one") << false << true  << false << false;
    QTest::newRow("an attribute that only root may give: written in place")     << true  << false << true  << true;
    // clang-format on
}

// The user's own file of mode 640 that another user, nobody, may read and write through the
// access list. The new file of a replacement gets the list and every attribute, and nothing else,
// so that the group gains nothing and nobody loses nothing; where one cannot be given, the file is
// written in place.
void TestSaving::saveKeepsTheAccessListAndTheExtendedAttributes()
{
#ifdef Q_OS_UNIX
    if (const std::optional<QString> task = ordinaryUserTask())
        return saveAsTheTaskSays(*task);
    if (::geteuid() != 0)
        QSKIP("needs root to give the file to an ordinary user and then to save as that user");
    if (QStandardPaths::findExecutable(u"setfacl"_s).isEmpty())
        QSKIP("setfacl is missing (Debian's acl package)");
    QFETCH(bool, fileList);
    QFETCH(bool, folderDefault);
    QFETCH(bool, attributeOfRoot);
    QFETCH(bool, inPlace);
    const OrdinaryUser saver;
    QTemporaryDir top;
    QVERIFY(::chmod(native(top.path()).constData(), 0755) == 0);
    const QString folder = top.filePath(u"folder"_s);
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(::chown(native(folder).constData(), saver.uid, saver.gid) == 0);
    const QString path = folder + u"/listed.txt"_s;
    QVERIFY(writeBytes(path, "old text\r\n"));
    QVERIFY(::chown(native(path).constData(), saver.uid, saver.gid) == 0);
    QVERIFY(::chmod(native(path).constData(), 0640) == 0);
    if (::setxattr(native(path).constData(), "user.origin", "downloaded", 10, 0) != 0)
        QSKIP("the file system of the temporary folder keeps no extended attributes");
    if (fileList)
        QCOMPARE(QProcess::execute(u"setfacl"_s, {u"-m"_s, u"u:nobody:rw-"_s, path}), 0);
    if (folderDefault)
        QCOMPARE(QProcess::execute(u"setfacl"_s, {u"-d"_s, u"-m"_s, u"u:nobody:rw-"_s, folder}), 0);
    if (attributeOfRoot)
        QVERIFY(::setxattr(native(path).constData(), "security.ktpon5-test", "root", 4, 0) == 0);
    const QMap<QByteArray, QByteArray> attributes = extendedAttributesOf(path);
    QCOMPARE(attributes.contains("system.posix_acl_access"), fileList);
    const struct stat before = statusOf(path);
    QVERIFY(::chown(native(m_stateHome->path()).constData(), saver.uid, saver.gid) == 0);

    const QString failure = runAsOrdinaryUser(saver, path + u'\n' + stateFolderPath());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(readBytes(path), QByteArray("new text\r\n"));
    QCOMPARE(extendedAttributesOf(path), attributes);
    const struct stat after = statusOf(path);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777); // the group bits are the list's mask
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"listed.txt"_s});
#else
    QSKIP("access lists and extended attributes are a matter of POSIX systems here");
#endif
}

void TestSaving::saveFollowsASymbolicLinkAndKeepsIt()
{
#ifdef Q_OS_UNIX
    QTemporaryDir folder;
    const QString target = folder.filePath(u"target.txt"_s);
    const QString link = folder.filePath(u"link.txt"_s);
    QVERIFY(writeBytes(target, "old\r\n"));
    QVERIFY(QFile::link(u"target.txt"_s, link));
    const FileResult<FileIdentity> result = FileSaver(state()).save(link, "new\r\n");
    QVERIFY2(result, result ? "" : qPrintable(describe(result.failure())));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("new\r\n"));
    QCOMPARE(result.value(), fileIdentity(link));
#else
    QSKIP("symbolic links are a matter of POSIX systems here");
#endif
}

void TestSaving::secondHardLinkSeesTheNewText()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"one.txt"_s);
    const QString other = folder.filePath(u"two.txt"_s);
    QVERIFY(writeBytes(path, "a longer old text\r\n"));
    QVERIFY(makeHardLink(path, other));
    const FileResult<FileIdentity> result = FileSaver(state()).save(path, "short\r\n");
    QVERIFY2(result, result ? "" : qPrintable(describe(result.failure())));
    QCOMPARE(readBytes(other), QByteArray("short\r\n"));
    QCOMPARE(fileIdentity(path)->inode, fileIdentity(other)->inode);
    QCOMPARE(result.value(), fileIdentity(path));
    QCOMPARE(stateFolderEntries(), QStringList());
}

// A file replaced by a new one keeps what Windows keeps with a file besides its bytes: its
// attributes, and its security descriptor (which Wine does not keep).
void TestSaving::replacementKeepsTheFilesAttributes()
{
#ifdef Q_OS_WIN
    QTemporaryDir folder;
    const QString path = folder.filePath(u"hidden.txt"_s);
    QVERIFY(writeBytes(path, "old text\r\n"));
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    QVERIFY(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const std::optional<FileIdentity> before = fileIdentity(path);
    const FileResult<FileIdentity> result = FileSaver(state()).save(path, "new text\r\n");
    QVERIFY2(result, result ? "" : qPrintable(describe(result.failure())));
    QCOMPARE(readBytes(path), QByteArray("new text\r\n"));
    QVERIFY(fileIdentity(path)->inode != before->inode); // replaced, not written in place
    QCOMPARE(GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD(FILE_ATTRIBUTE_HIDDEN));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{u"hidden.txt"_s});
#else
    QSKIP("file attributes of this kind are a matter of Windows");
#endif
}

void TestSaving::saveRefusesWhatIsNotARegularFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir folder;
    const QString pipe = folder.filePath(u"pipe"_s);
    QVERIFY(::mkfifo(native(pipe).constData(), 0600) == 0);
    const FileResult<FileIdentity> result = FileSaver(state()).save(pipe, "text\r\n");
    QVERIFY(!result);
    QCOMPARE(describe(result.failure()), describe(Failure::NotRegularFileToSave, pipe));
    QVERIFY(S_ISFIFO(statusOf(pipe).st_mode));
#else
    QSKIP("named pipes are a matter of POSIX systems here");
#endif
}

void TestSaving::failedWriteInPlacePutsTheOldBytesBack()
{
    QTemporaryDir folder;
    const QString path = linkedFile(folder, "the old text\r\n");
    FailingSaver saver(state(), 1);
    const FileResult<FileIdentity> result = saver.save(path, QByteArray(100, 'n'));
    QVERIFY(!result);
    QCOMPARE(describe(result.failure()),
             describeFailedWriteInPlace(describe(Failure::WriteError, path), path));
    QCOMPARE(readBytes(path), QByteArray("the old text\r\n"));
    QCOMPARE(result.failure().fileNow, fileIdentity(path)); // as the program itself put it back
    QCOMPARE(stateFolderEntries(), QStringList());
}

void TestSaving::fileWithTheLongestJapaneseNameGetsItsBackup()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QString(85, u'あ')); // 255 bytes, the most a name takes
    QVERIFY(writeBytes(path, "old\r\n"));
    QVERIFY(makeHardLink(path, folder.filePath(u"other"_s)));
    const FileResult<FileIdentity> result = FileSaver(state()).save(path, "new\r\n");
    QVERIFY2(result, result ? "" : qPrintable(describe(result.failure())));
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
}

void TestSaving::failedRestoreKeepsTheBackupAndNamesIt()
{
    QTemporaryDir folder;
    const QString path = linkedFile(folder, "the old text\r\n");
    FailingSaver saver(state(), 2);
    const FileResult<FileIdentity> result = saver.save(path, QByteArray(100, 'n'));
    QVERIFY(!result);
    const QStringList backups = QDir(stateFolderPath()).entryList({u"*.backup"_s}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    const QString backup = QDir(stateFolderPath()).filePath(backups.constFirst());
    QCOMPARE(describe(result.failure()),
             describeFailedWriteInPlace(describe(Failure::WriteError, path), path, backup));
    QCOMPARE(readBytes(backup), QByteArray("the old text\r\n"));
#ifdef Q_OS_UNIX
    QCOMPARE(statusOf(backup).st_mode & 0777, mode_t(0600));
#endif
    QVERIFY(unreportedBackups(state()).isEmpty()); // the failure has told the user already
    QVERIFY(QFileInfo::exists(backup));
}

void TestSaving::killedWriteInPlaceLeavesTheOldBytesInAReportedBackup()
{
#ifdef Q_OS_UNIX
    QTemporaryDir folder;
    const QByteArray old(3000, 'o');
    const QString path = linkedFile(folder, old);
    QVERIFY(killSaveInPlaceHalfway(state(), path, QByteArray(5000, 'n')));
    QVERIFY(readBytes(path) != old); // half-written

    const QList<LeftBackup> left = unreportedBackups(state());
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.constFirst().file, path);
    QCOMPARE(readBytes(left.constFirst().backup), old);
    markReported(left.constFirst());
    QVERIFY(unreportedBackups(state()).isEmpty());
    QCOMPARE(readBytes(left.constFirst().backup), old); // reported once, and kept
#else
    QSKIP("writes in place are a matter of POSIX systems here");
#endif
}

void TestSaving::backupsOfRunningOrUnfinishedSavesAreNotReported()
{
    QVERIFY(QDir().mkpath(stateFolderPath()));
    const QString unfinished = stateFolderPath() + u"/a.txt.1.backup"_s;
    QVERIFY(writeBytes(unfinished, "half of the old by"));
    const QString running = stateFolderPath() + u"/b.txt.2.backup"_s;
    QVERIFY(writeBytes(running, "the old text"));
    QVERIFY(writeBytes(running + u".file"_s, "/somewhere/b.txt"));
    {
        const HeldBackup held(running);
        QVERIFY(held.held());
        QVERIFY(unreportedBackups(state()).isEmpty());
        QVERIFY(!QFileInfo::exists(unfinished)); // the file was never touched: nothing to keep
        QVERIFY(QFileInfo::exists(running));
    }
    const QList<LeftBackup> left = unreportedBackups(state());
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.constFirst().backup, running);
    QCOMPARE(left.constFirst().file, u"/somewhere/b.txt"_s);
}

void TestSaving::identityChangesWhenAnotherProgramWritesTheFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"watched.txt"_s);
    QVERIFY(writeBytes(path, "one\r\n"));
    const FileResult<FileIdentity> saved = FileSaver(state()).save(path, "two\r\n");
    QVERIFY(saved);
    QCOMPARE(saved.value(), fileIdentity(path));

    QVERIFY(writeBytes(path, "three\r\n")); // written over
    const std::optional<FileIdentity> written = fileIdentity(path);
    QVERIFY(written != saved.value());
    // Replaced by a file of the same size, as a program that saves atomically does: the same
    // size, and perhaps the same tick of the clock, but another inode (on Windows, file index).
    const QString replacement = folder.filePath(u"new"_s);
    QVERIFY(writeBytes(replacement, "seven\r\n"));
    std::error_code error;
    std::filesystem::rename(replacement.toStdU16String(), path.toStdU16String(), error);
    QVERIFY(!error);
    QVERIFY(fileIdentity(path) != written);

    QVERIFY(QFile::remove(path));
    QCOMPARE(fileIdentity(path), std::nullopt);
}

// Two copies of the program that start at once, or the recovery copy's writer and a save, may make
// the folder in the same moment: the one that finds it made by the other uses it too.
void TestSaving::nameThatHasBecomeALinkIsAskedAboutBeforeSaving_data()
{
    QTest::addColumn<bool>("targetThere");
    QTest::newRow("a link to the very file, moved away: only the link tells") << true;
    QTest::newRow("a link to a file that is not there yet") << false;
}

// Another program that puts a link where the file was has changed what the name stands for. Once
// the user says so, the save goes through the link, which the system's own open follows.
void TestSaving::nameThatHasBecomeALinkIsAskedAboutBeforeSaving()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, targetThere);
    AppFixture app;
    app.start();
    const QString path = app.path(u"watched.txt"_s);
    const QString target = app.path(u"elsewhere.txt"_s);
    QVERIFY(writeBytes(path, "mine\r\n"));
    app.openThroughMenu(path);
    const qsizetype opened = app.platform.shown.size();
    if (targetThere)
        QVERIFY(QFile::rename(path, target)); // the same inode, size and time
    else
        QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(target, path));
    QTest::keyClicks(&app.box(), u"x"_s);

    app.platform.answerMessage(MsgAnswer::No);
    app.form.menFileUwagaki->trigger();
    QCOMPARE(app.platform.shown.size(), opened + 1);
    QCOMPARE(app.platform.shown.constLast().prompt, changedElsewherePrompt(path));
    QCOMPARE(readBytes(target), targetThere ? QByteArray("mine\r\n") : QByteArray("<missing>"));
    QVERIFY(app.form.ChgFlg());

    app.platform.answerMessage(MsgAnswer::Yes);
    app.form.menFileUwagaki->trigger();
    QCOMPARE(readBytes(target), QByteArray("xmine\r\n"));
    QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(!app.form.ChgFlg());
    QTest::keyClicks(&app.box(), u"y"_s);
    app.form.menFileUwagaki->trigger(); // the program's own save through the link asks nothing
    QCOMPARE(app.platform.shown.size(), opened + 2);
    QCOMPARE(readBytes(target), QByteArray("xymine\r\n"));
#else
    QSKIP("symbolic links are a matter of POSIX systems here");
#endif
}

void TestSaving::saveLeavesALinkThatAnotherUserPlantedInASharedFolderToTheSystem_data()
{
    QTest::addColumn<bool>("targetThere");
    QTest::newRow("a link to a file that is not there yet: not made") << false;
    QTest::newRow("a link to a file of root's: not written") << true;
}

// Root edits another user's file in a folder open to all, as /tmp is, and that user puts a link
// in its place that points into a folder only root may enter. The system refuses to follow such a
// link for anyone but its owner, provided the program lets the system's own open follow it.
void TestSaving::saveLeavesALinkThatAnotherUserPlantedInASharedFolderToTheSystem()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, targetThere);
    if (::geteuid() != 0)
        QSKIP("needs root to plant a link that belongs to another user");
    if (readBytes(u"/proc/sys/fs/protected_symlinks"_s).trimmed() != "1")
        QSKIP("the system follows any user's link in a shared folder here "
              "(fs.protected_symlinks is not 1)");
    const OrdinaryUser planter;
    QTemporaryDir top;
    QVERIFY(::chmod(native(top.path()).constData(), 0755) == 0);
    const QString shared = top.filePath(u"shared"_s);
    const QString closed = top.filePath(u"closed"_s);
    QVERIFY(QDir().mkdir(shared) && QDir().mkdir(closed));
    QVERIFY(::chmod(native(shared).constData(), 01777) == 0);
    QVERIFY(::chmod(native(closed).constData(), 0700) == 0);
    const QString path = shared + u"/theirs.txt"_s;
    const QString target = closed + u"/planted.txt"_s;
    QVERIFY(writeBytes(path, "their text\r\n"));
    QVERIFY(::chown(native(path).constData(), planter.uid, planter.gid) == 0);
    if (targetThere)
        QVERIFY(writeBytes(target, "root's own\n"));

    AppFixture app;
    app.start();
    app.openThroughMenu(path);
    const qsizetype opened = app.platform.shown.size();
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(target, path));
    QVERIFY(::lchown(native(path).constData(), planter.uid, planter.gid) == 0);
    QTest::keyClicks(&app.box(), u"x"_s);
    app.platform.answerMessage(MsgAnswer::Yes);
    app.platform.answerMessage(MsgAnswer::Ok); // the failure
    app.form.menFileUwagaki->trigger();

    QCOMPARE(app.platform.shown.size(), opened + 2);
    QCOMPARE(app.platform.shown.at(opened).prompt, changedElsewherePrompt(path));
    QCOMPARE(app.platform.shown.constLast().prompt, describe(Failure::AccessDenied, path));
    QCOMPARE(readBytes(target), targetThere ? QByteArray("root's own\n") : QByteArray("<missing>"));
    QVERIFY(app.form.ChgFlg());
#else
    QSKIP("symbolic links are a matter of POSIX systems here");
#endif
}

void TestSaving::writeStoppedAtAnyByteKeepsTheOldFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<int>("at"); // the size limit in bytes, or the pages left free on the disk
    QTest::addColumn<Failure>("cause");
    QTest::addColumn<FileFailure::OldContents>("oldContents");
    using Old = FileFailure::OldContents;
    const Failure limit = Failure::FileSizeLimit;
    const Failure full = Failure::DiskFull;
    // clang-format off
    QTest::newRow("save by rename, limit at the first byte")   << Writer::SaveByRename   << Stop::SizeLimit << 0    << limit << Old::Untouched;
    QTest::newRow("save by rename, limit after a byte")        << Writer::SaveByRename   << Stop::SizeLimit << 1    << limit << Old::Untouched;
    QTest::newRow("save by rename, limit one byte short")      << Writer::SaveByRename   << Stop::SizeLimit << 4999 << limit << Old::Untouched;
    QTest::newRow("save by rename, no room on the disk")       << Writer::SaveByRename   << Stop::FullDisk  << 0    << full  << Old::Untouched;
    QTest::newRow("save by rename, room for one page")         << Writer::SaveByRename   << Stop::FullDisk  << 1    << full  << Old::Untouched;
    QTest::newRow("save in place, limit in its backup")        << Writer::SaveInPlace    << Stop::SizeLimit << 1000 << Failure::NoBackup << Old::Untouched;
    QTest::newRow("save in place, limit half-way: put back")   << Writer::SaveInPlace    << Stop::SizeLimit << 4000 << limit << Old::PutBack;
    QTest::newRow("save in place, disk full half-way: put back") << Writer::SaveInPlace  << Stop::FullDisk  << 0    << full  << Old::PutBack;
    QTest::newRow("recovery copy, limit at the first byte")    << Writer::RecoveryCopy   << Stop::SizeLimit << 0    << limit << Old::Untouched;
    QTest::newRow("recovery copy, limit one byte short")       << Writer::RecoveryCopy   << Stop::SizeLimit << 4999 << limit << Old::Untouched;
    QTest::newRow("recovery copy, no room on the disk")        << Writer::RecoveryCopy   << Stop::FullDisk  << 0    << full  << Old::Untouched;
    QTest::newRow("recovery copy, room for one page")          << Writer::RecoveryCopy   << Stop::FullDisk  << 1    << full  << Old::Untouched;
    QTest::newRow("settings record, limit after ten bytes")    << Writer::SettingsRecord << Stop::SizeLimit << 10   << limit << Old::Untouched;
    QTest::newRow("settings record, limit one byte short")     << Writer::SettingsRecord << Stop::SizeLimit << 37   << limit << Old::Untouched;
    QTest::newRow("settings record, no room for a new one")    << Writer::SettingsRecord << Stop::FullDisk  << 0    << full  << Old::Untouched;
    // clang-format on
}

// A write that a size limit or a full disk stops at any byte leaves the whole old file, says that
// it failed and why, and leaves nothing else behind. The full disk is a tmpfs of 16 pages; the
// state folder is elsewhere.
void TestSaving::writeStoppedAtAnyByteKeepsTheOldFile()
{
#ifdef Q_OS_UNIX
    QFETCH(Writer, writer);
    QFETCH(Stop, stop);
    QFETCH(int, at);
    QFETCH(Failure, cause);
    QFETCH(FileFailure::OldContents, oldContents);
    QTemporaryDir folder;
    SmallFileSystem disk;
    QString where = folder.path();
    if (stop == Stop::FullDisk) {
        if (!disk.mount(16))
            QSKIP("mounting a tmpfs is refused here (it needs root)");
        where = disk.path();
    }
    WrittenFile file;
    QVERIFY(!layDown(writer, where, file).isEmpty());
    if (stop == Stop::FullDisk)
        QVERIFY(disk.leaveFree(at));
    const QStringList before = QDir(where).entryList(QDir::Files | QDir::Hidden);
    const EditBox box(EditBox::Wrap::None);
    const ChildWrite written = writeUnderSizeLimit(
        [&] { return writeWith(writer, file, QByteArray(5000, 'n'), state(), box); },
        stop == Stop::SizeLimit ? rlim_t(at) : RLIM_INFINITY);
    QVERIFY(written.finished);
    QVERIFY(!written.ok);
    QCOMPARE(written.cause, cause);
    QCOMPARE(written.oldContents, oldContents);
    QCOMPARE(readBytes(file.path), file.old);
    QCOMPARE(QDir(where).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(stateFolderEntries(), QStringList());
#else
    QSKIP("size limits and file systems of a given size are a matter of POSIX systems here");
#endif
}

void TestSaving::stateFolderMadeAtTheSameMomentElsewhereIsUsed()
{
    std::atomic<int> failures = 0;
    for (int i = 0; i < 300; ++i) {
        const StateFolder fresh(m_stateHome->filePath(u"home %1/ktpon5"_s.arg(i)));
        std::atomic<int> started = 0;
        const auto ensure = [&] {
            ++started;
            while (started.load() < 2) // both at once
                std::this_thread::yield();
            if (fresh.ensure().isEmpty())
                ++failures;
        };
        std::thread other(ensure);
        ensure();
        other.join();
    }
    QCOMPARE(failures.load(), 0);
}

void TestSaving::stateFolderIsUsedOnlyWhenItIsTheUsersOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("used");
    // clang-format off
    QTest::newRow("the user's own of mode 777: made 700 and used")      << u"own 777"_s        << true;
    QTest::newRow("the user's own link to the user's own: followed")    << u"own link"_s       << true;
    QTest::newRow("another user's: not used")                           << u"another's"_s      << false;
    QTest::newRow("another user's link to the user's own: not followed") << u"another's link"_s << false;
    // clang-format on
}

// The state folder holds what the user typed and the backups that a start-up names: the program
// uses it only when nobody but the user can put a file there or read one.
void TestSaving::stateFolderIsUsedOnlyWhenItIsTheUsersOwn()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);
    QFETCH(bool, used);
    const bool another = kind.startsWith(u"another's");
    if (another && ::geteuid() != 0)
        QSKIP("needs root to give a folder or a link to another user");
    const OrdinaryUser other;
    const QString own = m_stateHome->filePath(u"own"_s);
    QVERIFY(QDir().mkdir(own));
    QVERIFY(::chmod(native(own).constData(), 0777) == 0);
    QString folder = own;
    if (kind.endsWith(u"link")) {
        folder = stateFolderPath();
        QVERIFY(QFile::link(own, folder));
        if (another)
            QVERIFY(::lchown(native(folder).constData(), other.uid, other.gid) == 0);
    } else if (another) {
        QVERIFY(::chown(native(own).constData(), other.uid, other.gid) == 0);
    }

    QCOMPARE(StateFolder(folder).ensure(), used ? folder : QString());
    QCOMPARE(statusOf(own).st_mode & 0777, mode_t(used ? 0700 : 0777));
#else
    QSKIP("owners and links are a matter of POSIX systems here");
#endif
}

// A state folder in another user's home, as a sudo that keeps the user's environment gives root:
// the program says so once at start, names none of the backups that user could have put there,
// and keeps no backup of its own in it, so a save that needs one is refused.
void TestSaving::stateFolderOfAnotherUserIsNamedAtStartAndKeepsNothing()
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        QSKIP("needs root to give the state folder to another user");
    const OrdinaryUser other;
    QTemporaryDir programFolder;
    const QString folder = programFolder.filePath(u"state/ktpon5"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chown(native(folder).constData(), other.uid, other.gid) == 0);
    const QString planted = folder + u"/notes.txt.1.backup"_s;
    QVERIFY(writeBytes(planted, "whatever they wrote"));
    QVERIFY(writeBytes(planted + u".file"_s, "/etc/passwd"));
    const QStringList theirs = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    AppFixture app(programFolder.path());
    app.platform.answerMessage(MsgAnswer::Ok);
    app.start();
    QCOMPARE(app.onlyMessage(), describe(Failure::StateFolderNotOwn, folder));

    const QString path = linkedFile(programFolder, "old\r\n"); // written in place after a backup
    app.openThroughMenu(path);
    QTest::keyClicks(&app.box(), u"x"_s);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menFileUwagaki->trigger();
    QCOMPARE(app.platform.shown.constLast().prompt, describe(Failure::NoBackup, path));
    QCOMPARE(readBytes(path), QByteArray("old\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), theirs);
#else
    QSKIP("owners of folders are a matter of POSIX systems here");
#endif
}

void TestSaving::settingsFileThatIsAnotherUsersLinkIsNeitherReadNorWritten_data()
{
    QTest::addColumn<bool>("inConfiguration"); // otherwise beside the program
    QTest::addColumn<bool>("targetThere");
    QTest::addColumn<bool>("linkOfRoot");
    // clang-format off
    QTest::newRow("another user's copy of the program, a link to no file: none made")  << false << false << false;
    QTest::newRow("another user's configuration, a link to root's file: kept as it is") << true  << true  << false;
    QTest::newRow("root's own link beside the program: followed")                      << false << true  << true;
    // clang-format on
}

// Root runs the program with another user's settings folder: the configuration folder of that
// user's environment, or the folder of that user's own copy of the program. That user has put a
// link in place of ktpon.ini that leads into a folder only root may enter.
void TestSaving::settingsFileThatIsAnotherUsersLinkIsNeitherReadNorWritten()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, inConfiguration);
    QFETCH(bool, targetThere);
    QFETCH(bool, linkOfRoot);
    if (::geteuid() != 0)
        QSKIP("needs root to give folders and links to another user");
    const OrdinaryUser other;
    const EnvironmentKept kept({"XDG_CONFIG_HOME"});
    QTemporaryDir top;
    QVERIFY(::chmod(native(top.path()).constData(), 0755) == 0);
    const QString closed = top.filePath(u"closed"_s);
    QVERIFY(QDir().mkdir(closed));
    QVERIFY(::chmod(native(closed).constData(), 0700) == 0);
    const QString target = closed + u"/target"_s;
    QByteArray record(SettingRec::Size, '\0');
    record.replace(0, 20, QByteArray("Root's font").leftJustified(20, ' '));
    record.replace(20, 2, QByteArray("\x1E\x00", 2)); // 30 points
    if (targetThere)
        QVERIFY(writeBytes(target, record));
    const QString home = top.filePath(u"home"_s);
    QVERIFY(QDir().mkpath(home + u"/ktpon5"_s));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
    QVERIFY(writeBytes(top.filePath(u"file"_s), {}));
    const QString programFolder = inConfiguration ? top.filePath(u"file/installed"_s) : home;
    const QString settings = (inConfiguration ? home + u"/ktpon5"_s : home) + u"/ktpon.ini"_s;
    QVERIFY(QFile::link(target, settings));
    if (!linkOfRoot) {
        for (const QString &owned : {home, home + u"/ktpon5"_s})
            QVERIFY(::chown(native(owned).constData(), other.uid, other.gid) == 0);
        QVERIFY(::lchown(native(settings).constData(), other.uid, other.gid) == 0);
    }

    {
        AppFixture app(programFolder);
        app.start();
        QCOMPARE(app.box().FontSize(), linkOfRoot ? 30.0 : 9.0);
        app.box().setFontSize(12);
        app.form.menFileClose->trigger();
        QVERIFY(app.platform.ended);
    }
    QVERIFY(QFileInfo(settings).isSymLink());
    if (linkOfRoot)
        QCOMPARE(readBytes(target).mid(20, 2), QByteArray("\x0C\x00", 2));
    else
        QCOMPARE(readBytes(target), targetThere ? record : QByteArray("<missing>"));
#else
    QSKIP("owners of links are a matter of POSIX systems here");
#endif
}

void TestSaving::stateFolderWithoutHomeIsInTheHomeOfThePasswordDatabase_data()
{
    QTest::addColumn<bool>("unset");
    QTest::newRow("HOME unset") << true;
    QTest::newRow("HOME empty") << false;
}

// A program started by a service or with a cleaned environment may have no HOME; its folder is
// then still the user's own, not /.local/state at the root of the file system.
void TestSaving::stateFolderWithoutHomeIsInTheHomeOfThePasswordDatabase()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, unset);
    const EnvironmentKept kept({"HOME", "XDG_STATE_HOME"});
    qunsetenv("XDG_STATE_HOME");
    if (unset)
        qunsetenv("HOME");
    else
        qputenv("HOME", QByteArray());
    const passwd *entry = ::getpwuid(::getuid());
    QVERIFY(entry && entry->pw_dir);
    QCOMPARE(StateFolder::ofUser().path(),
             QDir::cleanPath(QFile::decodeName(entry->pw_dir) + u"/.local/state/ktpon5"_s));
#else
    QSKIP("the password database is a matter of POSIX systems");
#endif
}

QTEST_MAIN(TestSaving)
#include "test_saving.moc"
