#include "text/textformat.h"

#include "text/standin.h"

#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kModelBreak = u"\r\n";

struct EncodingName
{
    FileEncoding encoding;
    QStringView name;
};

constexpr EncodingName kEncodingNames[] = {
    {FileEncoding::Cp932, u"CP932"},
    {FileEncoding::Utf8, u"UTF-8"},
    {FileEncoding::Utf8WithBom, u"UTF-8 BOM"},
    {FileEncoding::Utf16LeWithBom, u"UTF-16LE BOM"},
    {FileEncoding::Utf16BeWithBom, u"UTF-16BE BOM"},
};

bool isUtf16(FileEncoding encoding)
{
    return encoding == FileEncoding::Utf16LeWithBom || encoding == FileEncoding::Utf16BeWithBom;
}

QStringView fileLineBreak(LineBreaks lineBreaks)
{
    return lineBreaks == LineBreaks::Lf ? u"\n" : kModelBreak;
}

// Every CR that no LF follows made a CR LF, in one pass.
QString withLoneCrsAsBreaks(const QString &text)
{
    qsizetype cr = text.indexOf(u'\r');
    if (cr < 0)
        return text;
    QString result;
    result.reserve(text.size() + 64);
    qsizetype copied = 0;
    for (; cr >= 0; cr = text.indexOf(u'\r', cr + 1)) {
        if (cr + 1 < text.size() && text[cr + 1] == u'\n')
            continue;
        result.append(QStringView(text).mid(copied, cr + 1 - copied));
        result.append(u'\n');
        copied = cr + 1;
    }
    result.append(QStringView(text).mid(copied));
    return result;
}

// The text as the edit box holds it: each line break a CR LF, and the one that ends the text
// dropped.
QString modelText(const QString &decoded, LineBreaks lineBreaks)
{
    QString text = lineBreaks == LineBreaks::Lf
                       ? QString(decoded).replace(u'\n', kModelBreak.toString())
                       : withLoneCrsAsBreaks(decoded);
    if (text.endsWith(kModelBreak))
        text.chop(kModelBreak.size());
    return text;
}

// The lines of CP932 bytes without their breaks; CR and LF are never part of a two-byte code.
QList<QByteArrayView> cp932Lines(QByteArrayView bytes, LineBreaks lineBreaks)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == (lineBreaks == LineBreaks::Lf ? '\n' : '\r')) {
            lines.append(bytes.sliced(start, i - start));
            if (lineBreaks == LineBreaks::CrLf && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    lines.append(bytes.sliced(start));
    return lines;
}

QHash<QString, QList<QByteArray>> cp932LinesWrittenDifferently(QByteArrayView bytes,
                                                               LineBreaks lineBreaks)
{
    if (cp932WritesBackAsRead(bytes))
        return {};
    const QList<QByteArrayView> lines = cp932Lines(bytes, lineBreaks);
    QSet<QString> different;
    for (QByteArrayView line : lines) {
        if (!cp932WritesBackAsRead(line))
            different.insert(decodeCp932(line));
    }
    QHash<QString, QList<QByteArray>> kept;
    for (QByteArrayView line : lines) {
        const QString text = decodeCp932(line);
        if (different.contains(text))
            kept[text].append(line.toByteArray());
    }
    return kept;
}

// Each line of text written with the bytes of a line of the file that had its text, in file
// order, and once those are used up as the code page writes it.
QByteArray cp932WithLineBytes(QStringView text,
                              const DocumentForm &document,
                              Cp932Replacement policy)
{
    const QByteArray lineBreak = fileLineBreak(document.form.lineBreaks).toLatin1();
    QHash<QString, qsizetype> used;
    QByteArray bytes;
    bool first = true;
    for (QStringView line : text.tokenize(kModelBreak)) {
        if (!first)
            bytes += lineBreak;
        first = false;
        const QString key = line.toString();
        const auto kept = document.lineBytes.constFind(key);
        qsizetype &index = used[key];
        if (kept != document.lineBytes.cend() && index < kept->size())
            bytes += kept->at(index++);
        else
            bytes += encodeCp932(line, policy);
    }
    return bytes;
}

// Where the stand-ins of text are; the low half of a pair is none, though it may lie in their
// range.
QList<qsizetype> standInPositions(QStringView text)
{
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (isStandIn(text[i].unicode()))
            positions.append(i);
    }
    return positions;
}

// A UTF-16 file takes two bytes a unit, so an odd number of stand-ins would shift every unit
// after them: the last stand-in is then written last, after the final line break, where reading
// finds the odd byte of a file.
std::optional<qsizetype> oddStandIn(QStringView text, FileEncoding encoding)
{
    if (!isUtf16(encoding))
        return std::nullopt;
    const QList<qsizetype> positions = standInPositions(text);
    if (positions.size() % 2 == 0)
        return std::nullopt;
    return positions.constLast();
}

} // namespace

QString fileFormName(FileForm form)
{
    const auto named = std::find_if(std::begin(kEncodingNames),
                                    std::end(kEncodingNames),
                                    [form](const EncodingName &entry) {
                                        return entry.encoding == form.encoding;
                                    });
    return named->name.toString() + (form.lineBreaks == LineBreaks::Lf ? u" LF"_s : u" CRLF"_s);
}

std::optional<FileForm> fileFormFromName(QStringView name)
{
    for (const EncodingName &entry : kEncodingNames) {
        for (LineBreaks lineBreaks : {LineBreaks::CrLf, LineBreaks::Lf}) {
            const FileForm form{entry.encoding, lineBreaks};
            if (name == fileFormName(form))
                return form;
        }
    }
    return std::nullopt;
}

FileText readFileText(QByteArrayView bytes)
{
    FileText read;
    FileForm &form = read.form.form;
    form.encoding = recognizeFileEncoding(bytes);
    QByteArrayView content = bytes.sliced(byteOrderMark(form.encoding).size());
    // The odd last byte of a UTF-16 file stays the last, after the final line break.
    std::optional<uchar> oddByte;
    if (isUtf16(form.encoding) && content.size() % 2 != 0) {
        oddByte = uchar(content.back());
        content.chop(1);
    }

    const QString decoded = decodeFileText(content, form.encoding);
    if (decoded.contains(u'\n') && !decoded.contains(u'\r'))
        form.lineBreaks = LineBreaks::Lf;
    QString text = modelText(decoded, form.lineBreaks);
    if (oddByte)
        text += QChar(standInFor(*oddByte));

    if (form.encoding == FileEncoding::Cp932)
        read.form.lineBytes = cp932LinesWrittenDifferently(content, form.lineBreaks);
    read.text = std::move(text);
    return read;
}

QByteArray fileBytesFromText(QStringView text, const DocumentForm &document, Cp932Replacement policy)
{
    const FileForm form = document.form;
    const QStringView lineBreak = fileLineBreak(form.lineBreaks);
    QStringView body = text;
    QString changed; // what body views once it is not the text itself
    std::optional<uchar> oddByte;
    if (const std::optional<qsizetype> odd = oddStandIn(text, form.encoding)) {
        oddByte = standInByte(text[*odd].unicode());
        changed = text.toString().remove(*odd, 1);
        body = changed;
    }

    QByteArray bytes = byteOrderMark(form.encoding).toByteArray();
    if (!document.lineBytes.isEmpty() && form.encoding == FileEncoding::Cp932) {
        bytes += cp932WithLineBytes(body, document, policy);
    } else {
        if (form.lineBreaks == LineBreaks::Lf) {
            changed = body.toString().replace(kModelBreak.toString(), lineBreak.toString());
            body = changed;
        }
        bytes += encodeFileText(body, form.encoding, policy);
    }
    bytes += encodeFileText(lineBreak, form.encoding, policy);
    if (oddByte)
        bytes += char(*oddByte);
    return bytes;
}
