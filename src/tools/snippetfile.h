#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

// The snippet file: CP932 text read line by line as the program's text files are (a line ends at
// CR LF or at a lone CR). A line containing "[[[" is a header; its name is the line with every
// "[[[" removed. A name's body is the lines after the first line equal to "[[[" + name, up to the
// first later line containing "]]]".

// The lines of a snippet file's bytes; an empty file has none.
QStringList snippetFileLines(QByteArrayView bytes);

// The name of every header line, in file order, duplicates included.
QStringList snippetNames(const QStringList &lines);

// The body of name (exact, case-sensitive), its lines joined by CR LF. When the file ends before a
// terminator every line of the body is followed by CR LF. Empty when no line is name's header.
QString snippetBody(const QStringList &lines, QStringView name);
