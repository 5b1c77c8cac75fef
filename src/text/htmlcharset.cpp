#include "text/htmlcharset.h"

#include <QList>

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

char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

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

QByteArray trimmed(QByteArrayView label)
{
    qsizetype begin = 0;
    qsizetype end = label.size();
    while (begin < end && isHtmlSpace(label[begin]))
        ++begin;
    while (end > begin && isHtmlSpace(label[end - 1]))
        --end;
    return label.sliced(begin, end - begin).toByteArray();
}

// The charset named in the content attribute of a meta element ("text/html; charset=utf-8"), or
// nothing. The value is in lower case already.
std::optional<QByteArray> charsetInContent(QByteArrayView content)
{
    qsizetype position = 0;
    for (;;) {
        const qsizetype found = content.sliced(position).indexOf("charset");
        if (found < 0)
            return std::nullopt;
        position += found + 7;
        while (position < content.size() && isHtmlSpace(content[position]))
            ++position;
        if (position < content.size() && content[position] == '=')
            break;
    }
    ++position;
    while (position < content.size() && isHtmlSpace(content[position]))
        ++position;
    if (position == content.size())
        return std::nullopt;
    const char first = content[position];
    if (first == '"' || first == '\'') {
        const qsizetype close = content.indexOf(first, position + 1);
        if (close < 0)
            return std::nullopt;
        return content.sliced(position + 1, close - position - 1).toByteArray();
    }
    qsizetype end = position;
    while (end < content.size() && !isHtmlSpace(content[end]) && content[end] != ';')
        ++end;
    return content.sliced(position, end - position).toByteArray();
}

struct Attribute
{
    QByteArray name;
    QByteArray value;
};

// Walks the first bytes of a page as a browser's prescan does. Reaching the end anywhere ends the
// scan without a result.
class Prescan
{
public:
    explicit Prescan(QByteArrayView bytes)
        : m_bytes(bytes.first(qMin(bytes.size(), kScannedBytes)))
    {}

    std::optional<QByteArray> run()
    {
        while (m_at < m_bytes.size()) {
            if (startsWithNoCase(m_bytes, m_at, "<!--")) {
                // The end of the first "-->" whose ">" comes after the "<!--" begins: "<!-->"
                // is a whole comment.
                const qsizetype end = m_bytes.sliced(m_at + 2).indexOf("-->");
                if (end < 0)
                    return std::nullopt;
                m_at += 2 + end + 2;
            } else if (startsWithNoCase(m_bytes, m_at, "<meta") && m_at + 5 < m_bytes.size()
                       && (isHtmlSpace(m_bytes[m_at + 5]) || m_bytes[m_at + 5] == '/')) {
                m_at += 5;
                if (std::optional<QByteArray> charset = metaCharset())
                    return charset;
                if (m_ended)
                    return std::nullopt;
            } else if (m_bytes[m_at] == '<' && startsTag(m_at + 1)) {
                skipTag();
                if (m_ended)
                    return std::nullopt;
            } else if (startsWithNoCase(m_bytes, m_at, "<!")
                       || startsWithNoCase(m_bytes, m_at, "</")
                       || startsWithNoCase(m_bytes, m_at, "<?")) {
                const qsizetype close = m_bytes.sliced(m_at).indexOf('>');
                if (close < 0)
                    return std::nullopt;
                m_at += close;
            }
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
    std::optional<QByteArray> metaCharset()
    {
        bool gotPragma = false;
        std::optional<bool> needPragma;
        std::optional<QByteArray> charset;
        QList<QByteArray> names;
        while (std::optional<Attribute> attribute = nextAttribute()) {
            if (names.contains(attribute->name))
                continue;
            names.append(attribute->name);
            if (attribute->name == "http-equiv") {
                gotPragma = gotPragma || attribute->value == "content-type";
            } else if (attribute->name == "content") {
                if (!charset) {
                    if (std::optional<QByteArray> found = charsetInContent(attribute->value)) {
                        charset = trimmed(*found);
                        needPragma = true;
                    }
                }
            } else if (attribute->name == "charset") {
                charset = trimmed(attribute->value);
                needPragma = false;
            }
        }
        if (m_ended || !needPragma || (*needPragma && !gotPragma) || !charset || charset->isEmpty())
            return std::nullopt;
        return charset;
    }

    // From "<" and a letter: past the tag's name and its attributes, to its ">".
    void skipTag()
    {
        while (m_at < m_bytes.size() && !isHtmlSpace(m_bytes[m_at]) && m_bytes[m_at] != '>')
            ++m_at;
        if (m_at == m_bytes.size()) {
            m_ended = true;
            return;
        }
        while (nextAttribute()) {
        }
    }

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
            if (c == '=' && !attribute.name.isEmpty()) {
                ++m_at;
                return withValue(attribute);
            }
            if (isHtmlSpace(c))
                break;
            if (c == '/' || c == '>')
                return attribute;
            attribute.name += toLower(c);
        }
        while (!atEnd() && isHtmlSpace(m_bytes[m_at]))
            ++m_at;
        if (atEnd())
            return std::nullopt;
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
        if (first == '"' || first == '\'') {
            for (++m_at; !atEnd(); ++m_at) {
                if (m_bytes[m_at] == first) {
                    ++m_at;
                    return attribute;
                }
                attribute.value += toLower(m_bytes[m_at]);
            }
            return std::nullopt;
        }
        if (first == '>')
            return attribute;
        for (; !atEnd(); ++m_at) {
            const char c = m_bytes[m_at];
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

std::optional<QByteArray> declaredHtmlCharset(QByteArrayView bytes)
{
    return Prescan(bytes).run();
}

bool isUtf8CharsetLabel(QByteArrayView label)
{
    static constexpr QByteArrayView kLabels[] = {
        // UTF-8
        "unicode-1-1-utf-8",
        "unicode11utf8",
        "unicode20utf8",
        "utf-8",
        "utf8",
        "x-unicode20utf8",
        // UTF-16LE and UTF-16BE, which a declaration turns into UTF-8
        "csunicode",
        "iso-10646-ucs-2",
        "ucs-2",
        "unicode",
        "unicodefeff",
        "utf-16",
        "utf-16le",
        "unicodefffe",
        "utf-16be",
    };
    for (QByteArrayView known : kLabels) {
        if (label == known)
            return true;
    }
    return false;
}
