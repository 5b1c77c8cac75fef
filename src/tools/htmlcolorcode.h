#pragma once

#include <QString>

// The code of a colour value (0x00BBGGRR) as hand-written HTML names it: "#" and the red, green
// and blue bytes as two upper-case hexadecimal digits each, "#RRGGBB". The top byte is ignored.
QString HtmlColorCode(quint32 color);
