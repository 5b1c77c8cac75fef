#pragma once

#include "text/textformat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The character encoding that an HTML page declares in a meta element, found as browsers find it
// before they parse a page: the first 1024 bytes are scanned, comments and the attributes of
// other tags are skipped, and only <meta charset=...> or <meta http-equiv="content-type"
// content="...; charset=..."> counts.

struct DeclaredCharset
{
    QByteArray label;   // in lower case, without the blanks around it
    qsizetype position; // of its first byte in the page
    qsizetype length;   // of the label as the page spells it, in bytes
};

// The first declaration, or nothing. An empty label declares nothing; any other ends the scan,
// where a browser would go on past a label it does not know.
std::optional<DeclaredCharset> declaredHtmlCharset(QByteArrayView bytes);

// The encoding a label names for a browser, of those the program writes: the labels of
// Shift_JIS (code page 932), EUC-JP, ISO-2022-JP and UTF-8. A page that declares UTF-16 is read
// as UTF-8: bytes that a scan for ASCII declarations could read are not UTF-16.
std::optional<FileEncoding> encodingOfCharsetLabel(QByteArrayView label);

// The label that a page in the encoding declares: Shift_JIS, EUC-JP, ISO-2022-JP or UTF-8 (with
// or without a byte-order mark). Empty for UTF-16: a browser goes by a UTF-16 page's byte-order
// mark, reads one without a mark as no UTF-16 at all, and finds no declaration in its bytes.
QStringView htmlCharsetLabel(FileEncoding encoding);

// The declaration of a page as its text would be written anew in a form: the first in the first
// 1024 bytes, found as declaredHtmlCharset finds it, with the place of its label in the text, so
// that the label can be replaced there. A character that the encoding cannot hold counts as the
// numeric reference it would be written as.
struct HtmlCharsetDeclaration
{
    qsizetype position; // of the label's first unit in the text
    qsizetype length;   // of the label, in units
    QString label;      // as the text spells it
    bool namesEncoding; // whether a browser reads the label as the form's encoding
};

// Nothing when the page declares nothing there, or is written in UTF-16.
std::optional<HtmlCharsetDeclaration> findHtmlCharsetDeclaration(QStringView text, FileForm form);
