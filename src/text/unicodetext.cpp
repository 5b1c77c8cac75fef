#include "text/unicodetext.h"

#include "text/standin.h"

#include <string>

namespace {

bool isContinuation(uchar b)
{
    return b >= 0x80 && b <= 0xBF;
}

// The length of the valid UTF-8 sequence that starts at bytes[i], or 0 when none does. The second
// byte's range rules out overlong forms, surrogates and code points beyond U+10FFFF.
int sequenceLength(QByteArrayView bytes, qsizetype i)
{
    const uchar lead = uchar(bytes[i]);
    if (lead < 0x80)
        return 1;
    int length;
    uchar secondLow = 0x80;
    uchar secondHigh = 0xBF;
    // C0 and C1 are left out as leads because they could only start overlong forms of characters
    // below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would encode less than 0x800, and after ED one above 9F
        // would give a surrogate: E0 80 80 is refused here.
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would encode less than 0x10000, and after F4 one above
        // 8F would pass U+10FFFF.
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return 0;
    }
    // This must precede the reads below, which would otherwise run past the end on a sequence cut
    // short.
    if (bytes.size() - i < length)
        return 0;
    const uchar second = uchar(bytes[i + 1]);
    if (second < secondLow || second > secondHigh)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (!isContinuation(uchar(bytes[i + k])))
            return 0;
    }
    return length;
}

// Requires a nonzero length from sequenceLength for the same i, as nothing is checked again. E3 81
// 82 gives 3, then 0x3 << 6 | 0x01 = 0xC1, then 0xC1 << 6 | 0x02 = U+3042.
char32_t codePointOf(QByteArrayView bytes, qsizetype i, int length)
{
    // Indexed by sequence length, to strip the length marker from the lead byte; entry 0 is only a
    // filler.
    static constexpr uchar leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t codePoint = uchar(bytes[i]) & leadMask[length];
    for (int k = 1; k < length; ++k)
        codePoint = codePoint << 6 | (uchar(bytes[i + k]) & 0x3F);
    return codePoint;
}

// The limits are where the payload outgrows 7, 11 and 16 bits. Surrogates are not refused here, so
// encodeUtf8 must sort them out first.
void appendUtf8(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(char(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(char(0xC0 | codePoint >> 6));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(char(0xE0 | codePoint >> 12));
        out.push_back(char(0x80 | (codePoint >> 6 & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(char(0xF0 | codePoint >> 18));
        out.push_back(char(0x80 | (codePoint >> 12 & 0x3F)));
        out.push_back(char(0x80 | (codePoint >> 6 & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    }
}

// Reads two bytes, so the caller must ensure that i + 1 is within bytes. Going through uchar keeps
// a byte above 7F from being sign-extended into the other half of the unit.
char16_t unitAt(QByteArrayView bytes, qsizetype i, ByteOrder order)
{
    const uchar first = uchar(bytes[i]);
    const uchar second = uchar(bytes[i + 1]);
    return order == ByteOrder::LittleEndian ? char16_t(first | second << 8)
                                            : char16_t(first << 8 | second);
}

} // namespace

bool isMultiByteUtf8(QByteArrayView bytes)
{
    bool multiByte = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequenceLength(bytes, i);
        if (length == 0)
            return false;
        multiByte = multiByte || length > 1;
        i += length;
    }
    // Pure ASCII and empty input end here with false, though both are valid UTF-8.
    return multiByte;
}

QString decodeUtf8(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized); // never more than one unit a byte
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            *out++ = b;
            ++i;
            continue;
        }
        const int length = sequenceLength(bytes, i);
        // Only one byte is consumed, so the next is tried as a lead of its own: E3 81 41 becomes
        // U+DCE3, U+DC81 and then a plain A.
        if (length == 0) {
            *out++ = standInFor(b);
            ++i;
            continue;
        }
        const char32_t codePoint = codePointOf(bytes, i, length);
        // Only four-byte sequences get here, so the two units written still fit the
        // one-unit-a-byte buffer.
        if (codePoint >= 0x10000) {
            *out++ = QChar::highSurrogate(codePoint);
            *out++ = QChar::lowSurrogate(codePoint);
        } else {
            *out++ = char16_t(codePoint);
        }
        i += length;
    }
    // Drops the tail that was never written and is still uninitialized.
    text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}

QByteArray encodeUtf8(QStringView text)
{
    std::string bytes; // grows much faster byte by byte than a QByteArray does
    // Enough for any text: a unit on its own takes at most three bytes, and a pair takes four for
    // its two units.
    bytes.reserve(size_t(text.size()) * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes.push_back(char(unit));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
                   && text[i + 1].isLowSurrogate()) {
            // A pair first: the low half of a real character may lie in the stand-ins' range.
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (isStandIn(unit)) {
            // The raw byte goes out by itself; passing the unit to appendUtf8 would write a
            // three-byte sequence instead.
            bytes.push_back(char(standInByte(unit)));
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, QChar::ReplacementCharacter);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

bool utf16DecodesStrictly(QByteArrayView bytes, ByteOrder order)
{
    if (bytes.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char16_t unit = unitAt(bytes, i, order);
        if (!QChar::isSurrogate(unit))
            continue;
        // The bound comes before unitAt, so a high surrogate in the last unit is refused without
        // reading past the end.
        if (!QChar::isHighSurrogate(unit) || i + 3 >= bytes.size()
            || !QChar::isLowSurrogate(unitAt(bytes, i + 2, order)))
            return false;
        // Together with the loop's own step this passes both halves, so the low one is not then
        // taken for a lone surrogate.
        i += 2;
    }
    return true;
}

QString decodeUtf16(QByteArrayView bytes, ByteOrder order)
{
    QString text(bytes.size(), Qt::Uninitialized); // at most one unit a byte: a stand-in each
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    // Rounded down to whole units: 7 bytes give 6, and the byte at index 6 is left for the end.
    const qsizetype even = bytes.size() & ~qsizetype(1);
    for (qsizetype i = 0; i < even; i += 2) {
        const char16_t unit = unitAt(bytes, i, order);
        // A surrogate without its partner is split by file position, whatever the byte order: the
        // little-endian bytes 00 D8 become U+DC00 and U+DCD8.
        if (!QChar::isSurrogate(unit)) {
            *out++ = unit;
        } else if (QChar::isHighSurrogate(unit) && i + 3 < even
                   && QChar::isLowSurrogate(unitAt(bytes, i + 2, order))) {
            *out++ = unit;
            *out++ = unitAt(bytes, i + 2, order);
            i += 2;
        } else {
            *out++ = standInFor(uchar(bytes[i]));
            *out++ = standInFor(uchar(bytes[i + 1]));
        }
    }
    if (even < bytes.size())
        *out++ = standInFor(uchar(bytes[even]));
    text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}

QByteArray encodeUtf16(QStringView text, ByteOrder order)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    const auto append = [&bytes, order](char16_t unit) {
        if (order == ByteOrder::LittleEndian) {
            bytes.append(char(unit & 0xFF));
            bytes.append(char(unit >> 8));
        } else {
            bytes.append(char(unit >> 8));
            bytes.append(char(unit & 0xFF));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A pair first: the low half of a real character may lie in the stand-ins' range.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            append(unit);
            append(text[++i].unicode());
        } else if (isStandIn(unit)) {
            bytes.append(char(standInByte(unit)));
        } else {
            append(unit);
        }
    }
    return bytes;
}
