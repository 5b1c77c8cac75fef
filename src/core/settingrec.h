#pragma once

#include "core/fileio.h"

#include <QByteArray>
#include <QString>

class EditBox;

// The font and colours of the edit boxes, kept between runs as one 38-byte record at the start of
// the settings file. Integers are little-endian; bytes after the record are left alone.
struct SettingRec
{
    static constexpr int Size = 38;

    QByteArray FontName;         //  0, 20: CP932, filled up with spaces, cut after 20 bytes
    qint16 FontSize = 0;         // 20,  2: points, a whole number
    bool FontBold = false;       // 22,  2: -1 true, 0 false; read back, any non-zero is true
    bool FontItalic = false;     // 24,  2: as FontBold
    bool FontUnderline = false;  // 26,  2: as FontBold
    bool FontStrikethru = false; // 28,  2: as FontBold
    quint32 ForeColor = 0;       // 30,  4: 0x00BBGGRR or a system colour value
    quint32 BackColor = 0;       // 34,  4: as ForeColor

    static SettingRec fromBox(const EditBox &box);
    static SettingRec fromBytes(QByteArrayView bytes); // needs at least Size bytes
    QByteArray toBytes() const;
    QString fontName() const; // decoded, NULs removed, blanks at either end trimmed
    // Applies the record in field order; stops at a value the box cannot take and gives false.
    bool applyTo(EditBox &box) const;
};

// The settings file of a program folder: beside the executable when the folder takes new files,
// as in a copy the user unpacked or built; otherwise, as in a copy installed for every user,
// "ktpon5/ktpon.ini" in the user's configuration folder (%APPDATA% on Windows).
QString settingRecPath(const QString &programFolder);
// Writes the record of the box as the start of the file, as a whole or not at all: a new file
// takes the place of the old one, with the bytes that followed the record in it. What it gave,
// which the program does not report: the settings are not the user's document.
FileResult<FileIdentity> writeSettingRec(const QString &path, const EditBox &box);
// Applies the file's record to text1, then to text2, creating an empty file when there is none.
// A file shorter than a record is not applied; a value that text1 refuses leaves text2 as it was.
// Both leave alone a settings file that is a symbolic link of another user's (see mayFollow).
void applySettingRec(const QString &path, EditBox &text1, EditBox &text2);
