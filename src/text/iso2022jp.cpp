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
    const QByteArrayView sequence = bytes.sliced(i, 3);
    for (const Designation &designation : kDesignations) {
        if (sequence == designation.sequence)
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

// Whether writing gives a JIS X 0208 code back from its character: the code page writes the
// character as that code, or it is the NEC-selected code that an IBM extension is written as here.
bool isWrittenAsRead(quint16 code, char16_t unit, const Cp932SecondCodes &secondCodes)
{
    if (!secondCodes.contains(code))
        return true;
    const quint16 written = cp932Code(unit);
    return isIbmExtension(written) && NecSelectedCodes::instance().of(written) == code;
}

// Reads bytes from a mode on, and tracks whether writing the text anew gives them back: the
// writer switches mode only right before a character that needs another one, always with the
// same sequence for a mode, and returns to ASCII at the end.
class Decoder
{
public:
    explicit Decoder(Mode mode)
        : m_mode(mode)
    {}

    // Calls onCharacter(unit) for each character and onStandIn(byte) for each byte that is none.
    // A handler that returns false ends the reading there.
    template<typename OnCharacter, typename OnStandIn>
    void read(QByteArrayView bytes, OnCharacter onCharacter, OnStandIn onStandIn)
    {
        const auto character = [&](char16_t unit, Mode needed, bool writtenAsRead = true) {
            m_writtenBack = m_writtenBack && needed == m_mode && writtenAsRead;
            m_designated = false;
            return onCharacter(unit);
        };
        const auto standIn = [&](uchar b) {
            m_writtenBack = m_writtenBack && !m_designated;
            return onStandIn(b);
        };
        const qsizetype size = bytes.size();
        for (qsizetype i = 0; i < size;) {
            const uchar b = uchar(bytes[i]);
            bool more;
            if (b == kEscape) {
                if (const Designation *designation = designationAt(bytes, i)) {
                    designate(*designation);
                    more = true;
                    i += 3;
                } else {
                    more = standIn(b);
                    i += 1;
                }
            } else if (b < 0x21) { // controls and the space, in any mode
                more = character(b, Mode::Ascii);
                i += 1;
            } else if (m_mode == Mode::Kanji) {
                if (isKanjiLeadByte(b) && i + 1 < size && isKanjiTrailByte(uchar(bytes[i + 1]))) {
                    const uchar trail = uchar(bytes[i + 1]);
                    const int row = b - 0x20;
                    const int cell = trail - 0x20;
                    const char16_t unit = cp932CharacterOfRowCell(row, cell);
                    more = unit == kNoCharacter ? standIn(b) && standIn(trail)
                                                : character(unit,
                                                            Mode::Kanji,
                                                            isWrittenAsRead(shiftJisCode(row, cell),
                                                                            unit,
                                                                            m_secondCodes));
                    i += 2;
                } else {
                    more = standIn(b);
                    i += 1;
                }
            } else if (m_mode == Mode::Kana) {
                more = b <= 0x5F ? character(cp932Character(b + 0x80), Mode::Kana) : standIn(b);
                i += 1;
            } else if (b < 0x80) {
                more = character(b, Mode::Ascii);
                i += 1;
            } else {
                more = isWindowsSingleByte(b) ? character(cp932Character(b), Mode::Ascii)
                                              : standIn(b);
                i += 1;
            }
            if (!more)
                return;
        }
    }

    Mode mode() const { return m_mode; }
    // Whether writing the text read so far anew, from ASCII, gives the bytes back.
    bool writtenBack() const { return m_writtenBack && m_mode == Mode::Ascii; }

private:
    void designate(const Designation &designation)
    {
        // Writing switches to ASCII at the end with no character after it, but nowhere else
        // switches twice in a row or to the mode it is in.
        m_writtenBack = m_writtenBack && !m_designated && designation.mode != m_mode
                        && designation.written;
        m_mode = designation.mode;
        m_designated = true;
    }

    const Cp932SecondCodes &m_secondCodes = Cp932SecondCodes::instance();
    Mode m_mode;
    bool m_designated = false; // a mode was switched to that no character has needed yet
    bool m_writtenBack = true;
};

struct Decoded
{
    TextReading reading;
    Mode mode; // at the end
};

Decoded decode(QByteArrayView bytes, Mode mode)
{
    Decoded decoded{{}, mode};
    TextReading &reading = decoded.reading;
    reading.text = QString(bytes.size(), Qt::Uninitialized); // never more than one unit a byte
    char16_t *out = reinterpret_cast<char16_t *>(reading.text.data());
    Decoder decoder(mode);
    decoder.read(
        bytes,
        [&out](char16_t unit) {
            *out++ = unit;
            return true;
        },
        [&](uchar b) {
            *out++ = standInFor(b);
            ++reading.standIns;
            return true;
        });
    reading.text.truncate(out - reinterpret_cast<const char16_t *>(reading.text.constData()));
    reading.writesBackAsRead = decoder.writtenBack();
    decoded.mode = decoder.mode();
    return decoded;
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
    bool strict = true;
    Decoder(Mode::Ascii)
        .read(
            bytes, [](char16_t) { return true; }, [&strict](uchar) { return strict = false; });
    return strict;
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
