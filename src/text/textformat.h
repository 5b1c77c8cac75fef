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

// A short name of a form ("CP932 CRLF", "UTF-8 LF", "UTF-16LE BOM CRLF", "EUC-JP LF", ...), and
// the form of a name given by fileFormName, or nothing.
QString fileFormName(FileForm form);
std::optional<FileForm> fileFormFromName(QStringView name);

// What a document keeps of the file it was read from, to be written back as that file was: its
// form and the bytes of the lines that writing their text would give otherwise, so that an
// unedited line keeps its very bytes: in code page 932 and EUC-JP a character with several codes,
// in ISO-2022-JP escape sequences that writing would place otherwise (but those after the final
// line break, which switch modes for no character: the text ends before them). UTF-8 and UTF-16
// give every line back as it was read, stand-ins included. A document whose form changes starts
// without kept lines: the whole text is written anew in the new form.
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

// The text of a file in the encoding recognised (text/fileencoding.h) or chosen: a chosen UTF-8
// or UTF-16 keeps the byte-order mark the file begins with, or has none. The line breaks are
// recognised either way.
FileText readFileText(QByteArrayView bytes, std::optional<FileEncoding> chosen = {});

// The bytes of a document's text in its form, with one line break after the text. The
// replacement is used for the characters that the encoding cannot hold (findUnencodable).
QByteArray fileBytesFromText(QStringView text, const DocumentForm &form, Cp932Replacement policy);
