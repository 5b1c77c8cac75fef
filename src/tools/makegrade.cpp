#include "tools/makegrade.h"

#include "tools/htmlcolorcode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Rgb = std::array<int, 3>;

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// The byte written as two hexadecimal digits at index of code, or 0 when they are not there.
int byteField(QStringView code, qsizetype index)
{
    if (code.size() < index + 2)
        return 0;
    const int high = hexDigit(code[index]);
    const int low = hexDigit(code[index + 1]);
    return high < 0 || low < 0 ? 0 : high * 16 + low;
}

Rgb componentsOf(QStringView code)
{
    return {byteField(code, 1), byteField(code, 3), byteField(code, 5)};
}

// The characters of text; a surrogate pair stays one character, so no half of it is ever
// wrapped in markup of its own.
QList<QStringView> charactersOf(QStringView text)
{
    QList<QStringView> characters;
    characters.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size()
                          && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        characters.append(text.sliced(i, length));
        i += length;
    }
    return characters;
}

// Component value of the character at 0-based index out of count: the step first, then the
// product, then the sum, in double precision; below 0 clamped to 0; rounded half to even (the
// default rounding mode of nearbyint).
int componentAt(int start, int end, qsizetype index, qsizetype count)
{
    if (count == 1)
        return start;
    const double step = double(end - start) / double(count - 1);
    const double value = std::max(double(start) + double(index) * step, 0.0);
    return int(std::nearbyint(value));
}

} // namespace

QList<GradeElement> gradeElements(QStringView text, QStringView startCode, QStringView endCode)
{
    const QList<QStringView> characters = charactersOf(text);
    const Rgb start = componentsOf(startCode);
    const Rgb end = componentsOf(endCode);
    const qsizetype count = characters.size();

    QList<GradeElement> elements;
    elements.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        quint32 color = 0;
        for (int c = 0; c < 3; ++c)
            color |= quint32(componentAt(start[c], end[c], i, count)) << (8 * c);
        elements.append({characters[i], color});
    }
    return elements;
}

QString MakeGrade(QStringView text, QStringView startCode, QStringView endCode)
{
    static constexpr QStringView kOpen = u"<FONT COLOR=\"";
    static constexpr QStringView kClose = u"\">";
    static constexpr QStringView kEnd = u"</FONT>";

    QString markup;
    markup.reserve(text.size() * 30);
    for (const GradeElement &element : gradeElements(text, startCode, endCode)) {
        markup += kOpen;
        markup += HtmlColorCode(element.color);
        markup += kClose;
        markup += element.character;
        markup += kEnd;
    }
    return markup;
}
