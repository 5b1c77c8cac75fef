#include "core/recoverycopy.h"

#include "core/filesaver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#    include <cerrno>
#    include <fcntl.h>
#    include <sys/file.h>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Version 2 writes the file's name and the texts of kept lines as UTF-16LE in base64, so that
// every unit comes back, a lone surrogate or a leading U+FEFF too; version 1 wrote them as
// percent-encoded UTF-8, which a copy that an older program left still holds.
constexpr QByteArrayView kFormat = "ktpon5-recovery 2 ";
constexpr QByteArrayView kFormatOne = "ktpon5-recovery 1 ";
constexpr qint64 kLargestCopy = qint64(1) << 30; // a larger file cannot be a copy of ours

const QRegularExpression &copyName()
{
    static const QRegularExpression name(u"^recovery-(\\d+)-(\\d+)\\.copy$"_s);
    return name;
}

// The lock file beside a copy that the program keeping it holds.
const QRegularExpression &lockName()
{
    static const QRegularExpression name(u"^recovery-\\d+-\\d+\\.lock$"_s);
    return name;
}

QString lockPathOf(const QString &copyPath)
{
    return copyPath.chopped(QStringView(u".copy").size()) + u".lock"_s;
}

QString copyPathOfLock(const QString &lockPath)
{
    return lockPath.chopped(QStringView(u".lock").size()) + u".copy"_s;
}

// Whether a program holds the lock at path: the lock is taken for a moment to see.
bool lockIsHeld(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// Whether the program that keeps the copy at path runs. Its lock tells, even where its process
// cannot be seen (another PID namespace, another machine that shares the home folder); a copy
// without a lock file is an older program's, known by its process alone.
bool ownerRuns(const QString &copyPath, const ProcessIdentity &owner)
{
    const QString lock = lockPathOf(copyPath);
    if (QFileInfo::exists(lock))
        return lockIsHeld(lock);
    return owner.isRunning();
}

// A temporary file that the writing of a copy leaves when it is cut short: the copy's name and a
// suffix of the atomic write.
const QRegularExpression &temporaryName()
{
    static const QRegularExpression name(u"^(recovery-\\d+-\\d+\\.copy)\\.\\w+$"_s);
    return name;
}

ProcessIdentity ownerOf(const QRegularExpressionMatch &name)
{
    return {name.captured(1).toLongLong(), name.captured(2).toLongLong()};
}

// Beside a damaged copy, so that it is named only once.
constexpr QStringView kMarkerSuffix = u".damaged";

QString markerPath(const QString &copyPath)
{
    return copyPath + kMarkerSuffix.toString();
}

// A marker, a lock or a temporary file: what the copies leave beside them.
bool isLeftover(const QString &name)
{
    return name.endsWith(kMarkerSuffix) || lockName().match(name).hasMatch()
           || temporaryName().match(name).hasMatch();
}

// A marker is needed while its copy is there, a lock while it is held or its copy is there, a
// temporary file while its writer runs.
bool leftoverIsNeeded(const QString &path, const QString &name)
{
    if (name.endsWith(kMarkerSuffix))
        return QFile::exists(path.chopped(kMarkerSuffix.size()));
    if (lockName().match(name).hasMatch())
        return QFile::exists(copyPathOfLock(path)) || lockIsHeld(path);
    const QString copy = temporaryName().match(name).captured(1);
    return ownerRuns(QFileInfo(path).dir().filePath(copy), ownerOf(copyName().match(copy)));
}

QByteArray utf16le(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

QString fromUtf16le(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.data(), text.size(), text.data());
    return text;
}

QByteArray sha256Hex(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The "key value" lines of the head, in the order they are written.
struct Head
{
    std::optional<qint64> pid;
    std::optional<qint64> started;
    std::optional<QDateTime> kept;
    std::optional<QString> file;
    std::optional<FileForm> form;
    QHash<QString, QList<QByteArray>> lineBytes;
    std::optional<std::optional<FileIdentity>> fileIdentity;
};

// Size, modification time, device, inode and, since version 2, 1 where the name is a symbolic
// link, else 0.
QByteArray fileIdentityText(const std::optional<FileIdentity> &identity)
{
    if (!identity)
        return "-";
    return QByteArray::number(identity->size) + ' ' + QByteArray::number(identity->modified) + ' '
           + QByteArray::number(identity->device) + ' ' + QByteArray::number(identity->inode) + ' '
           + (identity->symbolicLink ? '1' : '0');
}

// The file identity of a fileid line: none for "-", nothing at all when it cannot be read.
std::optional<std::optional<FileIdentity>> fileIdentityOf(const QByteArray &text, int version)
{
    if (text == "-")
        return std::optional<FileIdentity>();
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() != (version == 1 ? 4 : 5))
        return std::nullopt;
    bool ok[4] = {};
    const FileIdentity identity{parts[0].toLongLong(&ok[0]),
                                parts[1].toLongLong(&ok[1]),
                                parts[2].toULongLong(&ok[2]),
                                parts[3].toULongLong(&ok[3]),
                                version > 1 && parts[4] == "1"};
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || (version > 1 && parts[4] != "0" && parts[4] != "1"))
        return std::nullopt;
    return std::optional<FileIdentity>(identity);
}

QByteArray stringText(const QString &text)
{
    return utf16le(text).toBase64();
}

// The string of a value, as the copy's version wrote it; nothing when it is not one.
std::optional<QString> stringOf(const QByteArray &value, int version)
{
    if (version == 1)
        return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    const auto decoded = QByteArray::fromBase64Encoding(value,
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() % 2)
        return std::nullopt;
    return fromUtf16le(decoded.decoded);
}

QByteArray lineBytesText(const QString &text, const QList<QByteArray> &lines)
{
    QByteArray value = stringText(text);
    for (const QByteArray &bytes : lines)
        value += ' ' + bytes.toBase64();
    return value;
}

bool readLineBytes(const QByteArray &value,
                   int version,
                   QHash<QString, QList<QByteArray>> &lineBytes)
{
    const QList<QByteArray> parts = value.split(' ');
    QList<QByteArray> lines;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        auto decoded = QByteArray::fromBase64Encoding(parts.at(i),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        lines << *decoded;
    }
    const std::optional<QString> text = stringOf(parts.at(0), version);
    if (lines.isEmpty() || !text)
        return false;
    lineBytes.insert(*text, lines);
    return true;
}

bool readHeadLine(QByteArrayView line, int version, Head &head)
{
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return false;
    const QByteArrayView key = line.first(blank);
    const QByteArray value = line.sliced(blank + 1).toByteArray();
    bool ok = true;
    if (key == "pid")
        head.pid = value.toLongLong(&ok);
    else if (key == "started")
        head.started = value.toLongLong(&ok);
    else if (key == "kept")
        ok = (head.kept = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs))
                 ->isValid();
    else if (key == "file")
        ok = (head.file = stringOf(value, version)).has_value();
    else if (key == "form")
        ok = (head.form = fileFormFromName(QString::fromLatin1(value))).has_value();
    else if (key == "linebytes")
        ok = readLineBytes(value, version, head.lineBytes);
    else if (key == "fileid")
        ok = (head.fileIdentity = fileIdentityOf(value, version)).has_value();
    return ok; // a key of a later version is passed over
}

} // namespace

QByteArray encodeRecoveryCopy(const RecoveryCopy &copy)
{
    QByteArray body;
    body += "pid " + QByteArray::number(copy.writer.pid) + '\n';
    body += "started " + QByteArray::number(copy.writer.started) + '\n';
    body += "kept " + copy.kept.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '\n';
    body += "file " + stringText(copy.nowFile) + '\n';
    body += "fileid " + fileIdentityText(copy.fileIdentity) + '\n';
    body += "form " + fileFormName(copy.form.form).toLatin1() + '\n';
    for (auto line = copy.form.lineBytes.cbegin(); line != copy.form.lineBytes.cend(); ++line)
        body += "linebytes " + lineBytesText(line.key(), line.value()) + '\n';
    body += '\n';
    body += utf16le(copy.text);
    return kFormat.toByteArray() + sha256Hex(body) + '\n' + body;
}

std::optional<RecoveryCopy> decodeRecoveryCopy(QByteArrayView bytes)
{
    const int version = bytes.startsWith(kFormat) ? 2 : bytes.startsWith(kFormatOne) ? 1 : 0;
    const qsizetype firstEnd = bytes.indexOf('\n');
    if (version == 0 || firstEnd < 0)
        return std::nullopt;
    const QByteArrayView body = bytes.sliced(firstEnd + 1);
    if (bytes.sliced(kFormat.size(), firstEnd - kFormat.size()) != sha256Hex(body))
        return std::nullopt;

    Head head;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = body.indexOf('\n', at);
        if (end < 0)
            return std::nullopt;
        const QByteArrayView line = body.sliced(at, end - at);
        at = end + 1;
        if (line.isEmpty())
            break;
        if (!readHeadLine(line, version, head))
            return std::nullopt;
    }
    const QByteArrayView text = body.sliced(at);
    if (!head.pid || !head.started || !head.kept || !head.file || !head.form || !head.fileIdentity
        || text.size() % 2)
        return std::nullopt;
    return RecoveryCopy{fromUtf16le(text),
                        *head.file,
                        *head.fileIdentity,
                        DocumentForm{*head.form, head.lineBytes},
                        {*head.pid, *head.started},
                        head.kept->toUTC()};
}

QString recoveryCopyPath(const QString &folder, const ProcessIdentity &owner)
{
    return u"%1/recovery-%2-%3.copy"_s.arg(folder).arg(owner.pid).arg(owner.started);
}

FileResult<FileIdentity> writeRecoveryCopy(const QString &path, const RecoveryCopy &copy)
{
    return writeOwnerOnlyFile(path, encodeRecoveryCopy(copy));
}

namespace {

// Whether anything holds the name: a file, a folder, or a link, whether it leads anywhere or not.
bool nameIsTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

std::optional<RecoveryCopy> readCopy(const QString &path)
{
    if (QFileInfo(path).size() > kLargestCopy)
        return std::nullopt;
    const FileResult<QByteArray> read = readRegularFile(path);
    return read ? decodeRecoveryCopy(read.value()) : std::nullopt;
}

} // namespace

LeftCopies findLeftCopies(const QString &folder)
{
    LeftCopies left;
    if (folder.isEmpty()) // no folder of the user's own: nothing of theirs is left
        return left;
    const QDir dir(folder);
    const QStringList names = dir.entryList({u"recovery-*"_s},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (isLeftover(name)) {
            if (!leftoverIsNeeded(path, name))
                QFile::remove(path);
            continue;
        }
        // Another user's link under a copy's name is none of this program's copies.
        const QRegularExpressionMatch copy = copyName().match(name);
        if (!copy.hasMatch() || !mayFollow(path) || ownerRuns(path, ownerOf(copy))
            || nameIsTaken(markerPath(path)))
            continue;
        if (const std::optional<RecoveryCopy> found = readCopy(path)) {
            left.copies << LeftCopy{path, *found};
        } else {
            // Made new, never through whatever stands under its name.
            QFile marker(markerPath(path));
            marker.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            left.damaged << path;
        }
    }
    std::stable_sort(left.copies.begin(),
                     left.copies.end(),
                     [](const LeftCopy &a, const LeftCopy &b) { return a.copy.kept > b.copy.kept; });
    return left;
}

Claim claimLeftCopy(const QString &path, const QString &newPath)
{
    // QFile::rename copies when it cannot rename, and a copy is not one step.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(path.toStdU16String()),
                            std::filesystem::path(newPath.toStdU16String()),
                            error);
    if (!error)
        return Claim::Claimed;
    return QFileInfo::exists(path) ? Claim::Stuck : Claim::Gone;
}

RecoveryCopyLock::~RecoveryCopyLock()
{
    release();
}

bool RecoveryCopyLock::take(const QString &copyPath)
{
    if (m_fd >= 0)
        return true;
#ifdef Q_OS_UNIX
    const QString path = lockPathOf(copyPath);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                          0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
#else
    Q_UNUSED(copyPath);
    return false;
#endif
}

void RecoveryCopyLock::release()
{
#ifdef Q_OS_UNIX
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
#endif
}
