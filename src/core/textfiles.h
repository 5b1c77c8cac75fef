#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class CommonDialog;

// The bytes of a regular file, or the description of why they cannot be read. A pipe or a device
// is refused: it may never start or never end, and waiting for it would hang the editor.
struct FileBytes
{
    std::optional<QByteArray> bytes;
    QString failure;
};
FileBytes readRegularFile(const QString &path);

class EditBox;
class Form1;

// Moves the document between the edit box and text files, keeping the document state of the
// main window (NowFile, ChgFlg, the caption, the undo snapshot) as each outcome requires.
// The routines with a status give 0 for success and -1 for cancel or failure.
class TextFiles
{
public:
    explicit TextFiles(Form1 &form);

    // Reading and writing give their failure to the caller, which shows it with showFailure.
    struct Read
    {
        enum class Outcome { Read, Failed, HandedOff };
        Outcome outcome;
        QString text;    // the text, when read
        QString failure; // the description, when failed
    };
    struct Written
    {
        enum class Outcome { Written, Cancelled, Failed };
        Outcome outcome;
        QString failure; // the description, when failed
    };

    // Reads a file; on success NowFile becomes path and the document's form the file's. A file
    // over the size limit goes to another editor instead and the program ends.
    Read ReadTextFile(const QString &path);
    int OpenWithDialog(CommonDialog &dialog, EditBox &box);
    int SaveWithDialog(CommonDialog &dialog, const QString &text);
    int SaveNow(const QString &text);

    static constexpr qint64 SizeLimit = 32000; // bytes; a larger file is handed off

private:
    // False when NowFile changed on disk since it was read or saved, and the user, asked, keeps it.
    bool mayOverwriteNowFile();
    Written writeTextFile(const QString &path, const QString &text);
    // Shows the failure of a write; true when the text was written.
    bool reportWrite(const Written &written);
    bool handOffLargeFile(const QString &path);

    Form1 &m_form;
};
