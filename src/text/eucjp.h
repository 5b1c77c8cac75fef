#pragma once

#include "text/cp932.h"

#include <optional>

// EUC-JP as eucJP-ms writes it, for the characters of code page 932: ASCII; JIS X 0208 with the
// NEC special characters of row 13, two bytes from 0xA1 up each; half-width katakana after SS2
// (0x8E); the IBM extensions in the JIS X 0212 plane after SS3 (0x8F), where eucJP-ms puts
// them; the user-defined characters U+E000-U+E3AB in rows 85-94 and U+E3AC-U+E757 in the same
// rows after SS3. Every code follows from the code page's table by the row and cell arithmetic,
// the IBM extensions from the codes eucJP-ms gives them (text/cp932table.h), so that every
// character that code page 932 holds is written, but for U+F8F0-U+F8F3 (the Windows readings of
// single bytes that EUC-JP has no place for).
//
// Reading loses nothing, as in code page 932: a byte that is not part of a character is a
// stand-in; a lead byte takes its trail bytes, and a sequence that reads as no character is a
// stand-in for each of its bytes. Writing gives the bytes back, but for the NEC special characters
// that JIS X 0208 holds too (≒ ≡ ∫ √ ⊥ ∠ ∵ ∩ ∪), written as their JIS X 0208 codes, and the few
// codes of the JIS X 0212 plane that eucJP-ms reads as characters it writes as other codes.

TextReading readEucJp(QByteArrayView bytes);
// The reading where every byte is part of a character, else nothing; stops at the first that is
// not.
std::optional<TextReading> readEucJpStrictly(QByteArrayView bytes);
QString decodeEucJp(QByteArrayView bytes);

// Every character of text that EUC-JP cannot hold, in text order.
QList<Cp932Unencodable> findUnencodableEucJp(QStringView text);
QByteArray encodeEucJp(QStringView text, Cp932Replacement replacement);
