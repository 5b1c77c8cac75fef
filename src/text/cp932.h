#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// Code page 932 (Shift-JIS with the Windows extensions), read and written the same way on every
// system, whatever its locale.
//
// Reading never fails and loses nothing. Bytes that are not a character of the code page (a lead
// byte without a trail byte, a pair the code page leaves undefined) become stand-ins, one per
// byte, that write back as the same bytes. A stand-in for byte b is the lone low surrogate
// U+DC00 + b: no real character of any code page decodes to a lone surrogate, a QString and the
// edit box keep it, and each counts as one character, as the byte it replaces does.
//
// Writing gives the bytes back unchanged, except where several codes read as the same character:
// that character is written as the code Windows prefers (the NEC-selected IBM extensions
// 0xED40-0xEEFC and a few duplicates in rows 0x87 and 0xFA come back as another code).

QString decodeCp932(QByteArrayView bytes);

// Whether encodeCp932 gives bytes back from the text they read as: false when they hold a code
// of a character that is written as another code.
bool cp932WritesBackAsRead(QByteArrayView bytes);

// A character of a text that code page 932 cannot hold.
struct Cp932Unencodable
{
    qsizetype position; // 0-based index of its first 16-bit unit in the text
    char32_t codePoint; // a surrogate pair is one character; a lone surrogate stands for itself
};

// Every character of text that code page 932 cannot hold, in text order.
QList<Cp932Unencodable> findUnencodableCp932(QStringView text);

// What encodeCp932 writes in place of a character that code page 932 cannot hold.
enum class Cp932Replacement {
    HtmlNumericReference, // "&#x", the code point in upper-case hexadecimal, ";"
    QuestionMark,         // "?"
};

QByteArray encodeCp932(QStringView text, Cp932Replacement replacement);
