#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One character of a gradient text with the colour it is given.
struct GradeElement
{
    QStringView character; // a 16-bit unit, or a surrogate pair kept whole
    quint32 color;         // 0x00BBGGRR
};

// The characters of text, in order, with colours running in even steps from the colour of
// startCode to that of endCode (both "#RRGGBB"; a field that is not two hexadecimal digits reads
// as 0). Every character counts, blanks, CR and LF included; a lone character takes the start
// colour. Components are rounded half to even.
QList<GradeElement> gradeElements(QStringView text, QStringView startCode, QStringView endCode);

// The gradient markup of text: every character as <FONT COLOR="#RRGGBB">c</FONT>, joined without
// separators, the characters copied unescaped. Empty for an empty text.
QString MakeGrade(QStringView text, QStringView startCode, QStringView endCode);
