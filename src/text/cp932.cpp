#include "text/cp932.h"

#include "text/standin.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>

#ifdef Q_OS_WIN
#    include <windows.h>
#else
#    include <iconv.h>
#endif

namespace {

constexpr char16_t kNoCharacter = 0xFFFF; // a noncharacter: no code reads as it
constexpr quint16 kNoCode = 0xFFFF;       // 0xFF is no lead byte: no character writes as it

bool isLeadByte(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(uchar b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The system's reading of one whole character: a single byte or a lead and a trail byte.
std::optional<char16_t> systemDecode(QByteArrayView code);
// The system's bytes for one character, empty when it writes none without substituting.
QByteArray systemEncode(char16_t character);
// The system's reading of every pair of one lead byte: row[trail] becomes the character of the
// pair, and stays as it is where the system reads none.
void systemDecodeRow(uchar lead, char16_t *row);

// The same, one pair at a time.
void decodeRowPairByPair(uchar lead, char16_t *row)
{
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const char pair[2] = {char(lead), char(trail)};
        if (!isTrailByte(uchar(trail)))
            continue;
        if (const std::optional<char16_t> character = systemDecode(QByteArrayView(pair, 2)))
            row[trail] = *character;
    }
}

#ifdef Q_OS_WIN

constexpr UINT kCodePage = 932;

std::optional<char16_t> systemDecode(QByteArrayView code)
{
    wchar_t out[2];
    const int n = MultiByteToWideChar(kCodePage,
                                      MB_ERR_INVALID_CHARS,
                                      code.data(),
                                      int(code.size()),
                                      out,
                                      2);
    if (n != 1)
        return std::nullopt;
    return char16_t(out[0]);
}

QByteArray systemEncode(char16_t character)
{
    const wchar_t in = wchar_t(character);
    char out[2];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kCodePage,
                                      WC_NO_BEST_FIT_CHARS,
                                      &in,
                                      1,
                                      out,
                                      2,
                                      nullptr,
                                      &usedDefault);
    if (n <= 0 || usedDefault)
        return {};
    return QByteArray(out, n);
}

void systemDecodeRow(uchar lead, char16_t *row)
{
    decodeRowPairByPair(lead, row);
}

#else

// One iconv conversion descriptor, used for one whole character at a time.
class IconvConverter
{
public:
    IconvConverter(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {
        if (!isOpen())
            qWarning("iconv cannot convert from %s to %s", from, to);
    }
    ~IconvConverter()
    {
        if (isOpen())
            iconv_close(m_cd);
    }
    IconvConverter(const IconvConverter &) = delete;
    IconvConverter &operator=(const IconvConverter &) = delete;

    // All of input converted, or nothing when any of it does not convert.
    QByteArray convert(QByteArrayView input) const
    {
        if (!isOpen())
            return {};
        char inBuffer[4];
        char outBuffer[8];
        std::copy(input.begin(), input.end(), inBuffer);
        char *in = inBuffer;
        char *out = outBuffer;
        size_t inLeft = size_t(input.size());
        size_t outLeft = sizeof outBuffer;
        if (iconv(m_cd, &in, &inLeft, &out, &outLeft) == size_t(-1) || inLeft != 0)
            return {};
        return QByteArray(outBuffer, out - outBuffer);
    }

    // Reads pairs of bytes, each one character or none, in as few calls as the undefined pairs
    // allow: read[k] gets the character of pair k. False when the system does not read them
    // one unit a pair, so that the caller can read them one by one instead.
    bool readPairs(const char *pairs, int count, char16_t *read) const
    {
        if (!isOpen())
            return false;
        char *in = const_cast<char *>(pairs);
        size_t inLeft = size_t(count) * 2;
        int pair = 0;
        while (inLeft > 0) {
            char *out = reinterpret_cast<char *>(read + pair);
            size_t outLeft = size_t(count - pair) * 2;
            const size_t result = iconv(m_cd, &in, &inLeft, &out, &outLeft);
            pair += int(out - reinterpret_cast<char *>(read + pair)) / 2;
            if (in - pairs != 2 * qsizetype(pair))
                return false;
            if (result == size_t(-1)) {
                if (errno != EILSEQ)
                    return false;
                read[pair++] = kNoCharacter; // this pair reads as nothing: go on after it
                in += 2;
                inLeft -= 2;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return true;
    }

private:
    bool isOpen() const { return m_cd != iconv_t(-1); }
    iconv_t m_cd;
};

const IconvConverter &decoder();

std::optional<char16_t> systemDecode(QByteArrayView code)
{
    const QByteArray unit = decoder().convert(code);
    if (unit.size() != 2)
        return std::nullopt;
    return char16_t(uchar(unit[0]) | uchar(unit[1]) << 8);
}

const IconvConverter &decoder()
{
    static const IconvConverter converter("UTF-16LE", "CP932");
    return converter;
}

void systemDecodeRow(uchar lead, char16_t *row)
{
    char pairs[2 * 256];
    uchar trails[256];
    int count = 0;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!isTrailByte(uchar(trail)))
            continue;
        pairs[2 * count] = char(lead);
        pairs[2 * count + 1] = char(trail);
        trails[count++] = uchar(trail);
    }
    char16_t read[256];
    if (!decoder().readPairs(pairs, count, read)) {
        decodeRowPairByPair(lead, row);
        return;
    }
    for (int k = 0; k < count; ++k) {
        if (read[k] != kNoCharacter)
            row[trails[k]] = read[k];
    }
}

QByteArray systemEncode(char16_t character)
{
    static const IconvConverter converter("CP932", "UTF-16LE");
    const char unit[2] = {char(character & 0xFF), char(character >> 8)};
    return converter.convert(QByteArrayView(unit, 2));
}

#endif

// Both directions of the code page as lookup tables, filled once from the system's converter,
// so that both systems convert with the same rules and a document costs one lookup a character.
// A code is a single byte (below 0x100) or lead << 8 | trail.
class Cp932Tables
{
public:
    Cp932Tables()
    {
        m_characters.fill(kNoCharacter);
        m_codes.fill(kNoCode);
        for (int b = 0; b < 0x100; ++b) {
            if (!isLeadByte(uchar(b)))
                readCode(quint16(b));
        }
        // Windows reads these five bytes as characters of its own and writes them back; glibc
        // refuses them.
        m_characters[0x80] = 0x0080;
        m_characters[0xA0] = 0xF8F0;
        m_characters[0xFD] = 0xF8F1;
        m_characters[0xFE] = 0xF8F2;
        m_characters[0xFF] = 0xF8F3;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (isLeadByte(uchar(lead)))
                systemDecodeRow(uchar(lead), m_characters.data() + (lead << 8));
        }
        for (int code = 0; code <= 0xFFFF; ++code) {
            if (m_characters[code] != kNoCharacter)
                addWriting(quint16(code));
        }
    }

    char16_t character(quint16 code) const { return m_characters[code]; }
    quint16 code(char16_t character) const { return m_codes[character]; }

private:
    void readCode(quint16 code)
    {
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        const QByteArrayView view = code < 0x100 ? QByteArrayView(bytes + 1, 1)
                                                 : QByteArrayView(bytes, 2);
        if (const std::optional<char16_t> character = systemDecode(view))
            m_characters[code] = *character;
    }

    // Where several codes read as one character, the system says which of them it writes.
    void addWriting(quint16 code)
    {
        const char16_t character = m_characters[code];
        if (m_codes[character] == kNoCode) {
            m_codes[character] = code;
            return;
        }
        const QByteArray written = systemEncode(character);
        const quint16 preferred = written.size() == 1 ? quint16(uchar(written[0]))
                                  : written.size() == 2
                                      ? quint16(uchar(written[0]) << 8 | uchar(written[1]))
                                      : kNoCode;
        if (preferred != kNoCode && m_characters[preferred] == character)
            m_codes[character] = preferred;
    }

    std::array<char16_t, 0x10000> m_characters; // by code
    std::array<quint16, 0x10000> m_codes;       // by UTF-16 unit
};

const Cp932Tables &tables()
{
    static const Cp932Tables instance;
    return instance;
}

// Calls onCode(code) for each character of text that code page 932 holds, stand-ins included,
// and onUnencodable(position, codePoint) for each other character.
template<typename OnCode, typename OnUnencodable>
void forEachCharacter(QStringView text, OnCode onCode, OnUnencodable onUnencodable)
{
    const Cp932Tables &table = tables();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            onUnencodable(i, QChar::surrogateToUcs4(unit, text[i + 1]));
            ++i;
        } else if (isStandIn(unit.unicode())) {
            onCode(standInByte(unit.unicode()));
        } else if (const quint16 code = table.code(unit.unicode()); code != kNoCode) {
            onCode(code);
        } else {
            onUnencodable(i, char32_t(unit.unicode()));
        }
    }
}

QByteArray replacementFor(char32_t codePoint, Cp932Replacement replacement)
{
    switch (replacement) {
    case Cp932Replacement::HtmlNumericReference:
        return "&#x" + QByteArray::number(uint(codePoint), 16).toUpper() + ';';
    case Cp932Replacement::QuestionMark:
        break;
    }
    return QByteArrayLiteral("?");
}

// Calls onCharacter(code, character) for each code of bytes that reads as a character, and
// onStandIn(byte) for each byte that is none.
template<typename OnCharacter, typename OnStandIn>
void forEachCode(QByteArrayView bytes, OnCharacter onCharacter, OnStandIn onStandIn)
{
    const Cp932Tables &table = tables();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        if (!isLeadByte(b)) {
            const char16_t character = table.character(b);
            if (character == kNoCharacter)
                onStandIn(b);
            else
                onCharacter(quint16(b), character);
        } else if (i + 1 < bytes.size() && isTrailByte(uchar(bytes[i + 1]))) {
            // A lead byte always takes a trail byte after it: an undefined pair is two stand-ins,
            // not a stand-in and whatever the trail byte alone would read as.
            const uchar trail = uchar(bytes[++i]);
            const quint16 code = quint16(b << 8 | trail);
            const char16_t character = table.character(code);
            if (character == kNoCharacter) {
                onStandIn(b);
                onStandIn(trail);
            } else {
                onCharacter(code, character);
            }
        } else {
            onStandIn(b);
        }
    }
}

} // namespace

QString decodeCp932(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized); // never more than one unit a byte
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    forEachCode(
        bytes,
        [&out](quint16, char16_t character) { *out++ = character; },
        [&out](uchar b) { *out++ = standInFor(b); });
    text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}

bool cp932WritesBackAsRead(QByteArrayView bytes)
{
    const Cp932Tables &table = tables();
    bool same = true;
    forEachCode(
        bytes,
        [&](quint16 code, char16_t character) { same = same && table.code(character) == code; },
        [](uchar) {});
    return same;
}

QList<Cp932Unencodable> findUnencodableCp932(QStringView text)
{
    QList<Cp932Unencodable> found;
    forEachCharacter(
        text,
        [](quint16) {},
        [&found](qsizetype position, char32_t codePoint) {
            found.append({position, codePoint});
        });
    return found;
}

QByteArray encodeCp932(QStringView text, Cp932Replacement replacement)
{
    std::string bytes; // grows much faster byte by byte than a QByteArray does
    bytes.reserve(size_t(text.size()) * 2);
    forEachCharacter(
        text,
        [&bytes](quint16 code) {
            if (code >= 0x100)
                bytes.push_back(char(code >> 8));
            bytes.push_back(char(code & 0xFF));
        },
        [&bytes, replacement](qsizetype, char32_t codePoint) {
            bytes += replacementFor(codePoint, replacement).toStdString();
        });
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}
