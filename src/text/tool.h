#pragma once

#include <QString>
#include <QStringView>

// The program's text routines. Texts are sequences of 16-bit units; positions are 1-based
// (Len + 1 is just past the end) and 32-bit, so a text must stay shorter than 2^31 units.
// A line break is CR LF; a lone CR or LF is an ordinary character. Comparison is exact, unit
// against unit: no case or width folding.

// Least position i >= start where sought occurs in text, or 0. The empty text holds nothing,
// not even the empty sought text; the empty sought text is found at start itself while
// start <= Len(text) + 1. A start below 1 searches from the first character.
int FindFrom(QStringView text, QStringView sought, int start);

// Every occurrence of search replaced by replacement, left to right without overlapping;
// inserted text is not searched again. An empty search gives the text unchanged.
QString ReplaceStr(QStringView text, QStringView search, QStringView replacement);

// Length of text with every line break (CR LF) left out; a lone CR or LF counts as one.
int CountChars(QStringView text);

// Every line break followed by "<BR>": a CR LF b becomes a CR LF <BR> b.
QString NtoBr(QStringView text);

// Every line break removed first, then every "<BR>" (capitals only) made a line break.
QString BrtoN(QStringView text);

// One-character Japanese weekday name for 1 (Sunday) to 7 (Saturday), empty otherwise.
QString YoubiStr(int weekday);

// Whether the 0-based position lies inside an indivisible pair of text: between the CR and the LF
// of a line break, or between the halves of a surrogate pair. No caret can stand there.
bool insidePair(QStringView text, qsizetype position);
