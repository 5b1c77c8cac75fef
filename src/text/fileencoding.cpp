#include "text/fileencoding.h"

#include "text/htmlcharset.h"
#include "text/unicodetext.h"

#include <algorithm>

namespace {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; });
}

bool declaresUtf8(QByteArrayView bytes)
{
    const std::optional<QByteArray> charset = declaredHtmlCharset(bytes);
    return charset && isUtf8CharsetLabel(*charset);
}

} // namespace

FileEncoding recognizeFileEncoding(QByteArrayView bytes)
{
    for (FileEncoding withBom :
         {FileEncoding::Utf8WithBom, FileEncoding::Utf16LeWithBom, FileEncoding::Utf16BeWithBom}) {
        if (bytes.startsWith(byteOrderMark(withBom)))
            return withBom;
    }
    if (isMultiByteUtf8(bytes) || (isAscii(bytes) && declaresUtf8(bytes)))
        return FileEncoding::Utf8;
    return FileEncoding::Cp932;
}

QByteArrayView byteOrderMark(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8WithBom:
        return "\xEF\xBB\xBF";
    case FileEncoding::Utf16LeWithBom:
        return "\xFF\xFE";
    case FileEncoding::Utf16BeWithBom:
        return "\xFE\xFF";
    case FileEncoding::Cp932:
    case FileEncoding::Utf8:
        break;
    }
    return {};
}

QString decodeFileText(QByteArrayView bytes, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8:
    case FileEncoding::Utf8WithBom:
        return decodeUtf8(bytes);
    case FileEncoding::Utf16LeWithBom:
        return decodeUtf16(bytes, ByteOrder::LittleEndian);
    case FileEncoding::Utf16BeWithBom:
        return decodeUtf16(bytes, ByteOrder::BigEndian);
    case FileEncoding::Cp932:
        break;
    }
    return decodeCp932(bytes);
}

QByteArray encodeFileText(QStringView text, FileEncoding encoding, Cp932Replacement replacement)
{
    switch (encoding) {
    case FileEncoding::Utf8:
    case FileEncoding::Utf8WithBom:
        return encodeUtf8(text);
    case FileEncoding::Utf16LeWithBom:
        return encodeUtf16(text, ByteOrder::LittleEndian);
    case FileEncoding::Utf16BeWithBom:
        return encodeUtf16(text, ByteOrder::BigEndian);
    case FileEncoding::Cp932:
        break;
    }
    return encodeCp932(text, replacement);
}
