#include "core/settingrec.h"

#include "core/filesaver.h"
#include "text/cp932.h"
#include "text/tool.h"
#include "ui/editbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNameBytes = 20;
constexpr qint16 kTrue = -1;

// The largest size a font can be given; anything else is refused and stops the application.
constexpr double kLargestFontSize = 1638;

qint16 readInt16(const char *p)
{
    return qFromLittleEndian<qint16>(p);
}

quint32 readUInt32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

void appendInt16(QByteArray &bytes, qint16 value)
{
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

void appendUInt32(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

// The name in exactly 20 bytes. A double-byte character that would be cut in two is left out
// whole and its place filled with a space, so the stored name never ends in half a character.
QByteArray fixedWidthName(const QString &name)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const qsizetype length = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QByteArray encoded = encodeCp932(QStringView(name).mid(i, length),
                                               Cp932Replacement::QuestionMark);
        if (bytes.size() + encoded.size() > kNameBytes)
            break;
        bytes += encoded;
        i += length - 1;
    }
    return bytes.leftJustified(kNameBytes, ' ');
}

// Opens the settings file for reading and writing, creating it, and the configuration folder it
// may live in, when they do not exist. Anything but a regular file in its place is left alone, as
// when there is no settings file at all: a named pipe would hang the start-up, and writing to a
// device would reach whatever is behind it.
bool openCreatingFolder(QFile &file)
{
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        return false;
    QDir().mkpath(info.absolutePath());
    return file.open(QIODevice::ReadWrite);
}

// The user's own folder for settings that roam with the user.
QString userConfigFolder()
{
#ifdef Q_OS_WIN
    // Qt's configuration location is the local application data on Windows, not the roaming one.
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
}

bool folderTakesFiles(const QString &folder)
{
#ifdef Q_OS_WIN
    // Qt asks only the read-only attribute, which Windows ignores on folders: the folder's access
    // list decides (Program Files takes no files from a user). Only trying tells.
    QTemporaryFile probe(folder + u"/ktpon5-XXXXXX.tmp"_s);
    return probe.open();
#else
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
#endif
}

} // namespace

SettingRec SettingRec::fromBox(const EditBox &box)
{
    SettingRec rec;
    rec.FontName = fixedWidthName(box.FontName());
    rec.FontSize = qint16(std::nearbyint(box.FontSize())); // an exact half goes to the even one
    rec.FontBold = box.FontBold();
    rec.FontItalic = box.FontItalic();
    rec.FontUnderline = box.FontUnderline();
    rec.FontStrikethru = box.FontStrikethru();
    rec.ForeColor = box.ForeColor();
    rec.BackColor = box.BackColor();
    return rec;
}

SettingRec SettingRec::fromBytes(QByteArrayView bytes)
{
    const char *p = bytes.data();
    SettingRec rec;
    rec.FontName = QByteArray(p, kNameBytes);
    rec.FontSize = readInt16(p + 20);
    rec.FontBold = readInt16(p + 22) != 0;
    rec.FontItalic = readInt16(p + 24) != 0;
    rec.FontUnderline = readInt16(p + 26) != 0;
    rec.FontStrikethru = readInt16(p + 28) != 0;
    rec.ForeColor = readUInt32(p + 30);
    rec.BackColor = readUInt32(p + 34);
    return rec;
}

QByteArray SettingRec::toBytes() const
{
    QByteArray bytes = FontName.leftJustified(kNameBytes, ' ', true);
    appendInt16(bytes, FontSize);
    for (bool flag : {FontBold, FontItalic, FontUnderline, FontStrikethru})
        appendInt16(bytes, flag ? kTrue : 0);
    appendUInt32(bytes, ForeColor);
    appendUInt32(bytes, BackColor);
    return bytes;
}

QString SettingRec::fontName() const
{
    QString name = ReplaceStr(decodeCp932(FontName), QStringView(u"\0", 1), u"");
    qsizetype first = 0;
    qsizetype last = name.size();
    while (first < last && name[first] == u' ')
        ++first;
    while (last > first && name[last - 1] == u' ')
        --last;
    return name.mid(first, last - first);
}

bool SettingRec::applyTo(EditBox &box) const
{
    box.setFontName(fontName());
    if (FontSize <= 0 || FontSize > kLargestFontSize)
        return false;
    box.setFontSize(FontSize);
    box.setFontBold(FontBold);
    box.setFontItalic(FontItalic);
    box.setFontUnderline(FontUnderline);
    box.setFontStrikethru(FontStrikethru);
    box.setForeColor(ForeColor);
    box.setBackColor(BackColor);
    return true;
}

QString settingRecPath(const QString &programFolder)
{
    const QString configFolder = userConfigFolder();
    if (folderTakesFiles(programFolder) || configFolder.isEmpty())
        return programFolder + u"/ktpon.ini"_s;
    return configFolder + u"/ktpon5/ktpon.ini"_s;
}

FileResult<FileIdentity> writeSettingRec(const QString &path, const EditBox &box)
{
    if (!mayFollow(path))
        return FileFailure{Failure::AccessDenied, path};
    const QFileInfo info(path);
    QByteArray bytes = SettingRec::fromBox(box).toBytes();
    if (info.exists()) {
        const FileResult<QByteArray> old = readRegularFile(path); // a pipe or a device: left alone
        if (!old)
            return old.failure();
        bytes += old.value().mid(SettingRec::Size);
    }
    QDir().mkpath(info.absolutePath());
    return writeWholeFile(path, bytes);
}

void applySettingRec(const QString &path, EditBox &text1, EditBox &text2)
{
    QFile file(path);
    if (!mayFollow(path) || !openCreatingFolder(file))
        return;
    const QByteArray bytes = file.read(SettingRec::Size);
    if (bytes.size() < SettingRec::Size)
        return;
    const SettingRec rec = SettingRec::fromBytes(bytes);
    if (rec.applyTo(text1))
        rec.applyTo(text2);
}
