#include "tools/linenumber.h"

namespace {

// The character as the reader sees it: a full-width form as its ASCII counterpart.
char16_t asciiForm(char16_t c)
{
    if (c >= u'０' && c <= u'９')
        return char16_t(c - u'０' + u'0');
    switch (c) {
    case u'＋':
        return u'+';
    case u'－':
        return u'-';
    case u'．':
        return u'.';
    case u'\u3000': // the ideographic space
        return u' ';
    default:
        return c;
    }
}

bool isIgnored(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The answer in ASCII forms with every ignored character left out.
QString foldedAnswer(QStringView answer)
{
    QString folded;
    for (const QChar c : answer) {
        const char16_t ascii = asciiForm(c.unicode());
        if (!isIgnored(ascii))
            folded.append(QChar(ascii));
    }
    return folded;
}

// Whether the fraction digits round the whole part up, halves going to the even neighbour.
bool roundsUp(QStringView whole, QStringView fraction)
{
    if (fraction.isEmpty() || fraction.front() < u'5')
        return false;
    if (fraction.front() > u'5')
        return true;
    for (const QChar c : fraction.sliced(1)) {
        if (c != u'0')
            return true; // more than a half
    }
    // Exactly a half: up only from an odd last digit.
    return !whole.isEmpty() && (whole.back().unicode() - u'0') % 2 == 1;
}

// One added to a string of decimal digits ("" reads as 0).
QString incremented(QString digits)
{
    qsizetype i = digits.size();
    while (i > 0 && digits[i - 1] == u'9')
        digits[--i] = u'0';
    if (i == 0)
        digits.prepend(u'1');
    else
        digits[i - 1] = QChar(digits[i - 1].unicode() + 1);
    return digits;
}

} // namespace

QString readLineNumber(QStringView answer)
{
    const QString folded = foldedAnswer(answer);
    qsizetype i = 0;
    const bool negative = i < folded.size() && folded[i] == u'-';
    if (i < folded.size() && (folded[i] == u'-' || folded[i] == u'+'))
        ++i;
    const qsizetype wholeStart = i;
    while (i < folded.size() && isDigit(folded[i].unicode()))
        ++i;
    QStringView whole = QStringView(folded).sliced(wholeStart, i - wholeStart);
    QStringView fraction;
    if (i < folded.size() && folded[i] == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < folded.size() && isDigit(folded[i].unicode()))
            ++i;
        fraction = QStringView(folded).sliced(fractionStart, i - fractionStart);
    }

    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.sliced(1);
    QString rounded = roundsUp(whole, fraction) ? incremented(whole.toString()) : whole.toString();
    if (rounded.isEmpty())
        return QStringLiteral("0");
    return negative ? u'-' + rounded : rounded;
}
