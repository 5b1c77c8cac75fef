#include "text/eucjp.h"

#include "text/cp932table.h"
#include "text/standin.h"

#include <algorithm>
#include <string>

namespace {

constexpr uchar kSs2 = 0x8E; // half-width katakana follows
constexpr uchar kSs3 = 0x8F; // two bytes of the JIS X 0212 plane follow
// The user-defined characters, Shift-JIS rows 95-114 after JIS X 0208's 94: EUC-JP has the first
// ten rows as rows 85-94 of its JIS X 0208 plane, the second ten there in the JIS X 0212 plane.
constexpr int kFirstUserDefinedRow = 85;
constexpr int kUserDefinedRowsInAPlane = 10;

bool isEucByte(uchar b)
{
    return b >= 0xA1 && b <= 0xFE;
}

bool isHalfWidthKatakanaByte(uchar b)
{
    return b >= 0xA1 && b <= 0xDF;
}

// A code of the JIS X 0212 plane as code page 932 has its character.
struct PlaneCode
{
    quint16 cp932 = kNoCode;
    bool writtenAsRead = true; // whether the character is written as this code
};

// The two bytes after SS3: the second half of the user-defined characters, the IBM extensions,
// and the few codes that eucJP-ms reads as a character it writes otherwise.
class JisX0212Plane
{
public:
    static const JisX0212Plane &instance()
    {
        static const JisX0212Plane plane;
        return plane;
    }

    PlaneCode code(uchar first, uchar second) const
    {
        const int row = first - 0xA0;
        if (row >= kFirstUserDefinedRow)
            return {shiftJisCode(row + 2 * kUserDefinedRowsInAPlane, second - 0xA0), true};
        return m_codes[index(first << 8 | second)];
    }

private:
    JisX0212Plane()
    {
        for (const Cp932EucJpCode &code : kCp932IbmExtensionsInEucJp)
            m_codes[index(code.eucJp)] = {code.cp932, true};
        for (const Cp932EucJpCode &code : kCp932SecondCodesInEucJp)
            m_codes[index(code.eucJp)] = {code.cp932, false};
    }

    static int index(int eucJp) { return ((eucJp >> 8) - 0xA1) * 94 + ((eucJp & 0xFF) - 0xA1); }

    std::array<PlaneCode, 94 * 94> m_codes;
};

// Reads bytes; with stopAtStandIn, no further than the first byte that is no character.
TextReading read(QByteArrayView bytes, bool stopAtStandIn)
{
    const Cp932SecondCodes &secondCodes = Cp932SecondCodes::instance();
    TextReading reading;
    reading.text = QString(bytes.size(), Qt::Uninitialized); // never more than one unit a byte
    char16_t *const begin = reinterpret_cast<char16_t *>(reading.text.data());
    char16_t *out = begin;
    const auto standIns = [&](qsizetype from, qsizetype count) {
        for (qsizetype k = from; k < from + count; ++k)
            *out++ = standInFor(uchar(bytes[k]));
        reading.standIns += count;
    };
    const auto character = [&](char16_t unit, bool writtenAsRead, qsizetype from, qsizetype count) {
        if (unit == kNoCharacter) {
            standIns(from, count);
            return;
        }
        *out++ = unit;
        reading.writesBackAsRead = reading.writesBackAsRead && writtenAsRead;
    };
    const JisX0212Plane *plane = nullptr;
    const uchar *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size && !(stopAtStandIn && reading.standIns > 0);) {
        const uchar b = data[i];
        if (b < 0x80) {
            *out++ = b;
            i += 1;
        } else if (isEucByte(b) && i + 1 < size && isEucByte(data[i + 1])) {
            const int row = b - 0xA0 < kFirstUserDefinedRow ? b - 0xA0
                                                            : b - 0xA0 + kUserDefinedRowsInAPlane;
            const int cell = data[i + 1] - 0xA0;
            const bool writtenAsRead = !secondCodes.containsRowCell(row, cell);
            character(cp932CharacterOfRowCell(row, cell), writtenAsRead, i, 2);
            i += 2;
        } else if (b == kSs2 && i + 1 < size && isHalfWidthKatakanaByte(data[i + 1])) {
            *out++ = cp932Character(data[i + 1]);
            i += 2;
        } else if (b == kSs3 && i + 2 < size && isEucByte(data[i + 1]) && isEucByte(data[i + 2])) {
            if (!plane)
                plane = &JisX0212Plane::instance();
            const PlaneCode code = plane->code(data[i + 1], data[i + 2]);
            character(code.cp932 == kNoCode ? kNoCharacter : cp932Character(code.cp932),
                      code.writtenAsRead,
                      i,
                      3);
            i += 3;
        } else if (b == 0x80) { // the C1 control that code page 932 reads too
            *out++ = b;
            i += 1;
        } else {
            standIns(i, 1);
            i += 1;
        }
    }
    reading.text.truncate(out - begin);
    return reading;
}

// Appends the EUC-JP bytes of a character, given by its code page 932 code.
void appendEucJp(std::string &bytes, quint16 code)
{
    if (code < 0x100) {
        if (code <= 0x80) {
            bytes.push_back(char(code));
        } else if (isHalfWidthKatakanaByte(uchar(code))) {
            bytes.push_back(char(kSs2));
            bytes.push_back(char(code));
        }
        return;
    }
    if (code >= 0xFA40) {
        const auto ibm = std::lower_bound(kCp932IbmExtensionsInEucJp.begin(),
                                          kCp932IbmExtensionsInEucJp.end(),
                                          code,
                                          [](const Cp932EucJpCode &entry, quint16 sought) {
                                              return entry.cp932 < sought;
                                          });
        bytes.push_back(char(kSs3));
        bytes.push_back(char(ibm->eucJp >> 8));
        bytes.push_back(char(ibm->eucJp & 0xFF));
        return;
    }
    const JisRowCell jis = jisRowCell(code);
    if (jis.row < kFirstUserDefinedRow) {
        bytes.push_back(char(0xA0 + jis.row));
    } else if (jis.row < 94 + 1 + kUserDefinedRowsInAPlane) {
        bytes.push_back(char(0xA0 + jis.row - kUserDefinedRowsInAPlane));
    } else {
        bytes.push_back(char(kSs3));
        bytes.push_back(char(0xA0 + jis.row - 2 * kUserDefinedRowsInAPlane));
    }
    bytes.push_back(char(0xA0 + jis.cell));
}

// Whether EUC-JP has a place for the character of a code page 932 code: all but Windows' own
// readings of the single bytes 0xA0 and 0xFD-0xFF.
bool isEucJpWritable(quint16 code)
{
    return code != 0xA0 && (code < 0xFD || code > 0xFF);
}

// Calls onCode(code) for each character of text that EUC-JP holds, with the code page 932 code it
// is written from, onStandIn(byte) for each stand-in and onUnencodable(position, codePoint) for
// each other character.
template<typename OnCode, typename OnStandIn, typename OnUnencodable>
void forEachCharacter(QStringView text,
                      OnCode onCode,
                      OnStandIn onStandIn,
                      OnUnencodable onUnencodable)
{
    forEachCp932Code(
        text,
        [&](qsizetype position, quint16 code) {
            if (isEucJpWritable(code))
                onCode(code);
            else
                onUnencodable(position, char32_t(cp932Character(code)));
        },
        onStandIn,
        onUnencodable);
}

} // namespace

TextReading readEucJp(QByteArrayView bytes)
{
    return read(bytes, false);
}

std::optional<TextReading> readEucJpStrictly(QByteArrayView bytes)
{
    TextReading reading = read(bytes, true);
    if (reading.standIns > 0)
        return std::nullopt;
    return reading;
}

QString decodeEucJp(QByteArrayView bytes)
{
    return readEucJp(bytes).text;
}

QList<Cp932Unencodable> findUnencodableEucJp(QStringView text)
{
    QList<Cp932Unencodable> found;
    forEachCharacter(
        text,
        [](quint16) {},
        [](uchar) {},
        [&found](qsizetype position, char32_t codePoint) {
            found.append({position, codePoint});
        });
    return found;
}

QByteArray encodeEucJp(QStringView text, Cp932Replacement replacement)
{
    std::string bytes; // grows much faster byte by byte than a QByteArray does
    bytes.reserve(size_t(text.size()) * 2);
    forEachCharacter(
        text,
        [&bytes](quint16 code) { appendEucJp(bytes, code); },
        [&bytes](uchar b) { bytes.push_back(char(b)); },
        [&bytes, replacement](qsizetype, char32_t codePoint) {
            bytes += replacementBytes(codePoint, replacement).toStdString();
        });
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}
