#include "tools/textlines.h"

namespace {

// The 0-based position of the CR of the first line break that begins at from or later, or -1.
// It looks for the LF alone and then at the character before it: a one-character search is
// several times faster than one for the pair, which tells on long texts.
qsizetype nextLineBreak(QStringView text, qsizetype from)
{
    for (qsizetype lf = text.indexOf(u'\n', from + 1); lf >= 0; lf = text.indexOf(u'\n', lf + 1)) {
        if (text[lf - 1] == u'\r')
            return lf - 1;
    }
    return -1;
}

} // namespace

std::optional<int> lineStart(QStringView text, int line)
{
    qsizetype start = 0;
    for (int found = 1; found < line; ++found) {
        const qsizetype cr = nextLineBreak(text, start);
        if (cr < 0)
            return std::nullopt;
        start = cr + 2;
    }
    return int(start);
}

int lineCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    int count = 1;
    for (qsizetype cr = nextLineBreak(text, 0); cr >= 0; cr = nextLineBreak(text, cr + 2))
        ++count;
    return count;
}
