/*
 * Reading decodes the bytes first and settles the line breaks afterwards in the text; writing
 * encodes first and then appends the final break as bytes.
 */
#include "core/textformat.h"

namespace {

// Every CR that no LF follows made a CR LF, in one pass.
QString withLoneCrsAsBreaks(const QString &text)
{
    qsizetype cr = text.indexOf(u'\r');
    if (cr < 0)
        return text;
    QString result;
    result.reserve(text.size() + 64);
    qsizetype copied = 0;
    for (; cr >= 0; cr = text.indexOf(u'\r', cr + 1)) {
        if (cr + 1 < text.size() && text[cr + 1] == u'\n')
            continue;
        result.append(QStringView(text).mid(copied, cr + 1 - copied));
        result.append(u'\n');
        copied = cr + 1;
    }
    result.append(QStringView(text).mid(copied));
    return result;
}

} // namespace

QString textFromFileBytes(QByteArrayView bytes)
{
    QString text = withLoneCrsAsBreaks(decodeCp932(bytes));
    // Runs after lone CRs have become CR LF, so a file ending in a bare CR loses that break too;
    // of two final breaks, one stays.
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
