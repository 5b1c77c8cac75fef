#pragma once

#include <QStringView>

#include <optional>

// Logical lines of a text: a line ends at a line break (CR LF); the wrapping of the edit box makes
// no lines, and a lone CR or LF ends none. A text that ends with CR LF has an empty last line.

// The 0-based position where the 1-based line begins, or nullopt when the text has fewer lines.
// Line 1 and every number below it begin at 0, also in the empty text.
std::optional<int> lineStart(QStringView text, int line);

// The number of lines: 0 for the empty text, otherwise one more than it has line breaks.
int lineCount(QStringView text);
