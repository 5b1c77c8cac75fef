#pragma once

#include "text/cp932.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The encodings of the files the program reads and writes. A text that one of them reads writes
// back as the same bytes, but for the characters that have several codes in code page 932 and
// EUC-JP, and for the escape sequences of ISO-2022-JP that writing would place otherwise
// (text/textformat.h keeps the bytes of such lines).
enum class FileEncoding {
    Cp932,
    Utf8,           // no byte-order mark
    Utf8WithBom,    // EF BB BF
    Utf16LeWithBom, // FF FE
    Utf16BeWithBom, // FE FF
    Utf16Le,        // no byte-order mark
    Utf16Be,        // no byte-order mark
    EucJp,
    Iso2022Jp,
};

// The encoding of a file, from its bytes, by the first of these that holds:
// 1. a byte-order mark: UTF-8 or UTF-16;
// 2. valid UTF-8 with at least one character beyond ASCII, or ASCII that declares UTF-8 as an
//    HTML page does: UTF-8;
// 3. a NUL byte at the odd (little-endian) or even (big-endian) position of most pairs, and no
//    lone surrogate: UTF-16 without a byte-order mark;
// 4. an escape sequence of ISO-2022-JP in bytes that are ASCII or read in it without a stand-in:
//    ISO-2022-JP;
// 5. an HTML page's declared charset (text/htmlcharset.h) in which the bytes read without a
//    stand-in;
// 6. bytes beyond ASCII: code page 932 or EUC-JP, whichever reads without a stand-in; where
//    both do, EUC-JP when the code page 932 reading is mostly half-width katakana, as EUC-JP text
//    reads there, else code page 932; where neither does, the one with fewer stand-ins, code page
//    932 on a tie;
// 7. ASCII only: UTF-8 when its lines end in LF, else (CR LF, or no line break) code page 932.
// A text of nothing but half-width katakana in EUC-JP is taken for code page 932: only the
// user's choice of encoding reads it right.
FileEncoding recognizeFileEncoding(QByteArrayView bytes);

// Whether the encoding is UTF-16, of either byte order, with or without a byte-order mark.
bool isUtf16(FileEncoding encoding);

// The byte-order mark that a file in the encoding begins with; empty for none.
QByteArrayView byteOrderMark(FileEncoding encoding);

// A file's bytes read in an encoding: the encoding, and the text of the bytes that follow its
// byte-order mark, undecodable bytes as stand-ins.
struct FileReading
{
    FileEncoding encoding;
    QString content;
    bool writesBackAsRead; // whether encodeFileText gives the bytes after the mark back
};

// The bytes read in the encoding recognised, or in the one chosen. A chosen UTF-8 or UTF-16, with
// or without a byte-order mark, is that encoding with the mark the bytes begin with, or without
// one when they begin with none.
FileReading readFileBytes(QByteArrayView bytes, std::optional<FileEncoding> chosen = {});

// The text of bytes that follow the byte-order mark; undecodable bytes become stand-ins.
QString decodeFileText(QByteArrayView bytes, FileEncoding encoding);

// Every character of text that the encoding cannot hold, in text order: none in UTF-8 and UTF-16.
QList<Cp932Unencodable> findUnencodable(QStringView text, FileEncoding encoding);

// The bytes of text, without a byte-order mark, each character the encoding cannot hold replaced.
QByteArray encodeFileText(QStringView text, FileEncoding encoding, Cp932Replacement replacement);
