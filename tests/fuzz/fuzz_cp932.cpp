// The CP932 codec from any bytes: reading then writing gives the bytes back, but for the
// characters that have several codes, which come back as the one the system writes. And from any
// text: what is written reads back as the text, with each character the code page cannot hold
// replaced, and only such characters are replaced.

#include "fuzzsupport.h"

#include "text/cp932.h"

using namespace Qt::StringLiterals;

namespace {

// The five bytes Windows reads as characters of its own, which the system's converter refuses.
bool isWindowsOnlyCharacter(char16_t unit)
{
    return unit == 0x0080 || (unit >= 0xF8F0 && unit <= 0xF8F3);
}

void bytesComeBack(QByteArrayView bytes)
{
    const QString text = decodeCp932(bytes);
    FUZZ_CHECK(text.size() <= bytes.size());
    FUZZ_CHECK(findUnencodableCp932(text).isEmpty());
    for (auto replacement :
         {Cp932Replacement::HtmlNumericReference, Cp932Replacement::QuestionMark}) {
        const QByteArray written = encodeCp932(text, replacement);
        FUZZ_CHECK(sameUpToPreferredCodes(bytes, written));
        FUZZ_CHECK(decodeCp932(written) == text);
    }
}

// The character that starts at position; a lone surrogate stands for itself.
char32_t codePointAt(QStringView text, qsizetype position)
{
    const QChar unit = text[position];
    if (unit.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[position + 1]);
    return unit.unicode();
}

// text with every character at the given positions replaced by replacement(code point).
template<typename Replacement>
QString withReplaced(QStringView text, const QList<Cp932Unencodable> &found, Replacement replacement)
{
    QString result;
    qsizetype copied = 0;
    for (const Cp932Unencodable &character : found) {
        result += text.sliced(copied, character.position - copied);
        result += replacement(character.codePoint);
        copied = character.position + (character.codePoint > 0xFFFF ? 2 : 1);
    }
    result += text.sliced(copied);
    return result;
}

void textReadsBack(const QString &text)
{
    const QList<Cp932Unencodable> found = findUnencodableCp932(text);
    qsizetype next = 0;
    for (const Cp932Unencodable &character : found) {
        FUZZ_CHECK(character.position >= next && character.position < text.size());
        FUZZ_CHECK(codePointAt(text, character.position) == character.codePoint);
        if (character.codePoint <= 0xFFFF) {
            const char16_t unit = char16_t(character.codePoint);
            FUZZ_CHECK(!isWindowsOnlyCharacter(unit) && !systemCp932RoundTrips(unit));
        }
        next = character.position + (character.codePoint > 0xFFFF ? 2 : 1);
    }
    // Stand-ins are bytes: side by side they may form a character, so they need not read back.
    if (hasCp932StandIn(text))
        return;
    const QString questionMarks = withReplaced(text, found, [](char32_t) { return u"?"_s; });
    FUZZ_CHECK(decodeCp932(encodeCp932(text, Cp932Replacement::QuestionMark)) == questionMarks);
    const QString references = withReplaced(text, found, [](char32_t codePoint) {
        return u"&#x%1;"_s.arg(QString::number(uint(codePoint), 16).toUpper());
    });
    FUZZ_CHECK(decodeCp932(encodeCp932(text, Cp932Replacement::HtmlNumericReference)) == references);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bytesComeBack(QByteArrayView(data, qsizetype(size)));
    textReadsBack(utf16FromBytes(data, size));
    return 0;
}
