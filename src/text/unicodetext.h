#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// UTF-8 and UTF-16, read and written without loss. Reading never fails: a byte that is not part
// of a valid sequence becomes a stand-in (text/standin.h) that writes back as the same byte, so
// an unedited text gives its very bytes back. Byte-order marks are the caller's: these see only
// what follows one.

// Whether bytes are valid UTF-8 throughout and hold at least one character beyond ASCII.
bool isMultiByteUtf8(QByteArrayView bytes);

// Every byte of an invalid sequence (a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate or a code point beyond U+10FFFF) is a stand-in of its own.
QString decodeUtf8(QByteArrayView bytes);
// A lone surrogate that is no stand-in is no character: it is written as U+FFFD.
QByteArray encodeUtf8(QStringView text);

enum class ByteOrder { LittleEndian, BigEndian };

// Whether bytes are whole units, none of them a lone surrogate.
bool utf16DecodesStrictly(QByteArrayView bytes, ByteOrder order);

// A unit that is a lone surrogate becomes two stand-ins, its two bytes in file order; an odd last
// byte becomes one.
QString decodeUtf16(QByteArrayView bytes, ByteOrder order);
// Each stand-in is written as its one byte, every other unit as two.
QByteArray encodeUtf16(QStringView text, ByteOrder order);
