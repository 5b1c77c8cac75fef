// A text file from any bytes, read and written back in the form it was recognised in. Writing is
// stable: reading and writing the written bytes again gives exactly those bytes. A file whose
// every line ends in its form's own line break, the last one included, comes back as its very
// bytes. In the encodings that keep ASCII as it is, the file-format rules applied to the bytes
// themselves say what comes back: a CR LF file has every lone CR made CR LF and ends in exactly
// one CR LF; a Unix file ends in an LF; every other byte is unchanged, duplicate codes included.

#include "fuzzsupport.h"

#include "text/textformat.h"

namespace {

bool isUtf16(FileEncoding encoding)
{
    return encoding == FileEncoding::Utf16LeWithBom || encoding == FileEncoding::Utf16BeWithBom;
}

// The units of the bytes after the byte-order mark: 16-bit units in UTF-16 (an odd last byte
// left out), single bytes otherwise, where CR and LF are never part of a longer code.
QList<char16_t> fileUnits(QByteArrayView bytes, FileEncoding encoding)
{
    const QByteArrayView content = bytes.sliced(byteOrderMark(encoding).size());
    QList<char16_t> units;
    if (!isUtf16(encoding)) {
        for (char b : content)
            units.append(uchar(b));
        return units;
    }
    const bool little = encoding == FileEncoding::Utf16LeWithBom;
    for (qsizetype i = 0; i + 1 < content.size(); i += 2) {
        const uchar first = uchar(content[i]);
        const uchar second = uchar(content[i + 1]);
        units.append(little ? char16_t(first | second << 8) : char16_t(first << 8 | second));
    }
    return units;
}

LineBreaks expectedLineBreaks(const QList<char16_t> &units)
{
    return units.contains(u'\n') && !units.contains(u'\r') ? LineBreaks::Lf : LineBreaks::CrLf;
}

// Whether every line ends in the form's line break: a CR only as part of CR LF, the last units
// a line break, and no odd byte after it.
bool endsEveryLineInItsBreak(QByteArrayView bytes, const QList<char16_t> &units, FileForm form)
{
    const qsizetype contentSize = bytes.size() - byteOrderMark(form.encoding).size();
    if (units.isEmpty() || (isUtf16(form.encoding) && contentSize % 2 != 0))
        return false;
    if (form.lineBreaks == LineBreaks::Lf)
        return units.constLast() == u'\n';
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (units[i] == u'\r' && (i + 1 == units.size() || units[i + 1] != u'\n'))
            return false;
    }
    return units.size() >= 2 && units.constLast() == u'\n' && units[units.size() - 2] == u'\r';
}

// The file-format rules applied to the bytes of a file in an encoding that keeps ASCII as it is.
QByteArray expectedFileBytes(QByteArrayView bytes, LineBreaks lineBreaks)
{
    if (lineBreaks == LineBreaks::Lf)
        return bytes.endsWith('\n') ? bytes.toByteArray() : bytes.toByteArray() + '\n';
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
    const FileText read = readFileText(bytes);
    const FileForm form = read.form.form;
    const QByteArray written = fileBytesFromText(read.text,
                                                 read.form,
                                                 Cp932Replacement::HtmlNumericReference);
    const FileText again = readFileText(written);
    FUZZ_CHECK(again.text == read.text);
    FUZZ_CHECK(fileBytesFromText(again.text, again.form, Cp932Replacement::HtmlNumericReference)
               == written);

    const QList<char16_t> units = fileUnits(bytes, form.encoding);
    FUZZ_CHECK(form.lineBreaks == expectedLineBreaks(units));
    if (endsEveryLineInItsBreak(bytes, units, form))
        FUZZ_CHECK(written == bytes);
    if (!isUtf16(form.encoding))
        FUZZ_CHECK(written == expectedFileBytes(bytes, form.lineBreaks));
    return 0;
}
