/*
 * Turns a file's bytes into text and text back into bytes, working out the encoding from the bytes
 * when the caller names none. Recognition is a chain of tests in which the first that holds wins,
 * so their order is part of the result. The winning test either hands the bytes to read(), which
 * cuts off the byte-order mark and decodes the rest, or passes on a reading made while testing. A
 * chosen encoding skips the chain and is only matched to the mark the bytes have. Encoding adds no
 * mark: byteOrderMark() gives it separately.
 */
#include "text/fileencoding.h"

#include "text/eucjp.h"
#include "text/htmlcharset.h"
#include "text/iso2022jp.h"
#include "text/unicodetext.h"

#include <cstring>

namespace {

bool isAscii(QByteArrayView bytes)
{
    // Eight bytes at a time: this runs over every file that is not UTF-8.
    constexpr quint64 kHighBits = 0x8080808080808080;
    const char *data = bytes.data();
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        // Copied rather than read through a cast pointer, since data + i need not be aligned for a
        // quint64. The mask is the same in either byte order.
        std::memcpy(&word, data + i, 8);
        if (word & kHighBits)
            return false;
    }
    // The up to seven bytes left over: of 13 bytes, one word covers eight and this loop five.
    // Empty input passes both loops and counts as ASCII.
    for (; i < bytes.size(); ++i) {
        if (uchar(data[i]) >= 0x80)
            return false;
    }
    return true;
}

// A single CR anywhere gives false, and so does text without a line break.
bool endsLinesInLf(QByteArrayView bytes)
{
    return bytes.contains('\n') && !bytes.contains('\r');
}

// The UTF-16 byte order whose NUL pattern the bytes show: the high byte of most units NUL, the
// low byte not, as in text that is mostly ASCII. The bytes must also read without a stand-in.
std::optional<ByteOrder> utf16ByteOrderOfNuls(QByteArrayView bytes)
{
    // The even size also keeps bytes[i + 1] in range in the loop below.
    if (bytes.isEmpty() || bytes.size() % 2 != 0 || !bytes.contains('\0'))
        return std::nullopt;
    qsizetype nulFirst = 0;
    qsizetype nulSecond = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const bool first = bytes[i] == '\0';
        const bool second = bytes[i + 1] == '\0';
        // A pair of two NULs counts for neither order but still counts in pairs, so it weighs
        // against both.
        nulFirst += first && !second;
        nulSecond += second && !first;
    }
    const qsizetype pairs = bytes.size() / 2;
    // More than half of the pairs must agree, which at most one order can reach. 41 00 42 00 42 30
    // has nulSecond 2 of 3 pairs, and 4 > 3 gives little-endian; with 41 00 42 30 it is 1 of 2,
    // and 2 > 2 fails.
    const std::optional<ByteOrder> order = 2 * nulSecond > pairs  ? ByteOrder::LittleEndian
                                           : 2 * nulFirst > pairs ? ByteOrder::BigEndian
                                                                  : std::optional<ByteOrder>();
    if (order && !utf16DecodesStrictly(bytes, *order))
        return std::nullopt;
    return order;
}

// Whether the bytes read without a stand-in in an encoding that a page declares.
bool decodesStrictly(QByteArrayView bytes, FileEncoding declared)
{
    switch (declared) {
    case FileEncoding::Cp932:
        return cp932Profile(bytes).strict;
    case FileEncoding::EucJp:
        return readEucJpStrictly(bytes).has_value();
    case FileEncoding::Iso2022Jp:
        return iso2022JpDecodesStrictly(bytes);
    default: // UTF-8: a page that declares UTF-16 is read as UTF-8 too
        return isAscii(bytes) || isMultiByteUtf8(bytes);
    }
}

FileReading read(QByteArrayView bytes, FileEncoding encoding)
{
    // The mark's length is cut off without comparing the bytes, so an encoding with a mark may be
    // passed only for bytes that begin with it.
    const QByteArrayView content = bytes.sliced(byteOrderMark(encoding).size());
    TextReading reading;
    switch (encoding) {
    case FileEncoding::Cp932:
        reading = readCp932(content);
        break;
    case FileEncoding::EucJp:
        reading = readEucJp(content);
        break;
    case FileEncoding::Iso2022Jp:
        reading = readIso2022Jp(content);
        break;
    // The Unicode decoders give text alone, so writesBackAsRead keeps the value a new TextReading
    // has.
    default:
        reading.text = decodeFileText(content, encoding);
        break;
    }
    return {encoding, std::move(reading.text), reading.writesBackAsRead};
}

// The encoding an HTML page declares, of those the program writes.
std::optional<FileEncoding> declaredEncoding(QByteArrayView bytes)
{
    const std::optional<DeclaredCharset> charset = declaredHtmlCharset(bytes);
    return charset ? encodingOfCharsetLabel(charset->label) : std::nullopt;
}

// Bytes beyond ASCII that are no Unicode: code page 932 or EUC-JP.
FileReading readCp932OrEucJp(QByteArrayView bytes)
{
    // Stops at the first byte that is no character, and where it succeeds the text is kept, so
    // that EUC-JP needs no second reading.
    if (std::optional<TextReading> eucJp = readEucJpStrictly(bytes)) {
        const Cp932Profile cp932 = cp932Profile(bytes);
        // EUC-JP's A4 A2 (あ) is two half-width katakana in code page 932: 2 of 2 beyond ASCII, and
        // 4 > 2 decides for EUC-JP. Exactly half is not enough.
        const bool mostlyHalfWidthKatakana = 2 * cp932.halfWidthKatakana > cp932.beyondAscii;
        if (cp932.strict && !mostlyHalfWidthKatakana)
            return read(bytes, FileEncoding::Cp932);
        return {FileEncoding::EucJp, std::move(eucJp->text), eucJp->writesBackAsRead};
    }
    TextReading cp932 = readCp932(bytes);
    if (cp932.standIns > 0) {
        TextReading eucJp = readEucJp(bytes);
        if (eucJp.standIns < cp932.standIns)
            return {FileEncoding::EucJp, std::move(eucJp.text), eucJp.writesBackAsRead};
    }
    return {FileEncoding::Cp932, std::move(cp932.text), cp932.writesBackAsRead};
}

FileReading readRecognized(QByteArrayView bytes)
{
    for (FileEncoding withBom :
         {FileEncoding::Utf8WithBom, FileEncoding::Utf16LeWithBom, FileEncoding::Utf16BeWithBom}) {
        if (bytes.startsWith(byteOrderMark(withBom)))
            return read(bytes, withBom);
    }
    const bool ascii = isAscii(bytes);
    if (!ascii && isMultiByteUtf8(bytes))
        return read(bytes, FileEncoding::Utf8);
    const std::optional<FileEncoding> declared = declaredEncoding(bytes);
    // Must come before the line-break rule for ASCII, which would give a CR LF page code page 932
    // despite its declaration.
    if (ascii && declared == FileEncoding::Utf8)
        return read(bytes, FileEncoding::Utf8);
    // UTF-16 text of ASCII characters has no byte from 0x80 up, so ascii is true for it. Tested
    // after the ASCII fallback, it would be read as one character per byte, NULs included.
    if (const std::optional<ByteOrder> order = utf16ByteOrderOfNuls(bytes)) {
        return read(bytes,
                    order == ByteOrder::LittleEndian ? FileEncoding::Utf16Le
                                                     : FileEncoding::Utf16Be);
    }
    // ISO-2022-JP is a seven-bit encoding and passes for ASCII as well, so its escapes are looked
    // for before the ASCII fallback.
    if (hasIso2022JpEscape(bytes) && (ascii || iso2022JpDecodesStrictly(bytes)))
        return read(bytes, FileEncoding::Iso2022Jp);
    // A declaration that the bytes contradict is passed over. ASCII reads strictly in EUC-JP, so
    // an ASCII page that declares it is reported as EUC-JP whatever its line breaks.
    if (declared && decodesStrictly(bytes, declared.value()))
        return read(bytes, declared.value());
    if (ascii)
        return read(bytes, endsLinesInLf(bytes) ? FileEncoding::Utf8 : FileEncoding::Cp932);
    return readCp932OrEucJp(bytes);
}

// A chosen Unicode encoding with the byte-order mark that the bytes have.
FileEncoding withByteOrderMarkOf(QByteArrayView bytes, FileEncoding chosen)
{
    // Looks only for the mark of the chosen encoding. With UTF-16LE chosen, bytes that begin FE FF
    // get the form without a mark, and those two bytes stay in the content.
    const auto either = [bytes](FileEncoding withBom, FileEncoding without) {
        return bytes.startsWith(byteOrderMark(withBom)) ? withBom : without;
    };
    switch (chosen) {
    case FileEncoding::Utf8:
    case FileEncoding::Utf8WithBom:
        return either(FileEncoding::Utf8WithBom, FileEncoding::Utf8);
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16LeWithBom:
        return either(FileEncoding::Utf16LeWithBom, FileEncoding::Utf16Le);
    case FileEncoding::Utf16Be:
    case FileEncoding::Utf16BeWithBom:
        return either(FileEncoding::Utf16BeWithBom, FileEncoding::Utf16Be);
    case FileEncoding::Cp932:
    case FileEncoding::EucJp:
    case FileEncoding::Iso2022Jp:
        break;
    }
    return chosen;
}

} // namespace

FileEncoding recognizeFileEncoding(QByteArrayView bytes)
{
    // Decodes the whole text and drops it; a caller that needs the text too gets both from one
    // readFileBytes() call.
    return readRecognized(bytes).encoding;
}

bool isUtf16(FileEncoding encoding)
{
    return encoding == FileEncoding::Utf16LeWithBom || encoding == FileEncoding::Utf16BeWithBom
           || encoding == FileEncoding::Utf16Le || encoding == FileEncoding::Utf16Be;
}

QByteArrayView byteOrderMark(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8WithBom:
        return "\xEF\xBB\xBF";
    case FileEncoding::Utf16LeWithBom:
        return "\xFF\xFE";
    case FileEncoding::Utf16BeWithBom:
        return "\xFE\xFF";
    case FileEncoding::Cp932:
    case FileEncoding::Utf8:
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16Be:
    case FileEncoding::EucJp:
    case FileEncoding::Iso2022Jp:
        break;
    }
    // An empty view has size 0, so read() then keeps all the bytes.
    return {};
}

FileReading readFileBytes(QByteArrayView bytes, std::optional<FileEncoding> chosen)
{
    if (chosen)
        return read(bytes, withByteOrderMarkOf(bytes, *chosen));
    return readRecognized(bytes);
}

QString decodeFileText(QByteArrayView bytes, FileEncoding encoding)
{
    // Gives the text alone: whether it writes back as the same bytes is known only from read().
    switch (encoding) {
    case FileEncoding::Utf8:
    case FileEncoding::Utf8WithBom:
        return decodeUtf8(bytes);
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16LeWithBom:
        return decodeUtf16(bytes, ByteOrder::LittleEndian);
    case FileEncoding::Utf16Be:
    case FileEncoding::Utf16BeWithBom:
        return decodeUtf16(bytes, ByteOrder::BigEndian);
    case FileEncoding::EucJp:
        return decodeEucJp(bytes);
    case FileEncoding::Iso2022Jp:
        return decodeIso2022Jp(bytes);
    case FileEncoding::Cp932:
        break;
    }
    return decodeCp932(bytes);
}

QList<Cp932Unencodable> findUnencodable(QStringView text, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Cp932:
        return findUnencodableCp932(text);
    case FileEncoding::EucJp:
        return findUnencodableEucJp(text);
    case FileEncoding::Iso2022Jp:
        return findUnencodableIso2022Jp(text);
    // An encoding added to the enum lands here and reports nothing unless it gets a case of its
    // own.
    default: // Unicode holds every character
        return {};
    }
}

QByteArray encodeFileText(QStringView text, FileEncoding encoding, Cp932Replacement replacement)
{
    // The replacement matters only to the three Japanese encodings; the Unicode encoders are not
    // given it.
    switch (encoding) {
    case FileEncoding::Utf8:
    case FileEncoding::Utf8WithBom:
        return encodeUtf8(text);
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16LeWithBom:
        return encodeUtf16(text, ByteOrder::LittleEndian);
    case FileEncoding::Utf16Be:
    case FileEncoding::Utf16BeWithBom:
        return encodeUtf16(text, ByteOrder::BigEndian);
    case FileEncoding::EucJp:
        return encodeEucJp(text, replacement);
    case FileEncoding::Iso2022Jp:
        return encodeIso2022Jp(text, replacement);
    case FileEncoding::Cp932:
        break;
    }
    return encodeCp932(text, replacement);
}
