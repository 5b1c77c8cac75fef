/*
 * Reverses the colour's byte order so that one number prints as the code.
 */
#include "tools/htmlcolorcode.h"

QString HtmlColorCode(quint32 color)
{
    const quint32 red = color & 0xFF;
    const quint32 green = (color >> 8) & 0xFF;
    const quint32 blue = (color >> 16) & 0xFF;
    const quint32 rgb = red << 16 | green << 8 | blue;
    // Without the padding, 0xFF0000 (pure blue) would give "#FF", not "#0000FF".
    return u'#' + QString::number(rgb, 16).toUpper().rightJustified(6, u'0');
}
