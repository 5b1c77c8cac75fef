/*
 * Gives the fuzz targets an independent second opinion on text conversion, mostly by asking the
 * system's iconv instead of the codecs under test. The converters used for single characters and
 * EUC-JP text are opened once, kept for the life of the process and reset before each conversion,
 * so one input cannot affect the next. The comparison helpers build on these answers and on a few
 * byte-range rules. A converter that cannot be opened ends the run, whereas input that does not
 * convert comes back as an empty result.
 */
#include "fuzzsupport.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>

namespace {

// Converts one whole character; nothing when any of it does not convert.
QByteArray convertOne(iconv_t cd, QByteArrayView input)
{
    // The copy below is unchecked, so a code may be four bytes long at most.
    char inBuffer[4];
    char outBuffer[8];
    std::copy(input.begin(), input.end(), inBuffer);
    char *in = inBuffer;
    char *out = outBuffer;
    size_t inLeft = size_t(input.size());
    size_t outLeft = sizeof outBuffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1) || inLeft != 0)
        return {};
    return QByteArray(outBuffer, out - outBuffer);
}

iconv_t openOrFail(const char *to, const char *from)
{
    const iconv_t cd = iconv_open(to, from);
    // fuzzFailure aborts, so an invalid descriptor never reaches a caller.
    if (cd == iconv_t(-1))
        fuzzFailure("iconv_open", __FILE__, __LINE__);
    return cd;
}

// Whether the system's converter takes the byte for the start of a two-byte code: alone it is
// incomplete input there. Asked of the system, not copied from the codec, so that the check
// stands on its own.
bool isLeadByte(uchar b)
{
    static const std::array<bool, 256> leads = [] {
        const iconv_t cd = openOrFail("UTF-16LE", "CP932");
        std::array<bool, 256> table{};
        for (int byte = 0; byte < 256; ++byte) {
            char in[1] = {char(byte)};
            char out[8];
            char *inAt = in;
            char *outAt = out;
            size_t inLeft = 1;
            size_t outLeft = sizeof out;
            // EINVAL means the input stops in the middle of a character; a byte that is simply
            // invalid gives EILSEQ and stays false. errno is read only after a failed call, since
            // success does not clear it.
            table[byte] = iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == size_t(-1)
                          && errno == EINVAL;
        }
        iconv_close(cd);
        return table;
    }();
    return leads[b];
}

bool isTrailByte(uchar b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The rows that hold second codes of characters coded elsewhere as well: the NEC special
// characters (0x87), the NEC-selected IBM extensions (0xED, 0xEE) and the IBM extensions
// (0xFA to 0xFC).
bool isRowWithSecondCodes(uchar lead)
{
    return lead == 0x87 || lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC);
}

} // namespace

void fuzzFailure(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s at %s:%d\n", condition, file, line);
    std::abort();
}

QString utf16FromBytes(const uint8_t *data, size_t size)
{
    // An odd last byte is dropped: five bytes give two units. The low byte comes first, so 0x42
    // 0x30 becomes U+3042; unpaired surrogates are kept as they are.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
    return text;
}

void startOffscreenApplication(int *argc, char ***argv)
{
    // Must be set before the application is constructed, because Qt chooses its platform plugin
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
}

std::optional<char16_t> systemCp932Character(QByteArrayView code)
{
    static const iconv_t cd = openOrFail("UTF-16LE", "CP932");
    const QByteArray unit = convertOne(cd, code);
    // A failed conversion leaves no bytes and a surrogate pair would leave four; neither is a
    // single unit.
    if (unit.size() != 2)
        return std::nullopt;
    return char16_t(uchar(unit[0]) | uchar(unit[1]) << 8);
}

bool systemCp932RoundTrips(char16_t character)
{
    static const iconv_t cd = openOrFail("CP932", "UTF-16LE");
    const char unit[2] = {char(character & 0xFF), char(character >> 8)};
    const QByteArray code = convertOne(cd, QByteArrayView(unit, 2));
    return !code.isEmpty() && systemCp932Character(code) == character;
}

std::optional<QString> systemEucJpMsText(QByteArrayView bytes)
{
    static const iconv_t cd = openOrFail("UTF-16LE", "EUC-JP-MS");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray in = bytes.toByteArray();
    QByteArray out(2 * in.size() + 2, Qt::Uninitialized); // a unit a byte at the most
    char *inAt = in.data();
    char *outAt = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    // A code cut short at the end fails too, so the result covers the whole input or is absent;
    // empty input gives an empty text.
    if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == size_t(-1) || inLeft != 0)
        return std::nullopt;
    return utf16FromBytes(reinterpret_cast<const uint8_t *>(out.constData()),
                          size_t(outAt - out.data()));
}

bool hasCp932StandIn(QStringView text)
{
    // Units are looked at singly, so the second half of a proper pair counts too: U+10000 is D800
    // DC00 and gives true.
    return std::any_of(text.begin(), text.end(), [](QChar unit) {
        return unit.unicode() >= 0xDC00 && unit.unicode() <= 0xDCFF;
    });
}

bool sameUpToPreferredCodes(QByteArrayView original, QByteArrayView written)
{
    // A second code is as long as the preferred one, so equal sizes keep both sequences in step.
    if (original.size() != written.size())
        return false;
    // Walks original code by code as a reader does: a lead byte takes the trail byte after it.
    for (qsizetype i = 0; i < original.size(); ++i) {
        const bool pair = i + 1 < original.size() && isLeadByte(uchar(original[i]))
                          && isTrailByte(uchar(original[i + 1]));
        if (!pair) {
            if (original[i] != written[i])
                return false;
            continue;
        }
        const QByteArrayView was = original.sliced(i, 2);
        const QByteArrayView now = written.sliced(i, 2);
        ++i;
        if (was == now)
            continue;
        if (!isRowWithSecondCodes(uchar(was[0])))
            return false;
        // For example 0x87 0x90 may come back as 0x81 0xE0, since both read as U+2252. The test
        // for a missing character matters because two failed lookups would compare equal.
        const std::optional<char16_t> character = systemCp932Character(was);
        if (!character || character != systemCp932Character(now))
            return false;
    }
    return true;
}

char32_t codePointAt(QStringView text, qsizetype position)
{
    const QChar unit = text[position];
    if (unit.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[position + 1]);
    return unit.unicode();
}

// Entries must not repeat or overlap, and a surrogate pair takes two positions. Whether the list
// is complete is not checked here.
bool listsUnencodableInOrder(QStringView text, const QList<Cp932Unencodable> &found)
{
    qsizetype next = 0;
    for (const Cp932Unencodable &character : found) {
        if (character.position < next || character.position >= text.size()
            || codePointAt(text, character.position) != character.codePoint)
            return false;
        next = character.position + (character.codePoint > 0xFFFF ? 2 : 1);
    }
    return true;
}

// Needs a list that passes listsUnencodableInOrder, or the slice lengths could be negative. With
// one entry at position 1 for a pair in a four-unit text, unit 0 is copied, the replacement added,
// and copying resumes at 3.
QString withReplaced(QStringView text,
                     const QList<Cp932Unencodable> &found,
                     Cp932Replacement replacement)
{
    QString result;
    qsizetype copied = 0;
    for (const Cp932Unencodable &character : found) {
        result += text.sliced(copied, character.position - copied);
        result += QString::fromLatin1(replacementBytes(character.codePoint, replacement));
        copied = character.position + (character.codePoint > 0xFFFF ? 2 : 1);
    }
    result += text.sliced(copied);
    return result;
}
