#pragma once

#include "text/textformat.h"

#include <QStringView>

#include <array>
#include <optional>

// The encodings and line breaks that the file dialogs offer, in their order, with the names
// they show.

struct OpenEncodingChoice
{
    QStringView name;
    std::optional<FileEncoding> encoding; // none: recognised from the file
};

// Opening: a UTF-8 or UTF-16 file is read with the byte-order mark it has, or without one.
inline constexpr std::array<OpenEncodingChoice, 7> kOpenEncodingChoices{{
    {u"自動判別", std::nullopt},
    {u"Shift_JIS", FileEncoding::Cp932},
    {u"EUC-JP", FileEncoding::EucJp},
    {u"JIS", FileEncoding::Iso2022Jp},
    {u"UTF-8", FileEncoding::Utf8},
    {u"UTF-16LE", FileEncoding::Utf16Le},
    {u"UTF-16BE", FileEncoding::Utf16Be},
}};

struct SaveEncodingChoice
{
    QStringView name;
    FileEncoding encoding;
};

inline constexpr std::array<SaveEncodingChoice, 7> kSaveEncodingChoices{{
    {u"Shift_JIS", FileEncoding::Cp932},
    {u"EUC-JP", FileEncoding::EucJp},
    {u"JIS", FileEncoding::Iso2022Jp},
    {u"UTF-8", FileEncoding::Utf8},
    {u"UTF-8 BOM付き", FileEncoding::Utf8WithBom},
    {u"UTF-16LE BOM付き", FileEncoding::Utf16LeWithBom},
    {u"UTF-16BE BOM付き", FileEncoding::Utf16BeWithBom},
}};

struct LineBreakChoice
{
    QStringView name;
    LineBreaks lineBreaks;
};

inline constexpr std::array<LineBreakChoice, 2> kLineBreakChoices{{
    {u"CR LF", LineBreaks::CrLf},
    {u"LF", LineBreaks::Lf},
}};
