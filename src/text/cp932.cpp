#include "text/cp932.h"

#include "text/cp932table.h"
#include "text/standin.h"

#include <algorithm>
#include <string>

namespace {

// The code each character is written as: the one code that reads as it, or of several the one
// that is no second code. Made from the tables on the first call.
class Cp932Writing
{
public:
    Cp932Writing()
    {
        // A character that no code reads as keeps kNoCode, which cp932Code then returns for it.
        m_codes.fill(kNoCode);
        for (int code = 0; code < 0x100; ++code)
            add(quint16(code), cp932Character(quint16(code)));
        const quint16 *secondCode = kCp932SecondCodes.begin(); // in code order too
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!isCp932LeadByte(uchar(lead)) || !isCp932TrailByte(uchar(trail)))
                    continue;
                const quint16 code = quint16(lead << 8 | trail);
                // One pointer moving forward is enough because both sequences ascend; a listed
                // code that the loops never form would hold it there and let later second codes
                // into the table.
                if (secondCode != kCp932SecondCodes.end() && *secondCode == code)
                    ++secondCode;
                else
                    add(code, cp932CharacterOfPair(uchar(lead), uchar(trail)));
            }
        }
    }

    quint16 code(char16_t character) const { return m_codes[character]; }

private:
    void add(quint16 code, char16_t character)
    {
        if (character != kNoCharacter)
            m_codes[character] = code;
    }

    std::array<quint16, 0x10000> m_codes; // by UTF-16 unit
};

// Calls onCharacter(code, character) for each code of bytes that reads as a character, and
// onStandIn(byte) for each byte that is none.
template<typename OnCharacter, typename OnStandIn>
void forEachCode(QByteArrayView bytes, OnCharacter onCharacter, OnStandIn onStandIn)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            onCharacter(quint16(b), char16_t(b));
        } else if (!isCp932LeadByte(b)) {
            const char16_t character = cp932Character(b);
            if (character == kNoCharacter)
                onStandIn(b);
            else
                onCharacter(quint16(b), character);
        } else if (i + 1 < bytes.size() && isCp932TrailByte(uchar(bytes[i + 1]))) {
            // A lead byte always takes a trail byte after it: an undefined pair is two stand-ins,
            // not a stand-in and whatever the trail byte alone would read as.
            const uchar trail = uchar(bytes[++i]);
            const quint16 code = quint16(b << 8 | trail);
            const char16_t character = cp932CharacterOfPair(b, trail);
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

const Cp932SecondCodes &Cp932SecondCodes::instance()
{
    static const Cp932SecondCodes codes;
    return codes;
}

Cp932SecondCodes::Cp932SecondCodes()
{
    for (quint16 code : kCp932SecondCodes)
        m_rows[code >> 8] = true;
}

bool Cp932SecondCodes::inList(quint16 code)
{
    // The search is right only while kCp932SecondCodes stays sorted in ascending order.
    return std::binary_search(kCp932SecondCodes.begin(), kCp932SecondCodes.end(), code);
}

quint16 cp932Code(char16_t character)
{
    static const Cp932Writing writing;
    return writing.code(character);
}

TextReading readCp932(QByteArrayView bytes)
{
    const Cp932SecondCodes &secondCodes = Cp932SecondCodes::instance();
    TextReading reading;
    reading.text = QString(bytes.size(), Qt::Uninitialized); // never more than one unit a byte
    char16_t *out = reinterpret_cast<char16_t *>(reading.text.data());
    forEachCode(
        bytes,
        [&](quint16 code, char16_t character) {
            *out++ = character;
            // A second code reads as a character that is written as another code, so saving the
            // text would change these bytes.
            if (code >= 0x100 && secondCodes.contains(code))
                reading.writesBackAsRead = false;
        },
        [&](uchar b) {
            *out++ = standInFor(b);
            ++reading.standIns;
        });
    // A pair that reads as a character fills one unit for two bytes, and the unset tail is cut
    // off: 0x82 0xA0 0x41 leaves two of three units.
    reading.text.truncate(out - reinterpret_cast<const char16_t *>(reading.text.constData()));
    return reading;
}

QString decodeCp932(QByteArrayView bytes)
{
    return readCp932(bytes).text;
}

Cp932Profile cp932Profile(QByteArrayView bytes)
{
    const uchar *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    Cp932Profile profile;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar b = data[i];
        if (b < 0x80)
            continue;
        ++profile.beyondAscii;
        if (b >= 0xA1 && b <= 0xDF) {
            ++profile.halfWidthKatakana;
            continue;
        }
        // The order of the tests matters: i moves only after the next byte is known to exist and
        // to be a trail byte. Moving it also makes a pair count once.
        const bool character = isCp932LeadByte(b)
                                   ? i + 1 < size && isCp932TrailByte(data[i + 1])
                                         && cp932CharacterOfPair(b, data[++i]) != kNoCharacter
                                   : cp932Character(b) != kNoCharacter;
        if (!character)
            return {false, 0, 0};
    }
    return profile;
}

QList<Cp932Unencodable> findUnencodableCp932(QStringView text)
{
    QList<Cp932Unencodable> found;
    forEachCp932Code(
        text,
        [](qsizetype, quint16) {},
        [](uchar) {},
        [&found](qsizetype position, char32_t codePoint) {
            found.append({position, codePoint});
        });
    return found;
}

QByteArray replacementBytes(char32_t codePoint, Cp932Replacement replacement)
{
    switch (replacement) {
    case Cp932Replacement::HtmlNumericReference:
        // U+1F600 becomes &#x1F600; with only the digits put in capitals.
        return "&#x" + QByteArray::number(uint(codePoint), 16).toUpper() + ';';
    case Cp932Replacement::QuestionMark:
        break;
    }
    return QByteArrayLiteral("?");
}

QByteArray encodeCp932(QStringView text, Cp932Replacement replacement)
{
    std::string bytes; // grows much faster byte by byte than a QByteArray does
    // Two bytes a unit covers every pair; references can outgrow that, and the string then grows.
    bytes.reserve(size_t(text.size()) * 2);
    forEachCp932Code(
        text,
        [&bytes](qsizetype, quint16 code) {
            // The lead byte goes first: 0x82A0 is written as 0x82, then 0xA0.
            if (code >= 0x100)
                bytes.push_back(char(code >> 8));
            bytes.push_back(char(code & 0xFF));
        },
        [&bytes](uchar b) { bytes.push_back(char(b)); },
        [&bytes, replacement](qsizetype, char32_t codePoint) {
            bytes += replacementBytes(codePoint, replacement).toStdString();
        });
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}
