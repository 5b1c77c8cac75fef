#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The character encoding that an HTML page declares in a meta element, found as browsers find it
// before they parse a page: the first 1024 bytes are scanned, comments and the attributes of
// other tags are skipped, and only <meta charset=...> or <meta http-equiv="content-type"
// content="...; charset=..."> counts.

// The label of the first declaration, in lower case without surrounding blanks, or nothing. An
// empty label declares nothing; any other ends the scan, where a browser would go on past a label
// it does not know.
std::optional<QByteArray> declaredHtmlCharset(QByteArrayView bytes);

// Whether a label names UTF-8 for a browser. A page that declares UTF-16 is read as UTF-8 too:
// bytes that a scan for ASCII declarations could read are not UTF-16.
bool isUtf8CharsetLabel(QByteArrayView label);
