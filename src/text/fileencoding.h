#pragma once

#include "text/cp932.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The encodings of the files the program reads and writes. A text that one of them reads writes
// back as the same bytes (code page 932 but for the characters that have several codes).
enum class FileEncoding {
    Cp932,
    Utf8,           // no byte-order mark
    Utf8WithBom,    // EF BB BF
    Utf16LeWithBom, // FF FE
    Utf16BeWithBom, // FE FF
};

// The encoding of a file, from its bytes: a byte-order mark; else UTF-8 when the bytes are valid
// UTF-8 with at least one character beyond ASCII, or when they are all ASCII and declare UTF-8
// as an HTML page does; else code page 932.
FileEncoding recognizeFileEncoding(QByteArrayView bytes);

// The byte-order mark that a file in the encoding begins with; empty for none.
QByteArrayView byteOrderMark(FileEncoding encoding);

// The text of bytes that follow the byte-order mark; undecodable bytes become stand-ins.
QString decodeFileText(QByteArrayView bytes, FileEncoding encoding);
// The bytes of text, without a byte-order mark. Only code page 932 needs the replacement: the
// others hold every character.
QByteArray encodeFileText(QStringView text, FileEncoding encoding, Cp932Replacement replacement);
