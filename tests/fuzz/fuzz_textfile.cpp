// A text file from any bytes, read in the form recognised or, where the input begins with a byte
// from 0x01 to 0x09, in the encoding that byte chooses, and written back in that form. Writing is
// stable: reading the written bytes in the same encoding and writing them again gives exactly
// those bytes. A file whose every line ends in its form's own line break, the last one included,
// comes back as its very bytes. In the encodings that keep ASCII as it is (and CR and LF as
// themselves, ISO-2022-JP too), the file-format rules applied to the bytes themselves say what
// comes back: a CR LF file has every lone CR made CR LF and ends in exactly one CR LF; a Unix
// file ends in an LF; every other byte is unchanged, duplicate codes and escape sequences
// included, but for switches of ISO-2022-JP modes after the last line break, which hold no text.

#include "fuzzsupport.h"

#include "text/textformat.h"

namespace {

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
    const bool little = encoding == FileEncoding::Utf16LeWithBom
                        || encoding == FileEncoding::Utf16Le;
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

// The bytes without the switches of ISO-2022-JP modes that follow the last line break: they hold
// no text, and belong to no line of the text.
QByteArrayView withoutTrailingDesignations(QByteArrayView bytes, LineBreaks lineBreaks)
{
    qsizetype end = bytes.lastIndexOf(lineBreaks == LineBreaks::Lf ? '\n' : '\r') + 1;
    if (end == 0)
        return bytes;
    if (lineBreaks == LineBreaks::CrLf && end < bytes.size() && bytes[end] == '\n')
        ++end;
    for (qsizetype i = end; i < bytes.size(); i += 3) {
        const QByteArrayView sequence = bytes.sliced(i).first(qMin(bytes.size() - i, qsizetype(3)));
        if (sequence != "\x1B(B" && sequence != "\x1B(J" && sequence != "\x1B(I"
            && sequence != "\x1B$B" && sequence != "\x1B$@")
            return bytes;
    }
    return bytes.first(end);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArrayView bytes(data, qsizetype(size));
    std::optional<FileEncoding> chosen;
    if (!bytes.isEmpty() && bytes[0] >= 0x01 && bytes[0] <= 0x09) {
        chosen = kEveryFileEncoding[bytes[0] - 1];
        bytes = bytes.sliced(1);
    }
    const FileText read = readFileText(bytes, chosen);
    const FileForm form = read.form.form;
    const QByteArray written = fileBytesFromText(read.text,
                                                 read.form,
                                                 Cp932Replacement::HtmlNumericReference);
    const FileText again = readFileText(written, form.encoding);
    FUZZ_CHECK(again.text == read.text);
    FUZZ_CHECK(again.form.form == form);
    FUZZ_CHECK(fileBytesFromText(again.text, again.form, Cp932Replacement::HtmlNumericReference)
               == written);

    const QList<char16_t> units = fileUnits(bytes, form.encoding);
    FUZZ_CHECK(form.lineBreaks == expectedLineBreaks(units));
    if (endsEveryLineInItsBreak(bytes, units, form))
        FUZZ_CHECK(written == bytes);
    if (form.encoding == FileEncoding::Iso2022Jp)
        FUZZ_CHECK(written
                   == expectedFileBytes(withoutTrailingDesignations(bytes, form.lineBreaks),
                                        form.lineBreaks));
    else if (!isUtf16(form.encoding))
        FUZZ_CHECK(written == expectedFileBytes(bytes, form.lineBreaks));
    return 0;
}
