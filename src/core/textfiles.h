#pragma once

#include "core/fileio.h"
#include "core/statefolder.h"
#include "text/textformat.h"

#include <QString>

class CommonDialog;
class EditBox;
class Form1;

// Moves the document between the edit box and text files, keeping the document's state (its
// file, its form, the changed flag) and the undo snapshot of the main window as each outcome
// requires. The routines with a status give 0 for success and -1 for cancel or failure.
class TextFiles
{
public:
    TextFiles(Form1 &form, StateFolder state);

    // What reading a file gave. A file over the size limit goes to another editor instead and the
    // program ends: then it is handed off.
    struct Read
    {
        enum class Outcome { Read, Failed, HandedOff };
        Outcome outcome;
        FileText file;                        // the text and its form, when read
        std::optional<FileIdentity> identity; // the file as it was read
        std::optional<FileFailure> failure;   // when failed
    };

    // Reads the file in the encoding recognised, or in the one chosen.
    Read ReadTextFile(const QString &path, std::optional<FileEncoding> chosen = {});
    // Puts what was read from path into the box as the document, unchanged.
    void showRead(const QString &path, Read read, EditBox &box);
    int OpenWithDialog(CommonDialog &dialog, EditBox &box);
    // Opens the file into the box as the document, as the open dialog does once a file is
    // chosen: a failure is shown, and the undo snapshot goes with the old document.
    int OpenFile(const QString &path, EditBox &box, std::optional<FileEncoding> chosen = {});
    int SaveWithDialog(CommonDialog &dialog, const QString &text);
    int SaveNow(const QString &text);

    static constexpr qint64 SizeLimit = 32000; // bytes; a larger file is handed off

private:
    // What writing a text gave: the file as the save left it, or why it was not written; and the
    // form it was written in.
    struct Written
    {
        FileResult<FileIdentity> result;
        DocumentForm form;
    };

    // False when NowFile changed on disk since it was read or saved, and the user, asked, keeps it.
    bool mayOverwriteNowFile();
    // Nothing when the user chose not to write the text.
    std::optional<Written> writeTextFile(const QString &path,
                                         const QString &text,
                                         DocumentForm form);
    // Writes the document to path in form and makes both its own; false when it was not written.
    bool saveDocument(const QString &path, const QString &text, const DocumentForm &form);
    bool handOffLargeFile(const QString &path);
    // The folder the file dialogs open in: the document's, or for a new document the one that a
    // file dialog last gave in this run.
    QString dialogFolder() const;
    // Where a page would be written in form with a charset declaration that names another
    // encoding, the user may have the declaration name form's: then the text as it is now.
    std::optional<QString> declarationRewritten(const QString &text, const FileForm &form);

    Form1 &m_form;
    StateFolder m_state;
    QString m_lastFolder;
};
