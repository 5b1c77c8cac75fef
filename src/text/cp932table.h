#pragma once

#include "text/standin.h"

#include <QStringView>
#include <QtGlobal>

#include <array>

// Code page 932 as the program carries it: the reading of every code as glibc's iconv gives it,
// taken at build time by scripts/make-cp932-table into cp932table.cpp, so that every system reads
// and writes the code page alike and no converter is asked at run time. test_text checks the
// tables against iconv over every code on Linux. The encodings built on the code page (EUC-JP,
// ISO-2022-JP) take their characters from here too.
//
// A code is a single byte (below 0x100) or lead << 8 | trail.

constexpr char16_t kNoCharacter = 0xFFFF; // a noncharacter: no code reads as it
constexpr quint16 kNoCode = 0xFFFF;       // 0xFF is no lead byte: no character writes as it

constexpr int kCp932LeadBytes = 60;   // 0x81-0x9F and 0xE0-0xFC
constexpr int kCp932TrailBytes = 188; // 0x40-0x7E and 0x80-0xFC

// A code of the code page and the two bytes after SS3 (0x8F) that eucJP-ms has for its character.
struct Cp932EucJpCode
{
    quint16 cp932;
    quint16 eucJp;
};

// The reading of each byte that is no lead byte; kNoCharacter where iconv reads none.
extern const std::array<char16_t, 0x100> kCp932SingleBytes;
// The reading of each pair, by lead byte and then trail byte, both in byte order.
extern const std::array<std::array<char16_t, kCp932TrailBytes>, kCp932LeadBytes> kCp932DoubleBytes;
// The codes, in order, that read as a character which iconv writes as another code.
extern const std::array<quint16, 398> kCp932SecondCodes;
// Every IBM extension (lead byte 0xFA to 0xFC) that is written as itself, in code order, and the
// code eucJP-ms writes it as.
extern const std::array<Cp932EucJpCode, 373> kCp932IbmExtensionsInEucJp;
// The other codes of the JIS X 0212 plane, user-defined rows aside, that eucJP-ms reads as a
// character of the code page, which it writes as another code; by the character's code.
extern const std::array<Cp932EucJpCode, 15> kCp932SecondCodesInEucJp;

constexpr bool isCp932LeadByte(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool isCp932TrailByte(uchar b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The character of a lead byte and a trail byte, kNoCharacter for none.
inline char16_t cp932CharacterOfPair(uchar lead, uchar trail)
{
    return kCp932DoubleBytes[lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31]
                            [trail <= 0x7E ? trail - 0x40 : trail - 0x41];
}

// The character of a code, kNoCharacter for none. Windows reads five single bytes that iconv
// refuses as characters of its own and writes them back: 0x80, 0xA0 and 0xFD to 0xFF are U+0080
// and U+F8F0 to U+F8F3 here too.
inline char16_t cp932Character(quint16 code)
{
    if (code < 0x100) {
        switch (code) {
        case 0x80:
            return 0x0080;
        case 0xA0:
            return 0xF8F0;
        case 0xFD:
        case 0xFE:
        case 0xFF:
            return char16_t(0xF8F1 + (code - 0xFD));
        default:
            return kCp932SingleBytes[code];
        }
    }
    const uchar lead = uchar(code >> 8);
    const uchar trail = uchar(code & 0xFF);
    if (!isCp932LeadByte(lead) || !isCp932TrailByte(trail))
        return kNoCharacter;
    return cp932CharacterOfPair(lead, trail);
}

// The Shift-JIS code of a JIS row (1 to 120, beyond the 94 of JIS X 0208 for the user-defined
// rows) and cell (1 to 94), by the standard arithmetic.
constexpr uchar shiftJisLeadByte(int row)
{
    return uchar(row <= 62 ? 0x81 + (row - 1) / 2 : 0xE0 + (row - 63) / 2);
}

constexpr quint16 shiftJisCode(int row, int cell)
{
    const int trail = row % 2 == 0 ? 0x9E + cell : cell <= 63 ? 0x3F + cell : 0x40 + cell;
    return quint16(shiftJisLeadByte(row) << 8 | trail);
}

// The codes that read as a character which is written as another code. Taken once by a loop over
// many codes: it looks a code up only where its row holds some, which few rows do.
class Cp932SecondCodes
{
public:
    static const Cp932SecondCodes &instance();

    bool contains(quint16 code) const { return m_rows[code >> 8] && inList(code); }
    // The same for the Shift-JIS code of a JIS row and cell, made only where the row holds some.
    bool containsRowCell(int row, int cell) const
    {
        return m_rows[shiftJisLeadByte(row)] && inList(shiftJisCode(row, cell));
    }

private:
    Cp932SecondCodes();
    static bool inList(quint16 code);

    std::array<bool, 0x100> m_rows{}; // by lead byte
};

// The code a character is written as, kNoCode for none. Its tables are made on the first call.
quint16 cp932Code(char16_t character);

// The character of a JIS row (1 to 120) and cell (1 to 94), by the same arithmetic, straight
// from the table.
inline char16_t cp932CharacterOfRowCell(int row, int cell)
{
    return kCp932DoubleBytes[(row - 1) / 2][row % 2 != 0 ? cell - 1 : 93 + cell];
}

struct JisRowCell
{
    int row;
    int cell;
};

// The JIS row and cell of a double-byte Shift-JIS code, by the standard arithmetic.
constexpr JisRowCell jisRowCell(quint16 code)
{
    const int lead = code >> 8;
    const int trail = code & 0xFF;
    const int row = lead <= 0x9F ? (lead - 0x81) * 2 + 1 : (lead - 0xE0) * 2 + 63;
    if (trail >= 0x9F)
        return {row + 1, trail - 0x9E};
    return {row, trail <= 0x7E ? trail - 0x3F : trail - 0x40};
}

// Walks text as the encodings built on code page 932 write it: calls onCode(position, code) for
// each character that the code page holds, onStandIn(byte) for each stand-in, and
// onUnencodable(position, codePoint) for each other character.
template<typename OnCode, typename OnStandIn, typename OnUnencodable>
void forEachCp932Code(QStringView text,
                      OnCode onCode,
                      OnStandIn onStandIn,
                      OnUnencodable onUnencodable)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            onCode(i, quint16(unit));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
                   && text[i + 1].isLowSurrogate()) {
            onUnencodable(i, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (isStandIn(unit)) {
            onStandIn(standInByte(unit));
        } else if (const quint16 code = cp932Code(unit); code != kNoCode) {
            onCode(i, code);
        } else {
            onUnencodable(i, char32_t(unit));
        }
    }
}
