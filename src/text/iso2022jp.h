#pragma once

#include "text/cp932.h"

// ISO-2022-JP as Windows writes it (code page 50221), for the characters of code page 932: ASCII
// after ESC ( B; JIS X 0208 with the NEC special characters of row 13 and the NEC-selected IBM
// extensions of rows 89-92 after ESC $ B, where the IBM extensions go too, as their NEC-selected
// codes; half-width katakana after ESC ( I, so that nothing is made full-width; the user-defined
// characters in the rows after 94, lead bytes 0x7F to 0x92; the Windows readings of the single
// bytes 0x80, 0xA0 and 0xFD-0xFF as those bytes in ASCII. Every code follows from the code
// page's table by the row and cell arithmetic. ESC ( J (JIS X 0201 Roman, read as ASCII) and
// ESC $ @ (JIS C 6226, read as JIS X 0208) are read too.
//
// Writing starts in ASCII and returns to it before every line break and at the end. A byte that is
// not part of a character (a lead byte without its trail byte, an undefined code, an ESC that
// starts no known sequence) is a stand-in, written back as that byte; control characters and the
// space are read as themselves in any mode, so that a line break always ends a line. U+001B
// cannot be written: it would start an escape sequence.

enum class Iso2022JpMode { Ascii, Roman, Kana, Kanji };

// Whether bytes hold one of the sequences that switch to JIS X 0208 or JIS X 0201: ESC $ B,
// ESC $ @, ESC ( J, ESC ( I.
bool hasIso2022JpEscape(QByteArrayView bytes);

TextReading readIso2022Jp(QByteArrayView bytes);
QString decodeIso2022Jp(QByteArrayView bytes);
// Whether every byte is part of a character or an escape sequence; stops at the first that is not.
bool iso2022JpDecodesStrictly(QByteArrayView bytes);

// Every character of text that ISO-2022-JP cannot hold, in text order.
QList<Cp932Unencodable> findUnencodableIso2022Jp(QStringView text);
QByteArray encodeIso2022Jp(QStringView text, Cp932Replacement replacement);

// The lines of a file read one after another: each starts in the mode the one before it left.
class Iso2022JpLineReader
{
public:
    // The text of a line's bytes, its break left out, and whether writing the text anew as a line
    // after the lines before it (Iso2022JpLineWriter::writeLine) gives the bytes back.
    TextReading read(QByteArrayView line);

private:
    Iso2022JpMode m_mode = Iso2022JpMode::Ascii;
};

// A file written line by line, from lines written anew and lines written with the bytes that were
// read for them.
class Iso2022JpLineWriter
{
public:
    // A line written anew: it starts and ends in ASCII.
    void writeLine(QStringView text, Cp932Replacement replacement);
    // The bytes of a line that read as text, in the mode they were read in: false, and nothing
    // written, when they read as text in no mode.
    bool writeKeptLine(QByteArrayView bytes, QStringView text);
    void writeLineBreak(QByteArrayView lineBreak);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    Iso2022JpMode m_mode = Iso2022JpMode::Ascii;
};
