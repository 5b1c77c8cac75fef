#pragma once

#include <QtGlobal>

// A byte of a file that is no character of the file's encoding is kept in the text as a
// stand-in, one per byte, that writes back as the same byte. The stand-in for byte b is the lone
// low surrogate U+DC00 + b: no character of any encoding reads as a lone surrogate, a QString and
// the edit box keep it, and it counts as one character, as the byte it replaces does.

constexpr char16_t standInFor(uchar byte)
{
    return char16_t(0xDC00 + byte);
}

constexpr bool isStandIn(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDCFF;
}

constexpr uchar standInByte(char16_t unit)
{
    return uchar(unit - 0xDC00);
}
