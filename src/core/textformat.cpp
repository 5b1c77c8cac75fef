#include "core/textformat.h"

QString textFromFileBytes(QByteArrayView bytes)
{
    const QString decoded = decodeCp932(bytes);
    QString text;
    text.reserve(decoded.size() + 16);
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        text += c;
        const bool loneCr = c == u'\r' && (i + 1 == decoded.size() || decoded[i + 1] != u'\n');
        if (loneCr)
            text += u'\n';
    }
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    return text;
}

QByteArray fileBytesFromText(QStringView text, Cp932Replacement policy)
{
    QByteArray bytes = encodeCp932(text, policy);
    bytes += "\r\n";
    return bytes;
}
