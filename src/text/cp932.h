#pragma once

#include "text/textreading.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// Code page 932 (Shift-JIS with the Windows extensions), read and written the same way on every
// system, whatever its locale, from the tables of text/cp932table.h.
//
// Reading never fails and loses nothing. Bytes that are not a character of the code page (a lead
// byte without a trail byte, a pair the code page leaves undefined) become stand-ins
// (text/standin.h), one per byte, that write back as the same bytes.
//
// Writing gives the bytes back unchanged, except where several codes read as the same character:
// that character is written as the code Windows prefers (the NEC-selected IBM extensions
// 0xED40-0xEEFC and a few duplicates in rows 0x87 and 0xFA come back as another code).

TextReading readCp932(QByteArrayView bytes);
QString decodeCp932(QByteArrayView bytes);

// How bytes read in code page 932, as far as telling it from EUC-JP needs: whether every byte is
// part of a character, and if so how many of the characters beyond ASCII are half-width
// katakana, which is how EUC-JP text reads.
struct Cp932Profile
{
    bool strict = true;
    qsizetype halfWidthKatakana = 0;
    qsizetype beyondAscii = 0;
};
Cp932Profile cp932Profile(QByteArrayView bytes);

// A character of a text that an encoding cannot hold: code page 932, or one of the encodings
// built on its characters (EUC-JP, ISO-2022-JP).
struct Cp932Unencodable
{
    qsizetype position; // 0-based index of its first 16-bit unit in the text
    char32_t codePoint; // a surrogate pair is one character; a lone surrogate stands for itself
};

// Every character of text that code page 932 cannot hold, in text order.
QList<Cp932Unencodable> findUnencodableCp932(QStringView text);

// What is written in place of a character that the encoding cannot hold.
enum class Cp932Replacement {
    HtmlNumericReference, // "&#x", the code point in upper-case hexadecimal, ";"
    QuestionMark,         // "?"
};

// The ASCII bytes written in place of the character.
QByteArray replacementBytes(char32_t codePoint, Cp932Replacement replacement);

QByteArray encodeCp932(QStringView text, Cp932Replacement replacement);
