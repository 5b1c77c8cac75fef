// The snippet file from any bytes: its lines are the file's text split at its line breaks; every
// line that holds "[[[" gives one name; and every name listed is looked up as the dialog does on
// selecting it, the body checked against a reading of the file format written from its rules.

#include "fuzzsupport.h"

#include "text/textformat.h"
#include "tools/snippetfile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The body of name: the lines after the first line equal to "[[[" + name, up to the first later
// line holding "]]]", joined by CR LF; without a terminator each line is followed by CR LF.
QString expectedBody(const QStringList &lines, const QString &name)
{
    const qsizetype header = lines.indexOf(u"[[["_s + name);
    if (header < 0)
        return {};
    QStringList body;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        if (lines[i].contains(u"]]]"))
            return body.join(u"\r\n");
        body.append(lines[i]);
    }
    QString unterminated;
    for (const QString &line : body)
        unterminated += line + u"\r\n"_s;
    return unterminated;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QStringList lines = snippetFileLines(bytes);
    const QString text = readFileText(bytes).text;
    FUZZ_CHECK(lines.isEmpty() ? text.isEmpty() : lines.join(u"\r\n") == text);
    for (const QString &line : lines)
        FUZZ_CHECK(!line.contains(u'\r')); // every CR of the file ends a line

    const QStringList names = snippetNames(lines);
    FUZZ_CHECK(names.size() == std::count_if(lines.begin(), lines.end(), [](const QString &line) {
                   return line.contains(u"[[[");
               }));
    for (const QString &name : names) {
        FUZZ_CHECK(!name.contains(u"[[["));
        FUZZ_CHECK(snippetBody(lines, name) == expectedBody(lines, name));
    }
    return 0;
}
