/*
 * Finds the charset label a page declares, maps labels to file encodings and back, and locates the
 * label in editable text. Prescan makes one forward pass over the bytes: run() jumps from "<" to
 * "<", and tags are consumed attribute by attribute through nextAttribute(), which shares the
 * cursor m_at and the flag m_ended with its callers. findHtmlCharsetDeclaration() turns the text
 * into bytes first, runs that same scan over them, then searches for the text offset that produces
 * the byte position found. Labels travel in lower case throughout, which the table lookup relies
 * on.
 */
#include "text/htmlcharset.h"

#include <QList>

#include <algorithm>

namespace {

constexpr qsizetype kScannedBytes = 1024;

bool isHtmlSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Maps one byte to one byte and touches ASCII letters only, so offsets in lowered text remain
// offsets in the page.
char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only the bytes are lowered, so the prefix must be given in lower case. Too few bytes left counts
// as no match, which lets callers index within the prefix's length after a match.
bool startsWithNoCase(QByteArrayView bytes, qsizetype at, QByteArrayView prefix)
{
    if (bytes.size() - at < prefix.size())
        return false;
    for (qsizetype k = 0; k < prefix.size(); ++k) {
        if (toLower(bytes[at + k]) != prefix[k])
            return false;
    }
    return true;
}

// A part of an attribute's value: where it starts in the value, and its length.
struct Span
{
    qsizetype start;
    qsizetype length;
};

// The span without the blanks around it.
Span trimmed(QByteArrayView value, Span span)
{
    qsizetype begin = span.start;
    qsizetype end = span.start + span.length;
    while (begin < end && isHtmlSpace(value[begin]))
        ++begin;
    while (end > begin && isHtmlSpace(value[end - 1]))
        --end;
    return {begin, end - begin};
}

// The charset named in the content attribute of a meta element ("text/html; charset=utf-8"), or
// nothing. The value is in lower case already.
std::optional<Span> charsetInContent(QByteArrayView content)
{
    // For "text/html; charset=utf-8" the word is found at 11, the "=" at 18, and the result is
    // start 19, length 5.
    qsizetype position = 0;
    for (;;) {
        const qsizetype found = content.sliced(position).indexOf("charset");
        if (found < 0)
            return std::nullopt;
        position += found + 7;
        while (position < content.size() && isHtmlSpace(content[position]))
            ++position;
        // The word without an "=" after it is passed over and the search resumes behind it: in
        // "charset charset=utf-8" the second one counts.
        if (position < content.size() && content[position] == '=')
            break;
    }
    ++position;
    while (position < content.size() && isHtmlSpace(content[position]))
        ++position;
    if (position == content.size())
        return std::nullopt;
    const char first = content[position];
    // A quoted label runs to the same kind of quote and may hold blanks or ";". Without the
    // closing quote there is no label at all, not a shorter one.
    if (first == '"' || first == '\'') {
        const qsizetype close = content.indexOf(first, position + 1);
        if (close < 0)
            return std::nullopt;
        return Span{position + 1, close - position - 1};
    }
    // The length may be 0, as in "charset=;". metaCharset() turns such an empty label down.
    qsizetype end = position;
    while (end < content.size() && !isHtmlSpace(content[end]) && content[end] != ';')
        ++end;
    return Span{position, end - position};
}

// Name and value are stored in lower case. Each value byte comes from exactly one page byte, so
// valueStart plus an offset in the value is a position in the page.
struct Attribute
{
    QByteArray name;
    QByteArray value;
    qsizetype valueStart = 0; // where the value's bytes begin in the page
};

// Walks the first bytes of a page as a browser's prescan does. Reaching the end anywhere ends the
// scan without a result.
class Prescan
{
public:
    // Keeps a view, not a copy: the bytes must outlive the scan. Cutting them here makes every
    // later end check stop at the scan limit as well.
    explicit Prescan(QByteArrayView bytes)
        : m_bytes(bytes.first(qMin(bytes.size(), kScannedBytes)))
    {}

    std::optional<DeclaredCharset> run()
    {
        while (m_at < m_bytes.size()) {
            // Everything the scan looks for starts with "<": the rest goes by at once.
            const qsizetype tag = m_bytes.sliced(m_at).indexOf('<');
            if (tag < 0)
                return std::nullopt;
            m_at += tag;
            if (startsWithNoCase(m_bytes, m_at, "<!--")) {
                // The end of the first "-->" whose ">" comes after the "<!--" begins: "<!-->"
                // is a whole comment.
                const qsizetype end = m_bytes.sliced(m_at + 2).indexOf("-->");
                if (end < 0)
                    return std::nullopt;
                // Lands on the ">" of the "-->", and the step at the loop's end passes it. For
                // "<!-->" end is 0, so m_at moves by 4, to that ">".
                m_at += 2 + end + 2;
            } else if (startsWithNoCase(m_bytes, m_at, "<meta") && m_at + 5 < m_bytes.size()
                       && (isHtmlSpace(m_bytes[m_at + 5]) || m_bytes[m_at + 5] == '/')) {
                // Moves to the blank or "/" after the name. That byte was required so that a
                // longer name such as "metadata" is skipped as an ordinary tag.
                m_at += 5;
                if (std::optional<DeclaredCharset> charset = metaCharset())
                    return charset;
                // No charset can mean a finished tag or the end of the bytes; only m_ended tells
                // them apart.
                if (m_ended)
                    return std::nullopt;
            } else if (m_bytes[m_at] == '<' && startsTag(m_at + 1)) {
                // End tags come here too, so a ">" inside their quoted attributes does not close
                // them.
                skipTag();
                if (m_ended)
                    return std::nullopt;
            } else if (startsWithNoCase(m_bytes, m_at, "<!")
                       || startsWithNoCase(m_bytes, m_at, "</")
                       || startsWithNoCase(m_bytes, m_at, "<?")) {
                // Here the first ">" closes, quoted or not. This branch has to follow the comment
                // and tag tests, since "<!" and "</" would also match what those handle.
                const qsizetype close = m_bytes.sliced(m_at).indexOf('>');
                if (close < 0)
                    return std::nullopt;
                m_at += close;
            }
            // Passes the closing ">", or a "<" that opened nothing, so that each round advances.
            ++m_at;
        }
        return std::nullopt;
    }

private:
    bool startsTag(qsizetype at) const
    {
        if (at < m_bytes.size() && isAsciiLetter(m_bytes[at]))
            return true;
        return at + 1 < m_bytes.size() && m_bytes[at] == '/' && isAsciiLetter(m_bytes[at + 1]);
    }

    // At the blank or "/" after "<meta": the charset it declares, or nothing (m_at then at its
    // end, or m_ended set).
    std::optional<DeclaredCharset> metaCharset()
    {
        // The verdict waits until the whole tag is read, because http-equiv may come after
        // content. needPragma stays empty until a charset is found, then says whether http-equiv
        // must back it up.
        bool gotPragma = false;
        std::optional<bool> needPragma;
        std::optional<DeclaredCharset> charset;
        QList<QByteArray> names;
        while (std::optional<Attribute> attribute = nextAttribute()) {
            // The first of several attributes with the same name counts; later ones are ignored
            // whatever their value.
            if (names.contains(attribute->name))
                continue;
            names.append(attribute->name);
            if (attribute->name == "http-equiv") {
                gotPragma = gotPragma || attribute->value == "content-type";
            } else if (attribute->name == "content") {
                // A charset attribute outranks content in either order: it overwrites what content
                // gave, and content does not replace a charset already set.
                if (!charset) {
                    if (std::optional<Span> found = charsetInContent(attribute->value)) {
                        charset = declared(*attribute, *found);
                        needPragma = true;
                    }
                }
            } else if (attribute->name == "charset") {
                charset = declared(*attribute, {0, attribute->value.size()});
                needPragma = false;
            }
        }
        if (m_ended || !needPragma || (*needPragma && !gotPragma) || !charset
            || charset->label.isEmpty())
            return std::nullopt;
        return charset;
    }

    // Trimming moves the position along with the label: a quoted " utf-8 " whose value starts at
    // byte 15 gives position 16 and length 5.
    static DeclaredCharset declared(const Attribute &attribute, Span span)
    {
        const Span label = trimmed(attribute.value, span);
        return {attribute.value.sliced(label.start, label.length),
                attribute.valueStart + label.start,
                label.length};
    }

    // From "<" and a letter: past the tag's name and its attributes, to its ">".
    void skipTag()
    {
        // Starts on the "<" itself, which is neither a blank nor ">", so the loop walks over it
        // and the name.
        while (m_at < m_bytes.size() && !isHtmlSpace(m_bytes[m_at]) && m_bytes[m_at] != '>')
            ++m_at;
        if (m_at == m_bytes.size()) {
            m_ended = true;
            return;
        }
        while (nextAttribute()) {
        }
    }

    // Also records the end in m_ended, which then stays set. Loops test through this rather than
    // comparing m_at, so that run() learns why they stopped.
    bool atEnd()
    {
        m_ended = m_ended || m_at >= m_bytes.size();
        return m_ended;
    }

    // The next attribute of a tag, or nothing at its ">" (m_at stays there) or at the end.
    std::optional<Attribute> nextAttribute()
    {
        while (!atEnd() && (isHtmlSpace(m_bytes[m_at]) || m_bytes[m_at] == '/'))
            ++m_at;
        if (atEnd() || m_bytes[m_at] == '>')
            return std::nullopt;
        Attribute attribute;
        for (;; ++m_at) {
            if (atEnd())
                return std::nullopt;
            const char c = m_bytes[m_at];
            // An "=" in first place is part of the name, so "=a=b" is the name "=a" with the value
            // "b".
            if (c == '=' && !attribute.name.isEmpty()) {
                ++m_at;
                return withValue(attribute);
            }
            if (isHtmlSpace(c))
                break;
            // The byte is left for the next call, which skips the "/" or stops at the ">".
            if (c == '/' || c == '>')
                return attribute;
            attribute.name += toLower(c);
        }
        while (!atEnd() && isHtmlSpace(m_bytes[m_at]))
            ++m_at;
        if (atEnd())
            return std::nullopt;
        // Blanks may stand before the "=". Any other byte starts the next attribute and stays
        // unread, and this one has an empty value.
        if (m_bytes[m_at] != '=')
            return attribute;
        ++m_at;
        return withValue(attribute);
    }

    // After the "=" of an attribute: its value.
    std::optional<Attribute> withValue(Attribute attribute)
    {
        while (!atEnd() && isHtmlSpace(m_bytes[m_at]))
            ++m_at;
        if (atEnd())
            return std::nullopt;
        const char first = m_bytes[m_at];
        // Inside quotes, blanks and ">" belong to the value. m_at ends up behind the closing
        // quote; if the quote is not closed, atEnd() has set m_ended.
        if (first == '"' || first == '\'') {
            attribute.valueStart = m_at + 1;
            for (++m_at; !atEnd(); ++m_at) {
                if (m_bytes[m_at] == first) {
                    ++m_at;
                    return attribute;
                }
                attribute.value += toLower(m_bytes[m_at]);
            }
            return std::nullopt;
        }
        attribute.valueStart = m_at;
        // Nothing between "=" and ">" is an empty value. The ">" is not consumed, so the tag still
        // ends there.
        if (first == '>')
            return attribute;
        for (; !atEnd(); ++m_at) {
            const char c = m_bytes[m_at];
            // A "/" does not end an unquoted value: charset=utf-8/ yields the label "utf-8/".
            if (isHtmlSpace(c) || c == '>')
                return attribute;
            attribute.value += toLower(c);
        }
        return std::nullopt;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ended = false; // the scan ran past the bytes it looks at
};

} // namespace

std::optional<DeclaredCharset> declaredHtmlCharset(QByteArrayView bytes)
{
    return Prescan(bytes).run();
}

// Compares exactly, so the label must be trimmed and in lower case, as DeclaredCharset::label is.
// An unknown label gives nothing rather than a default.
std::optional<FileEncoding> encodingOfCharsetLabel(QByteArrayView label)
{
    struct Label
    {
        QByteArrayView label;
        FileEncoding encoding;
    };
    static constexpr Label kLabels[] = {
        {"csshiftjis", FileEncoding::Cp932},
        {"ms932", FileEncoding::Cp932},
        {"ms_kanji", FileEncoding::Cp932},
        {"shift-jis", FileEncoding::Cp932},
        {"shift_jis", FileEncoding::Cp932},
        {"sjis", FileEncoding::Cp932},
        {"windows-31j", FileEncoding::Cp932},
        {"x-sjis", FileEncoding::Cp932},
        {"cseucpkdfmtjapanese", FileEncoding::EucJp},
        {"euc-jp", FileEncoding::EucJp},
        {"x-euc-jp", FileEncoding::EucJp},
        {"csiso2022jp", FileEncoding::Iso2022Jp},
        {"iso-2022-jp", FileEncoding::Iso2022Jp},
        {"unicode-1-1-utf-8", FileEncoding::Utf8},
        {"unicode11utf8", FileEncoding::Utf8},
        {"unicode20utf8", FileEncoding::Utf8},
        {"utf-8", FileEncoding::Utf8},
        {"utf8", FileEncoding::Utf8},
        {"x-unicode20utf8", FileEncoding::Utf8},
        // UTF-16LE and UTF-16BE, which a declaration turns into UTF-8
        {"csunicode", FileEncoding::Utf8},
        {"iso-10646-ucs-2", FileEncoding::Utf8},
        {"ucs-2", FileEncoding::Utf8},
        {"unicode", FileEncoding::Utf8},
        {"unicodefeff", FileEncoding::Utf8},
        {"utf-16", FileEncoding::Utf8},
        {"utf-16le", FileEncoding::Utf8},
        {"unicodefffe", FileEncoding::Utf8},
        {"utf-16be", FileEncoding::Utf8},
    };
    for (const Label &known : kLabels) {
        if (label == known.label)
            return known.encoding;
    }
    return std::nullopt;
}

QStringView htmlCharsetLabel(FileEncoding encoding)
{
    if (isUtf16(encoding))
        return {};
    if (encoding == FileEncoding::Utf8 || encoding == FileEncoding::Utf8WithBom)
        return u"UTF-8";
    if (encoding == FileEncoding::EucJp)
        return u"EUC-JP";
    if (encoding == FileEncoding::Iso2022Jp)
        return u"ISO-2022-JP";
    // Every encoding not caught above ends here, so a new FileEncoding needs its own branch before
    // this line.
    return u"Shift_JIS";
}

std::optional<HtmlCharsetDeclaration> findHtmlCharsetDeclaration(QStringView text, FileForm form)
{
    if (htmlCharsetLabel(form.encoding).isEmpty())
        return std::nullopt;
    // Each unit of text is at least half a byte (a CR LF can be one LF), so these units hold the
    // scanned bytes.
    const QStringView start = text.first(qMin(text.size(), 2 * kScannedBytes + 2));
    const DocumentForm document{form, {}};
    // Encodes the first units as a complete document, with byte-order mark and final line break,
    // so that positions match those in the written page.
    const auto written = [&](qsizetype units) {
        return fileBytesFromText(start.first(units),
                                 document,
                                 Cp932Replacement::HtmlNumericReference);
    };
    const std::optional<DeclaredCharset> declared = declaredHtmlCharset(written(start.size()));
    if (!declared)
        return std::nullopt;
    // The label is ASCII after ASCII, so its bytes start where those of the text before it end,
    // which grow with every unit; the text written ends in one line break.
    const qsizetype lineBreak = written(0).size() - byteOrderMark(form.encoding).size();
    const auto writtenBefore = [&](qsizetype units) { return written(units).size() - lineBreak; };
    // Binary search for the largest number of units whose bytes end at or before the label. The
    // middle is rounded up: with below 4 and above 5, rounding down would pick 4 again and never
    // finish.
    qsizetype below = 0;
    qsizetype above = start.size();
    while (below < above) {
        const qsizetype middle = (below + above + 1) / 2;
        if (writtenBefore(middle) <= declared->position)
            below = middle;
        else
            above = middle - 1;
    }
    const QStringView label = start.sliced(below).first(
        qMin(declared->length, start.size() - below));
    // Must be checked before toLatin1(), which cannot represent characters beyond Latin-1
    // faithfully.
    const bool ascii = std::all_of(label.begin(), label.end(), [](QChar c) {
        return c.unicode() < 0x80;
    });
    // Confirms the search: the bytes before the label must end exactly at its position and the
    // text must spell the same label. Otherwise no place is reported, since a replacement there
    // would hit other text.
    if (writtenBefore(below) != declared->position || !ascii
        || label.toLatin1().toLower() != declared->label)
        return std::nullopt;
    // The label table knows only plain UTF-8, so the variant with a mark is reduced to it before
    // comparing.
    const FileEncoding encoding = form.encoding == FileEncoding::Utf8WithBom ? FileEncoding::Utf8
                                                                             : form.encoding;
    // The offset holds for the whole text because start is its beginning. An unknown label
    // compares as an empty optional, which makes namesEncoding false.
    return HtmlCharsetDeclaration{below,
                                  label.size(),
                                  label.toString(),
                                  encodingOfCharsetLabel(declared->label) == encoding};
}
