#include "tools/snippetfile.h"

#include "text/textformat.h"
#include "text/tool.h"

namespace {

constexpr QStringView kHeaderMark = u"[[[";
constexpr QStringView kTerminatorMark = u"]]]";
constexpr QStringView kLineBreak = u"\r\n";

} // namespace

QStringList snippetFileLines(QByteArrayView bytes)
{
    const QString text = readFileText(bytes).text;
    if (text.isEmpty())
        return {};
    return text.split(kLineBreak.toString());
}

QStringList snippetNames(const QStringList &lines)
{
    QStringList names;
    for (const QString &line : lines) {
        if (line.contains(kHeaderMark))
            names.append(ReplaceStr(line, kHeaderMark, {}));
    }
    return names;
}

QString snippetBody(const QStringList &lines, QStringView name)
{
    QString header = kHeaderMark.toString();
    header += name;
    QString collected;
    bool collecting = false;
    for (const QString &line : lines) {
        // The terminator test comes first, so the header line itself is never collected and a
        // second copy of the header inside the body is ordinary text.
        if (collecting) {
            if (line.contains(kTerminatorMark)) {
                collected.chop(kLineBreak.size());
                return collected;
            }
            collected += line;
            collected += kLineBreak;
        }
        if (line == header)
            collecting = true;
    }
    return collected;
}
