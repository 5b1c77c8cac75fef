#include "text/iso2022jp.h"

#include "text/cp932table.h"
#include "text/standin.h"

#include <string>

namespace {

using Mode = Iso2022JpMode;

constexpr uchar kEscape = 0x1B;

struct Designation
{
    QByteArrayView sequence;
    Mode mode;
    bool written; // the sequence that writing uses for its mode
};

constexpr Designation kDesignations[] = {
    {"\x1B(B", Mode::Ascii, true},
    {"\x1B(J", Mode::Roman, true},
    {"\x1B(I", Mode::Kana, true},
    {"\x1B$B", Mode::Kanji, true},
    {"\x1B$@", Mode::Kanji, false},
};

// The designation that starts bytes at i, or none.
const Designation *designationAt(QByteArrayView bytes, qsizetype i)
{
    if (bytes.size() - i < 3 || uchar(bytes[i]) != kEscape)
        return nullptr;
    for (const Designation &designation : kDesignations) {
        if (bytes[i + 1] == designation.sequence[1] && bytes[i + 2] == designation.sequence[2])
            return &designation;
    }
    return nullptr;
}

QByteArrayView designationOf(Mode mode)
{
    for (const Designation &designation : kDesignations) {
        if (designation.mode == mode && designation.written)
            return designation.sequence;
    }
    return {};
}

// JIS X 0208 rows 1-94, then the user-defined rows 95-114 that Windows writes after them.
bool isKanjiLeadByte(uchar b)
{
    return b >= 0x21 && b <= 0x20 + 114;
}

bool isKanjiTrailByte(uchar b)
{
    return b >= 0x21 && b <= 0x7E;
}

// The single bytes beyond ASCII that are characters in ASCII mode: Windows' readings of 0x80, 0xA0
// and 0xFD-0xFF.
bool isWindowsSingleByte(uchar b)
{
    return b == 0x80 || b == 0xA0 || b >= 0xFD;
}

constexpr quint16 kFirstIbmExtension = 0xFA40;
constexpr quint16 kLastIbmExtension = 0xFC4B;

bool isIbmExtension(quint16 code)
{
    return code >= kFirstIbmExtension && code <= kLastIbmExtension;
}

// The code page 932 code of an IBM extension, as the NEC-selected code that reads as the same
// character: JIS X 0208 has rows for those, none for the IBM extensions.
class NecSelectedCodes
{
public:
    static const NecSelectedCodes &instance()
    {
        static const NecSelectedCodes codes;
        return codes;
    }

    quint16 of(quint16 ibmCode) const { return m_byIbmCode[index(ibmCode)]; }

private:
    NecSelectedCodes()
    {
        m_byIbmCode.fill(kNoCode);
        for (int code = 0xED40; code <= 0xEEFC; ++code) {
            const char16_t unit = cp932Character(quint16(code));
            const quint16 written = unit == kNoCharacter ? kNoCode : cp932Code(unit);
            if (isIbmExtension(written))
                m_byIbmCode[index(written)] = quint16(code);
        }
    }

    static int index(quint16 ibmCode) { return ibmCode - kFirstIbmExtension; }

    std::array<quint16, kLastIbmExtension - kFirstIbmExtension + 1> m_byIbmCode;
};

// Whether writing gives the JIS X 0208 row and cell of a second code of code page 932 back
// from its character: only the NEC-selected code that an IBM extension is written as here.
bool isSecondCodeWrittenAsRead(int row, int cell, char16_t unit)
{
    const quint16 written = cp932Code(unit);
    return isIbmExtension(written)
           && NecSelectedCodes::instance().of(written) == shiftJisCode(row, cell);
}

struct Decoded
{
    TextReading reading;
    Mode mode; // at the end
};

// Reads bytes from a mode on, and tracks whether writing the text anew, from ASCII, gives them
// back: the writer switches mode only right before a character that needs another one, always
// with the same sequence for a mode, and returns to ASCII at the end.
class Decoder
{
public:
    Decoder(QByteArrayView bytes, Mode mode)
        : m_bytes(bytes)
        , m_mode(mode)
    {
        m_decoded.reading.text = QString(bytes.size(), Qt::Uninitialized); // a unit a byte at most
        m_out = reinterpret_cast<char16_t *>(m_decoded.reading.text.data());
    }

    Decoded read() &&
    {
        for (qsizetype i = 0; i < m_bytes.size();) {
            const uchar b = uchar(m_bytes[i]);
            if (b == kEscape) {
                i += escape(i);
            } else if (b < 0x21) { // controls and the space, in any mode
                character(b, Mode::Ascii);
                i += 1;
            } else if (m_mode == Mode::Kanji) {
                i += kanji(i);
            } else if (m_mode == Mode::Kana) {
                if (b <= 0x5F)
                    character(cp932Character(b + 0x80), Mode::Kana);
                else
                    standIn(b);
                i += 1;
            } else if (b < 0x80 || isWindowsSingleByte(b)) {
                character(b < 0x80 ? char16_t(b) : cp932Character(b), Mode::Ascii);
                i += 1;
            } else {
                standIn(b);
                i += 1;
            }
        }
        TextReading &reading = m_decoded.reading;
        reading.text.truncate(m_out - reinterpret_cast<const char16_t *>(reading.text.constData()));
        reading.writesBackAsRead = m_writtenBack && m_mode == Mode::Ascii;
        m_decoded.mode = m_mode;
        return std::move(m_decoded);
    }

private:
    // At an ESC: the bytes it takes.
    qsizetype escape(qsizetype i)
    {
        const Designation *designation = designationAt(m_bytes, i);
        if (!designation) {
            standIn(kEscape);
            return 1;
        }
        // Writing switches to ASCII at the end with no character after it, but nowhere else
        // switches twice in a row or to the mode it is in.
        m_writtenBack = m_writtenBack && !m_designated && designation->mode != m_mode
                        && designation->written;
        m_mode = designation->mode;
        m_designated = true;
        return 3;
    }

    // At a byte in kanji mode: the bytes it takes, a run of codes at once.
    qsizetype kanji(qsizetype start)
    {
        qsizetype i = start;
        while (i + 1 < m_bytes.size() && isKanjiLeadByte(uchar(m_bytes[i]))
               && isKanjiTrailByte(uchar(m_bytes[i + 1]))) {
            const int row = uchar(m_bytes[i]) - 0x20;
            const int cell = uchar(m_bytes[i + 1]) - 0x20;
            const char16_t unit = cp932CharacterOfRowCell(row, cell);
            if (unit == kNoCharacter) {
                standIn(uchar(m_bytes[i]));
                standIn(uchar(m_bytes[i + 1]));
            } else {
                character(unit,
                          Mode::Kanji,
                          !m_secondCodes.containsRowCell(row, cell)
                              || isSecondCodeWrittenAsRead(row, cell, unit));
            }
            i += 2;
        }
        if (i > start)
            return i - start;
        standIn(uchar(m_bytes[i])); // a lead byte without its trail byte, or no lead byte
        return 1;
    }

    void character(char16_t unit, Mode needed, bool writtenAsRead = true)
    {
        m_writtenBack = m_writtenBack && needed == m_mode && writtenAsRead;
        m_designated = false;
        *m_out++ = unit;
    }

    void standIn(uchar b)
    {
        m_writtenBack = m_writtenBack && !m_designated;
        *m_out++ = standInFor(b);
        ++m_decoded.reading.standIns;
    }

    const Cp932SecondCodes &m_secondCodes = Cp932SecondCodes::instance();
    QByteArrayView m_bytes;
    Mode m_mode;
    bool m_designated = false; // a mode was switched to that no character has needed yet
    bool m_writtenBack = true;
    Decoded m_decoded;
    char16_t *m_out;
};

Decoded decode(QByteArrayView bytes, Mode mode)
{
    return Decoder(bytes, mode).read();
}

// Writes characters from a mode on, switching mode right before a character that needs another.
class Encoder
{
public:
    Encoder(std::string &bytes, Mode mode)
        : m_bytes(bytes)
        , m_mode(mode)
    {}

    void write(QStringView text, Cp932Replacement replacement)
    {
        const auto replace = [this, replacement](qsizetype, char32_t codePoint) {
            for (char byte : replacementBytes(codePoint, replacement))
                put(Mode::Ascii, byte);
        };
        forEachCp932Code(
            text,
            [&](qsizetype position, quint16 code) {
                if (code == kEscape)
                    replace(position, kEscape);
                else if (code >= 0x100)
                    putKanji(isIbmExtension(code) ? NecSelectedCodes::instance().of(code) : code);
                else if (code < 0x80 || isWindowsSingleByte(uchar(code)))
                    put(Mode::Ascii, char(code));
                else
                    put(Mode::Kana, char(code - 0x80));
            },
            [this](uchar b) { m_bytes.push_back(char(b)); },
            replace);
    }

    // Back to ASCII, as the end of a text or a line is.
    void finish() { switchTo(Mode::Ascii); }

private:
    void switchTo(Mode mode)
    {
        if (mode == m_mode)
            return;
        const QByteArrayView sequence = designationOf(mode);
        m_bytes.append(sequence.data(), size_t(sequence.size()));
        m_mode = mode;
    }

    void put(Mode mode, char byte)
    {
        switchTo(mode);
        m_bytes.push_back(byte);
    }

    void putKanji(quint16 code)
    {
        const JisRowCell jis = jisRowCell(code);
        put(Mode::Kanji, char(0x20 + jis.row));
        m_bytes.push_back(char(0x20 + jis.cell));
    }

    std::string &m_bytes;
    Mode m_mode;
};

QByteArray encode(QStringView text, Cp932Replacement replacement)
{
    std::string bytes; // grows much faster byte by byte than a QByteArray does
    bytes.reserve(size_t(text.size()) * 2 + 8);
    Encoder encoder(bytes, Mode::Ascii);
    encoder.write(text, replacement);
    encoder.finish();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The bytes of a line written anew after bytes that left a mode: from ASCII on and back to it at
// the end, as a text is written; but one that starts with ASCII or a stand-in in another mode
// first switches to ASCII.
QByteArray lineWrittenAnew(Mode mode, QStringView text, Cp932Replacement replacement)
{
    QByteArray line = encode(text, replacement);
    if (mode != Mode::Ascii && !line.isEmpty() && !designationAt(line, 0))
        line.prepend(designationOf(Mode::Ascii));
    return line;
}

} // namespace

bool hasIso2022JpEscape(QByteArrayView bytes)
{
    for (qsizetype i = bytes.indexOf(char(kEscape)); i >= 0;
         i = bytes.indexOf(char(kEscape), i + 1)) {
        const Designation *designation = designationAt(bytes, i);
        if (designation && designation->mode != Mode::Ascii)
            return true;
    }
    return false;
}

TextReading readIso2022Jp(QByteArrayView bytes)
{
    return decode(bytes, Mode::Ascii).reading;
}

QString decodeIso2022Jp(QByteArrayView bytes)
{
    return readIso2022Jp(bytes).text;
}

bool iso2022JpDecodesStrictly(QByteArrayView bytes)
{
    return readIso2022Jp(bytes).standIns == 0;
}

QList<Cp932Unencodable> findUnencodableIso2022Jp(QStringView text)
{
    QList<Cp932Unencodable> found;
    const auto add = [&found](qsizetype position, char32_t codePoint) {
        found.append({position, codePoint});
    };
    forEachCp932Code(
        text,
        [&add](qsizetype position, quint16 code) {
            if (code == kEscape)
                add(position, kEscape);
        },
        [](uchar) {},
        add);
    return found;
}

QByteArray encodeIso2022Jp(QStringView text, Cp932Replacement replacement)
{
    return encode(text, replacement);
}

TextReading Iso2022JpLineReader::read(QByteArrayView line)
{
    Decoded decoded = decode(line, m_mode);
    decoded.reading.writesBackAsRead = lineWrittenAnew(m_mode,
                                                       decoded.reading.text,
                                                       Cp932Replacement::QuestionMark)
                                       == line;
    m_mode = decoded.mode;
    return std::move(decoded.reading);
}

void Iso2022JpLineWriter::writeLine(QStringView text, Cp932Replacement replacement)
{
    const QByteArray line = lineWrittenAnew(m_mode, text, replacement);
    if (line.isEmpty())
        return;
    m_bytes += line;
    m_mode = Mode::Ascii;
}

bool Iso2022JpLineWriter::writeKeptLine(QByteArrayView bytes, QStringView text)
{
    for (Mode mode : {m_mode, Mode::Ascii, Mode::Kanji, Mode::Kana, Mode::Roman}) {
        const Decoded decoded = decode(bytes, mode);
        if (decoded.reading.text != text)
            continue;
        if (mode != m_mode)
            m_bytes.append(designationOf(mode));
        m_bytes.append(bytes);
        m_mode = decoded.mode;
        return true;
    }
    return false;
}

void Iso2022JpLineWriter::writeLineBreak(QByteArrayView lineBreak)
{
    m_bytes.append(lineBreak);
}
