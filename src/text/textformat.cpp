#include "text/textformat.h"

#include "text/eucjp.h"
#include "text/iso2022jp.h"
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
    {FileEncoding::Utf16Le, u"UTF-16LE"},
    {FileEncoding::Utf16Be, u"UTF-16BE"},
    {FileEncoding::EucJp, u"EUC-JP"},
    {FileEncoding::Iso2022Jp, u"ISO-2022-JP"},
};

// The encodings whose lines can read back from bytes that writing their text does not give.
bool keepsLineBytes(FileEncoding encoding)
{
    return encoding == FileEncoding::Cp932 || encoding == FileEncoding::EucJp
           || encoding == FileEncoding::Iso2022Jp;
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

// The lines of a file's bytes without their breaks, in an encoding where CR and LF are never part
// of a longer code.
QList<QByteArrayView> byteLines(QByteArrayView bytes, LineBreaks lineBreaks)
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

// Reads the lines of a file one after another, in one of the encodings that keep line bytes.
class LineReader
{
public:
    explicit LineReader(FileEncoding encoding)
        : m_encoding(encoding)
    {}

    TextReading read(QByteArrayView line)
    {
        switch (m_encoding) {
        case FileEncoding::EucJp:
            return readEucJp(line);
        case FileEncoding::Iso2022Jp:
            return m_iso2022Jp.read(line);
        default:
            return readCp932(line);
        }
    }

private:
    FileEncoding m_encoding;
    Iso2022JpLineReader m_iso2022Jp;
};

// A file read line by line: the text as the edit box holds it, and the bytes of the lines that
// writing their text would give otherwise.
struct FileLines
{
    QString text;
    QHash<QString, QList<QByteArray>> lineBytes;
};

// Line by line, a line is what lies between the line breaks of the bytes, even where the text
// would join them: in ISO-2022-JP a CR, a switch of mode and an LF are two line breaks, not one.
FileLines readLines(QByteArrayView bytes, FileEncoding encoding, LineBreaks lineBreaks)
{
    struct Line
    {
        QString text;
        QByteArrayView bytes;
    };
    QList<Line> lines;
    QSet<QString> different;
    LineReader reader(encoding);
    for (QByteArrayView line : byteLines(bytes, lineBreaks)) {
        TextReading read = reader.read(line);
        if (!read.writesBackAsRead)
            different.insert(read.text);
        lines.append({std::move(read.text), line});
    }
    FileLines file;
    for (const Line &line : std::as_const(lines)) {
        if (different.contains(line.text))
            file.lineBytes[line.text].append(line.bytes.toByteArray());
    }
    // The line break that ends the text is dropped, as the empty line after it.
    if (lines.size() > 1 && lines.constLast().text.isEmpty())
        lines.removeLast();
    QStringList texts;
    for (Line &line : lines)
        texts.append(std::move(line.text));
    file.text = texts.join(kModelBreak);
    return file;
}

// Writes a file line by line, each line with the bytes it was read from where they are kept and
// still read as it, else anew.
class LineWriter
{
public:
    LineWriter(FileEncoding encoding, Cp932Replacement policy)
        : m_encoding(encoding)
        , m_policy(policy)
    {}

    void writeLine(QStringView line, const QByteArray *kept)
    {
        if (m_encoding == FileEncoding::Iso2022Jp) {
            if (!kept || !m_iso2022Jp.writeKeptLine(*kept, line))
                m_iso2022Jp.writeLine(line, m_policy);
        } else if (kept && decodeFileText(*kept, m_encoding) == line) {
            m_bytes += *kept;
        } else {
            m_bytes += encodeFileText(line, m_encoding, m_policy);
        }
    }

    void writeLineBreak(QByteArrayView lineBreak)
    {
        if (m_encoding == FileEncoding::Iso2022Jp)
            m_iso2022Jp.writeLineBreak(lineBreak);
        else
            m_bytes.append(lineBreak);
    }

    QByteArray bytes() const
    {
        return m_encoding == FileEncoding::Iso2022Jp ? m_iso2022Jp.bytes() : m_bytes;
    }

private:
    FileEncoding m_encoding;
    Cp932Replacement m_policy;
    QByteArray m_bytes;
    Iso2022JpLineWriter m_iso2022Jp;
};

// Each line of text written with the bytes of a line of the file that had its text, in file
// order, and once those are used up anew.
QByteArray withLineBytes(QStringView text, const DocumentForm &document, Cp932Replacement policy)
{
    const QByteArray lineBreak = fileLineBreak(document.form.lineBreaks).toLatin1();
    LineWriter writer(document.form.encoding, policy);
    QHash<QString, qsizetype> used;
    bool first = true;
    for (QStringView line : text.tokenize(kModelBreak)) {
        if (!first)
            writer.writeLineBreak(lineBreak);
        first = false;
        const QString key = line.toString();
        const auto kept = document.lineBytes.constFind(key);
        qsizetype &index = used[key];
        const bool unused = kept != document.lineBytes.cend() && index < kept->size();
        writer.writeLine(line, unused ? &kept->at(index++) : nullptr);
    }
    return writer.bytes();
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

FileText readFileText(QByteArrayView bytes, std::optional<FileEncoding> chosen)
{
    FileReading file = readFileBytes(bytes, chosen);
    FileText read;
    FileForm &form = read.form.form;
    form.encoding = file.encoding;
    const QByteArrayView content = bytes.sliced(byteOrderMark(form.encoding).size());
    QString &decoded = file.content;
    // The odd last byte of a UTF-16 file stays the last, after the final line break.
    std::optional<QChar> oddByte;
    if (isUtf16(form.encoding) && content.size() % 2 != 0) {
        oddByte = decoded.back();
        decoded.chop(1);
    }

    if (decoded.contains(u'\n') && !decoded.contains(u'\r'))
        form.lineBreaks = LineBreaks::Lf;
    if (!file.writesBackAsRead && keepsLineBytes(form.encoding)) {
        FileLines lines = readLines(content, form.encoding, form.lineBreaks);
        read.text = std::move(lines.text);
        read.form.lineBytes = std::move(lines.lineBytes);
        return read;
    }
    read.text = modelText(decoded, form.lineBreaks);
    if (oddByte)
        read.text += *oddByte;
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
    if (!document.lineBytes.isEmpty() && keepsLineBytes(form.encoding)) {
        bytes += withLineBytes(body, document, policy);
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
