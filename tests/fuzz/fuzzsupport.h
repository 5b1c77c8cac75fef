#pragma once

#include "text/cp932.h"

#include "text/fileencoding.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// What the fuzz targets share: a check that aborts (so that libFuzzer, or the replay main, keeps
// the input), the ways the targets read their input, and a second reading of code page 932 taken
// straight from the system's converter, to judge the codec by.

// Every encoding of the files the program reads and writes.
inline constexpr FileEncoding kEveryFileEncoding[] = {
    FileEncoding::Cp932,
    FileEncoding::Utf8,
    FileEncoding::Utf8WithBom,
    FileEncoding::Utf16LeWithBom,
    FileEncoding::Utf16BeWithBom,
    FileEncoding::Utf16Le,
    FileEncoding::Utf16Be,
    FileEncoding::EucJp,
    FileEncoding::Iso2022Jp,
};

[[noreturn]] void fuzzFailure(const char *condition, const char *file, int line);
#define FUZZ_CHECK(condition) ((condition) ? void(0) : fuzzFailure(#condition, __FILE__, __LINE__))

// The input as little-endian 16-bit units, so that every string, lone surrogates included, can
// be reached; an odd last byte is left out.
QString utf16FromBytes(const uint8_t *data, size_t size);

// A QApplication on the offscreen platform, for the targets that need widgets.
void startOffscreenApplication(int *argc, char ***argv);

// The system's reading of one code (one byte, or a lead and a trail byte) as one character.
std::optional<char16_t> systemCp932Character(QByteArrayView code);
// Whether the system writes character as a code that reads back as character.
bool systemCp932RoundTrips(char16_t character);

// The system's reading of bytes in eucJP-ms, or nothing where any of them does not convert.
std::optional<QString> systemEucJpMsText(QByteArrayView bytes);

// Whether text holds a stand-in for a byte that is no character (U+DC00 + the byte).
bool hasCp932StandIn(QStringView text);

// Whether written is original with at most some two-byte codes replaced by other codes that read
// as the same character, as the codec does for the characters that have several codes.
bool sameUpToPreferredCodes(QByteArrayView original, QByteArrayView written);

// The character that starts at position; a lone surrogate stands for itself.
char32_t codePointAt(QStringView text, qsizetype position);

// Whether the encoder's list of the characters it cannot hold is in text order and names each
// by its place and code point.
bool listsUnencodableInOrder(QStringView text, const QList<Cp932Unencodable> &found);

// text with each character found replaced as the replacement writes it, in ASCII.
QString withReplaced(QStringView text,
                     const QList<Cp932Unencodable> &found,
                     Cp932Replacement replacement);
