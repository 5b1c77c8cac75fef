// A text file from any bytes, read and written back: every lone CR becomes CR LF, the text ends
// in exactly one CR LF (the one a file already ends with is not doubled), and every other byte is
// unchanged, but for the characters with several codes, which come back as the one the system
// writes.

#include "fuzzsupport.h"

#include "core/textformat.h"

namespace {

// The file-format rules applied to the bytes themselves. CR and LF are never part of a two-byte
// code, so they can be found byte by byte.
QByteArray expectedFileBytes(QByteArrayView bytes)
{
    QByteArray expected;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        expected += bytes[i];
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            expected += '\n';
    }
    if (!expected.endsWith("\r\n"))
        expected += "\r\n";
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString text = textFromFileBytes(bytes);
    const QByteArray written = fileBytesFromText(text, Cp932Replacement::HtmlNumericReference);
    FUZZ_CHECK(sameUpToPreferredCodes(expectedFileBytes(bytes), written));
    FUZZ_CHECK(textFromFileBytes(written) == text);
    return 0;
}
