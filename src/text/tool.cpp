/*
 * Searches, replaces and counts in UTF-16 text, with FindFrom as the one search beneath
 * ReplaceStr, CountChars and the tag conversions. The positions it returns are 1-based, and its 0
 * for no match is what ends their loops.
 */
#include "text/tool.h"

namespace {

constexpr QStringView kLineBreak = u"\r\n";
constexpr QStringView kBrTag = u"<BR>";

} // namespace

int FindFrom(QStringView text, QStringView sought, int start)
{
    if (text.isEmpty())
        return 0;
    const qsizetype from = qMax(start, 1) - 1; // 0-based
    if (sought.isEmpty())
        return from <= text.size() ? int(from + 1) : 0;
    // A miss makes indexOf return -1, so adding 1 turns it into 0.
    return int(text.indexOf(sought, from, Qt::CaseSensitive) + 1);
}

QString ReplaceStr(QStringView text, QStringView search, QStringView replacement)
{
    // An empty search would be found at start itself without moving start on, so the loop below
    // would never end.
    if (search.isEmpty())
        return text.toString();
    QString result;
    result.reserve(text.size());
    int start = 1;
    while (const int pos = FindFrom(text, search, start)) {
        result.append(text.mid(start - 1, pos - start));
        result.append(replacement);
        start = pos + int(search.size());
    }
    // After a match at the very end start is size + 1, and the tail is empty.
    result.append(text.mid(start - 1));
    return result;
}

int CountChars(QStringView text)
{
    int count = int(text.size());
    // The next search starts at the LF just found: two line breaks never overlap.
    for (int q = FindFrom(text, kLineBreak, 1); q != 0; q = FindFrom(text, kLineBreak, q + 1))
        count -= 2;
    return count;
}

QString NtoBr(QStringView text)
{
    return ReplaceStr(text, kLineBreak, u"\r\n<BR>");
}

QString BrtoN(QStringView text)
{
    // The old breaks go first, or those made from tags would be removed too.
    return ReplaceStr(ReplaceStr(text, kLineBreak, {}), kBrTag, kLineBreak);
}

QString YoubiStr(int weekday)
{
    static constexpr char16_t kNames[] = u"日月火水木金土";
    if (weekday < 1 || weekday > 7)
        return {};
    return QString(QChar(kNames[weekday - 1]));
}

bool insidePair(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return false;
    const QChar before = text[position - 1];
    const QChar after = text[position];
    return (before == u'\r' && after == u'\n')
           || (before.isHighSurrogate() && after.isLowSurrogate());
}
