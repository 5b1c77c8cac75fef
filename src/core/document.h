#pragma once

#include "core/fileio.h"
#include "text/textformat.h"

#include <QObject>

#include <optional>

// The one document's state: its file (NowFile), whether its text has changed since it was last
// loaded, saved or cleared (ChgFlg), the form its file is written in, and that file as the
// document last read or wrote it, to tell a change that another program made since. The text
// itself is in the edit box. The state changes only through the verbs, each of which names
// what has happened to the document.
class Document : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QString &file() const { return m_file; }
    bool isModified() const { return m_modified; }
    const DocumentForm &form() const { return m_form; }
    const std::optional<FileIdentity> &fileIdentity() const { return m_fileIdentity; }

    // The text was read from path, in form; identity: the file as it was read.
    void opened(const QString &path, DocumentForm form, std::optional<FileIdentity> identity);
    // The text was written to path, in form; identity: the file as the save left it.
    void saved(const QString &path, DocumentForm form, std::optional<FileIdentity> identity);
    // A write to the document's file failed and put its old bytes back: what is on disk now is no
    // change of another program's.
    void fileKept(std::optional<FileIdentity> identity);
    // New: no file, the form of a new document, not modified.
    void cleared();
    // A document that an ended program left unsaved is back, with its file as that program knew
    // it; it is modified.
    void restored(const QString &path, DocumentForm form, std::optional<FileIdentity> identity);
    // The document has lost its file (a dropped file that could not be read); its text and its
    // flag stay.
    void fileLost();
    // The text has changed.
    void edited();

signals:
    void modifiedChanged(bool modified);
    void fileChanged(const QString &file);
    // A verb has run: its file or its flag may have changed, or may be what they were.
    void stateSet();

private:
    void set(const QString &file, bool modified);

    QString m_file;
    bool m_modified = false;
    DocumentForm m_form;
    std::optional<FileIdentity> m_fileIdentity;
};
