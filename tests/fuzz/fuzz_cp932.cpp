// The CP932 codec from any bytes: reading then writing gives the bytes back, but for the
// characters that have several codes, which come back as the one the system writes. And from any
// text: what is written reads back as the text, with each character the code page cannot hold
// replaced, and only such characters are replaced.

#include "fuzzsupport.h"

#include "text/cp932.h"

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

void textReadsBack(const QString &text)
{
    const QList<Cp932Unencodable> found = findUnencodableCp932(text);
    FUZZ_CHECK(listsUnencodableInOrder(text, found));
    for (const Cp932Unencodable &character : found) {
        if (character.codePoint <= 0xFFFF) {
            const char16_t unit = char16_t(character.codePoint);
            FUZZ_CHECK(!isWindowsOnlyCharacter(unit) && !systemCp932RoundTrips(unit));
        }
    }
    // Stand-ins are bytes: side by side they may form a character, so they need not read back.
    if (hasCp932StandIn(text))
        return;
    for (auto replacement :
         {Cp932Replacement::HtmlNumericReference, Cp932Replacement::QuestionMark}) {
        FUZZ_CHECK(decodeCp932(encodeCp932(text, replacement))
                   == withReplaced(text, found, replacement));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bytesComeBack(QByteArrayView(data, qsizetype(size)));
    textReadsBack(utf16FromBytes(data, size));
    return 0;
}
