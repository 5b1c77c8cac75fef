// The number reading of Go to line. From any answer: the result is a plain decimal integer, and
// blanks, tabs and line feeds put anywhere, or the full-width forms of digits, signs, point and
// blank, change nothing. From a number built out of the input (sign, digits, point, digits, then
// text that cannot continue it): the result is the number rounded half to even, compared with
// the floating-point reading while the number has few enough digits to be held exactly, and
// otherwise the whole digits themselves when the number has no fraction.

#include "fuzzsupport.h"

#include "tools/linenumber.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr int kExactDigits = 15; // a double holds every decimal number of this many digits

// The bytes of the input, one at a time; zeros once they are used up.
class ByteSource
{
public:
    ByteSource(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {}
    uint8_t next() { return m_used < m_size ? m_data[m_used++] : 0; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_used = 0;
};

bool isPlainInteger(const QString &result)
{
    static const QRegularExpression plain(u"\\A(0|-?[1-9][0-9]*)\\z"_s);
    return plain.match(result).hasMatch();
}

char16_t fullWidthForm(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return char16_t(c - u'0' + u'０');
    switch (c) {
    case u'+':
        return u'＋';
    case u'-':
        return u'－';
    case u'.':
        return u'．';
    case u' ':
        return u'\u3000';
    default:
        return c;
    }
}

// text with ignored characters put in and characters turned full-width where the bytes say.
QString disguised(QStringView text, ByteSource &bytes)
{
    static constexpr char16_t kIgnored[] = {u' ', u'\t', u'\n', u'\u3000'};
    QString result;
    for (QChar c : text) {
        const uint8_t choice = bytes.next();
        if (choice & 1)
            result += QChar(kIgnored[(choice >> 1) % std::size(kIgnored)]);
        result += QChar(choice & 8 ? fullWidthForm(c.unicode()) : c.unicode());
    }
    return result;
}

QString digits(ByteSource &bytes, int most)
{
    QString result;
    for (int n = bytes.next() % (most + 1); n > 0; --n)
        result += QChar(u'0' + bytes.next() % 10);
    return result;
}

void anyAnswerReadsAsAnInteger(const QString &answer, ByteSource &bytes)
{
    const QString result = readLineNumber(answer);
    FUZZ_CHECK(isPlainInteger(result));
    FUZZ_CHECK(readLineNumber(disguised(answer, bytes)) == result);
}

void builtNumberReadsAsItsValue(ByteSource &bytes)
{
    // What cannot continue a number; the last two would begin one where nothing came before.
    static const QStringView kEndings[]
        = {u"", u"行", u"abc", u"E2", u",5", u"\r", u"&H10", u"x1", u"+3", u"-1"};
    const uint8_t form = bytes.next();
    const QString sign = form % 3 == 1 ? u"+"_s : form % 3 == 2 ? u"-"_s : QString();
    const QString whole = digits(bytes, 24);
    const bool point = form & 4;
    const QString fraction = point ? digits(bytes, 24) : QString();
    const QString number = sign + whole + (point ? u"."_s : QString()) + fraction;
    const size_t endings = number.isEmpty() ? std::size(kEndings) - 2 : std::size(kEndings);
    const QString answer = number + kEndings[bytes.next() % endings].toString();
    const QString result = readLineNumber(disguised(answer, bytes));

    if (whole.isEmpty() && fraction.isEmpty()) {
        FUZZ_CHECK(result == u"0");
        return;
    }
    if (whole.size() + fraction.size() <= kExactDigits) {
        const double value = std::nearbyint(std::strtod(number.toLatin1().constData(), nullptr));
        FUZZ_CHECK(result == (value == 0 ? u"0"_s : QString::number(value, 'f', 0)));
        return;
    }
    if (fraction.isEmpty()) {
        QString significant = whole;
        while (significant.startsWith(u'0'))
            significant.remove(0, 1);
        if (significant.isEmpty())
            FUZZ_CHECK(result == u"0");
        else
            FUZZ_CHECK(result == (sign == u"-" ? sign + significant : significant));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ByteSource decorations(data, size);
    anyAnswerReadsAsAnInteger(utf16FromBytes(data, size), decorations);
    ByteSource numberParts(data, size);
    builtNumberReadsAsItsValue(numberParts);
    return 0;
}
