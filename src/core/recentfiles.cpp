#include "core/recentfiles.h"

#include "core/fileio.h"
#include "core/filesaver.h"
#include "core/settingrec.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMimeDatabase>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView kFormatLine = "ktpon5 recent files 1";
constexpr QStringView kListName = u"ktpon-recent.txt";
// Another copy holds the lock only while it reads and writes a small file. One that has not let
// go by then is stuck: the list is written all the same, at worst without that copy's last entry.
constexpr int kLockWaitMilliseconds = 2000;

QString absolutePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool samePath(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

void removePath(QStringList &files, const QString &path)
{
    files.removeIf([&path](const QString &listed) { return samePath(listed, path); });
}

QStringList parsedList(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.isEmpty() || lines.constFirst() != kFormatLine)
        return {};
    QStringList files;
    for (qsizetype i = 1; i < lines.size() && files.size() < RecentFiles::Capacity; ++i) {
        const QString path = QString::fromUtf8(lines[i]);
        if (QDir::isAbsolutePath(path) && !files.contains(path))
            files << path;
    }
    return files;
}

QByteArray listBytes(const QStringList &files)
{
    QByteArray bytes = kFormatLine.toByteArray() + '\n';
    for (const QString &path : files)
        bytes += path.toUtf8() + '\n';
    return bytes;
}

// What a rewrite makes of a file's bytes ("" when there is no file yet), or nullopt to leave it.
using Rewrite = std::function<std::optional<QByteArray>(const QByteArray &old)>;

// Rewrites the file whole, under its lock, with what rewrite makes of it. A file that is there
// but is not a regular one (a link to /dev/null that keeps a list from being kept, a pipe), that
// cannot be read, or that is another user's link is left alone.
void rewriteLocked(const QString &path, const Rewrite &rewrite)
{
    const QFileInfo info(path);
    if ((info.exists() && !info.isFile()) || !mayFollow(path))
        return;
    QDir().mkpath(info.path());
    QLockFile lock(path + u".lock"_s);
    lock.tryLock(kLockWaitMilliseconds);
    QByteArray old;
    if (QFileInfo::exists(path)) {
        FileResult<QByteArray> read = readRegularFile(path);
        if (!read)
            return;
        old = std::move(read.value());
    }
    if (const std::optional<QByteArray> bytes = rewrite(old))
        writeOwnerOnlyFile(path, *bytes);
}

// The desktop's list: the names are written as read, prefixes included, so the namespaces are
// not processed.
constexpr QStringView kApplicationName = u"ktpon5";
constexpr QStringView kApplicationExec = u"'ktpon5' %u";
constexpr QByteArrayView kEmptyXbel
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xbel version=\"1.0\"\n"
      "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
      "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "</xbel>\n";

// The file's bookmark as this program writes it.
struct Bookmark
{
    QString href;     // the file's URL
    QString mimeType; // what the file holds
    QString stamp;    // when it was opened or saved, ISO 8601 in UTC
};

void writeElement(QXmlStreamWriter &xml, const QXmlStreamReader &in, const QStringList &dropped)
{
    xml.writeStartElement(in.qualifiedName().toString());
    for (const QXmlStreamAttribute &attribute : in.attributes()) {
        const QString name = attribute.qualifiedName().toString();
        if (!dropped.contains(name))
            xml.writeAttribute(name, attribute.value().toString());
    }
}

void writeApplication(QXmlStreamWriter &xml, const QString &stamp, int count)
{
    xml.writeEmptyElement(u"bookmark:application"_s);
    xml.writeAttribute(u"name"_s, kApplicationName.toString());
    xml.writeAttribute(u"exec"_s, kApplicationExec.toString());
    xml.writeAttribute(u"modified"_s, stamp);
    xml.writeAttribute(u"count"_s, QString::number(count));
}

void writeInfo(QXmlStreamWriter &xml, const Bookmark &bookmark)
{
    xml.writeStartElement(u"info"_s);
    xml.writeStartElement(u"metadata"_s);
    xml.writeAttribute(u"owner"_s, u"http://freedesktop.org"_s);
    xml.writeEmptyElement(u"mime:mime-type"_s);
    xml.writeAttribute(u"type"_s, bookmark.mimeType);
    xml.writeStartElement(u"bookmark:applications"_s);
    writeApplication(xml, bookmark.stamp, 1);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

void writeBookmark(QXmlStreamWriter &xml, const Bookmark &bookmark)
{
    xml.writeCharacters(u"  "_s);
    xml.writeStartElement(u"bookmark"_s);
    xml.writeAttribute(u"href"_s, bookmark.href);
    for (const QString &time : {u"added"_s, u"modified"_s, u"visited"_s})
        xml.writeAttribute(time, bookmark.stamp);
    writeInfo(xml, bookmark);
    xml.writeEndElement();
    xml.writeCharacters(u"\n"_s);
}

// Copies the list token by token, the file's bookmark added at the end of the list or brought
// up to date where it stands.
class BookmarkUpdate
{
public:
    BookmarkUpdate(const Bookmark &bookmark, QByteArray &bytes)
        : m_bookmark(bookmark)
        , m_xml(&bytes)
    {}

    // False when the list is not XBEL.
    bool startElement(const QXmlStreamReader &in);
    void endElement(const QXmlStreamReader &in);
    void copy(const QXmlStreamReader &in) { m_xml.writeCurrentToken(in); }

private:
    void updateApplication(const QXmlStreamReader &in);

    const Bookmark &m_bookmark;
    QXmlStreamWriter m_xml;
    int m_depth = 0;
    bool m_found = false;        // the file has a bookmark already
    bool m_inFound = false;      // within it
    bool m_applications = false; // it has a list of applications
    bool m_ours = false;         // that names this program
};

bool BookmarkUpdate::startElement(const QXmlStreamReader &in)
{
    ++m_depth;
    const QStringView name = in.qualifiedName();
    if (m_depth == 1 && name != u"xbel")
        return false;
    if (m_depth == 2 && name == u"bookmark" && in.attributes().value(u"href"_s) == m_bookmark.href) {
        m_found = m_inFound = true;
        writeElement(m_xml, in, {u"modified"_s, u"visited"_s});
        m_xml.writeAttribute(u"modified"_s, m_bookmark.stamp);
        m_xml.writeAttribute(u"visited"_s, m_bookmark.stamp);
    } else if (m_inFound && name == u"bookmark:application"
               && in.attributes().value(u"name"_s) == kApplicationName) {
        updateApplication(in);
    } else {
        m_applications = m_applications || (m_inFound && name == u"bookmark:applications");
        writeElement(m_xml, in, {});
    }
    return true;
}

void BookmarkUpdate::updateApplication(const QXmlStreamReader &in)
{
    m_ours = true;
    const int count = in.attributes().value(u"count"_s).toInt();
    writeElement(m_xml, in, {u"exec"_s, u"modified"_s, u"timestamp"_s, u"count"_s});
    m_xml.writeAttribute(u"exec"_s, kApplicationExec.toString());
    m_xml.writeAttribute(u"modified"_s, m_bookmark.stamp);
    m_xml.writeAttribute(u"count"_s, QString::number(count + 1));
}

void BookmarkUpdate::endElement(const QXmlStreamReader &in)
{
    if (m_inFound && in.qualifiedName() == u"bookmark:applications" && !m_ours)
        writeApplication(m_xml, m_bookmark.stamp, 1);
    if (m_inFound && m_depth == 2) {
        if (!m_applications)
            writeInfo(m_xml, m_bookmark);
        m_inFound = false;
    }
    if (m_depth == 1 && !m_found)
        writeBookmark(m_xml, m_bookmark);
    m_xml.writeEndElement();
    --m_depth;
}

// The list with the bookmark added or brought up to date; nullopt when the list is not
// well-formed XBEL.
std::optional<QByteArray> withBookmark(const QByteArray &old, const Bookmark &bookmark)
{
    const QByteArray list = old.isEmpty() ? kEmptyXbel.toByteArray() : old;
    QXmlStreamReader in(list);
    in.setNamespaceProcessing(false);
    QByteArray bytes;
    BookmarkUpdate update(bookmark, bytes);
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!update.startElement(in))
                return std::nullopt;
            break;
        case QXmlStreamReader::EndElement:
            update.endElement(in);
            break;
        case QXmlStreamReader::Invalid:
            return std::nullopt;
        default:
            update.copy(in);
        }
    }
    return bytes;
}

} // namespace

RecentFiles::RecentFiles(QString listPath)
    : m_path(std::move(listPath))
{}

RecentFiles RecentFiles::ofProgramFolder(const QString &programFolder)
{
    return RecentFiles(QFileInfo(settingRecPath(programFolder)).path() + u'/'
                       + kListName.toString());
}

QStringList RecentFiles::files() const
{
    if (!QFileInfo(m_path).isFile() || !mayFollow(m_path))
        return {};
    const FileResult<QByteArray> read = readRegularFile(m_path);
    return read ? parsedList(read.value()) : QStringList();
}

void RecentFiles::add(const QString &path)
{
    if (path.contains(u'\n') || path.contains(u'\r'))
        return;
    const QString absolute = absolutePath(path);
    update([&absolute](QStringList &files) {
        removePath(files, absolute);
        files.prepend(absolute);
    });
}

void RecentFiles::remove(const QString &path)
{
    const QString absolute = absolutePath(path);
    update([&absolute](QStringList &files) { removePath(files, absolute); });
}

void RecentFiles::update(const std::function<void(QStringList &files)> &change)
{
    rewriteLocked(m_path, [&change](const QByteArray &old) -> std::optional<QByteArray> {
        QStringList files = parsedList(old);
        change(files);
        return listBytes(files.mid(0, Capacity));
    });
}

void addToDesktopRecentFiles(const QString &xbelPath, const QString &file, const QDateTime &when)
{
    const QString absolute = absolutePath(file);
    const Bookmark bookmark{QString::fromUtf8(QUrl::fromLocalFile(absolute).toEncoded()),
                            QMimeDatabase().mimeTypeForFile(absolute).name(),
                            when.toUTC().toString(Qt::ISODateWithMs)};
    rewriteLocked(xbelPath,
                  [&bookmark](const QByteArray &old) { return withBookmark(old, bookmark); });
}
