#pragma once

#include "text/fileencoding.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// How the lines of a text file end. CrLf: at CR LF or at a lone CR, and a lone LF stays inside
// its line. Lf, a Unix file (one that holds an LF and no CR): at every LF.
enum class LineBreaks { CrLf, Lf };

// The form of a text file. A new document is CP932 with CR LF.
struct FileForm
{
    FileEncoding encoding = FileEncoding::Cp932;
    LineBreaks lineBreaks = LineBreaks::CrLf;

    friend bool operator==(const FileForm &, const FileForm &) = default;
};

// A short name of a form ("CP932 CRLF", "UTF-8 LF", "UTF-16LE BOM CRLF", ...), and the form of a
// name given by fileFormName, or nothing.
QString fileFormName(FileForm form);
std::optional<FileForm> fileFormFromName(QStringView name);

// What a document keeps of the file it was read from, to be written back as that file was: its
// form and, in a CP932 file, the bytes of the lines that the code page would now write with other
// codes (a character with several codes), so that an unedited line keeps its very bytes.
struct DocumentForm
{
    FileForm form;
    // By the text of a line: the bytes of every line of the file with that text, in file order.
    // Only texts of which some line would be written differently are kept.
    QHash<QString, QList<QByteArray>> lineBytes;

    friend bool operator==(const DocumentForm &, const DocumentForm &) = default;
};

// A file's text as the edit box holds it, each line break a CR LF and the one that ends the text
// dropped, with the form to write it back in.
struct FileText
{
    QString text;
    DocumentForm form;
};

FileText readFileText(QByteArrayView bytes);

// The bytes of a document's text in its form, with one line break after the text. The
// replacement is used only in CP932, for the characters that it cannot hold.
QByteArray fileBytesFromText(QStringView text, const DocumentForm &form, Cp932Replacement policy);
