// MakeGrade with any text and any two colour codes, read from the input as UTF-16: the start
// code up to the first U+0000, the end code up to the second, the text after it. The markup holds
// every character of the text once, in order, a surrogate pair whole, each in its own FONT
// element; the colours start at the start code's, end at the end code's, and each component lies
// within half a step of the straight line between them.

#include "fuzzsupport.h"

#include "tools/makegrade.h"

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Rgb = std::array<int, 3>;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "#RRGGBB": a field that is not two hexadecimal digits reads as 0.
Rgb componentsOf(QStringView code)
{
    Rgb rgb{};
    for (int c = 0; c < 3; ++c) {
        const QStringView field = code.mid(1 + 2 * c, 2);
        if (field.size() == 2 && isHexDigit(field[0]) && isHexDigit(field[1]))
            rgb[c] = field.toString().toInt(nullptr, 16);
    }
    return rgb;
}

Rgb componentsOf(quint32 color)
{
    return {int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)};
}

QString fontElement(const GradeElement &element)
{
    const Rgb rgb = componentsOf(element.color);
    return u"<FONT COLOR=\"#%1%2%3\">%4</FONT>"_s.arg(rgb[0], 2, 16, QChar(u'0'))
        .arg(rgb[1], 2, 16, QChar(u'0'))
        .arg(rgb[2], 2, 16, QChar(u'0'))
        .toUpper()
        .arg(element.character);
}

// Whether a surrogate pair of the text was split over two elements.
bool splitsPair(const GradeElement *previous, const GradeElement &element)
{
    return previous && previous->character.size() == 1 && previous->character[0].isHighSurrogate()
           && element.character.size() == 1 && element.character[0].isLowSurrogate();
}

void checkColours(const QList<GradeElement> &elements, const Rgb &start, const Rgb &end)
{
    const qsizetype count = elements.size();
    for (qsizetype i = 0; i < count; ++i) {
        const Rgb rgb = componentsOf(elements[i].color);
        FUZZ_CHECK((elements[i].color >> 24) == 0);
        for (int c = 0; c < 3; ++c) {
            const double exact = count == 1 ? start[c]
                                            : start[c]
                                                  + double(end[c] - start[c]) * double(i)
                                                        / double(count - 1);
            FUZZ_CHECK(std::abs(rgb[c] - exact) <= 0.5 + 1e-9);
        }
    }
    if (count > 0)
        FUZZ_CHECK(componentsOf(elements.front().color) == start);
    if (count > 1)
        FUZZ_CHECK(componentsOf(elements.back().color) == end);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = utf16FromBytes(data, size);
    const qsizetype first = input.indexOf(QChar(0));
    const qsizetype second = first < 0 ? -1 : input.indexOf(QChar(0), first + 1);
    if (second < 0)
        return 0;
    const QStringView startCode = QStringView(input).first(first);
    const QStringView endCode = QStringView(input).sliced(first + 1, second - first - 1);
    const QStringView text = QStringView(input).sliced(second + 1);

    const QList<GradeElement> elements = gradeElements(text, startCode, endCode);
    QString characters;
    QString markup;
    const GradeElement *previous = nullptr;
    for (const GradeElement &element : elements) {
        FUZZ_CHECK(element.character.size() == 1
                   || (element.character.size() == 2 && element.character[0].isHighSurrogate()
                       && element.character[1].isLowSurrogate()));
        FUZZ_CHECK(!splitsPair(previous, element));
        characters += element.character;
        markup += fontElement(element);
        previous = &element;
    }
    FUZZ_CHECK(characters == text);
    checkColours(elements, componentsOf(startCode), componentsOf(endCode));
    FUZZ_CHECK(MakeGrade(text, startCode, endCode) == markup);
    return 0;
}
