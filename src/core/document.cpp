/*
 * The verbs update the form and identity first and then go through set, the one place that writes
 * the file and flag and emits the signals, so a slot sees the whole new state. fileKept changes
 * the identity alone and emits nothing.
 */
#include "core/document.h"

#include <utility>

void Document::opened(const QString &path, DocumentForm form, std::optional<FileIdentity> identity)
{
    m_form = std::move(form);
    m_fileIdentity = identity;
    set(path, false);
}

void Document::saved(const QString &path, DocumentForm form, std::optional<FileIdentity> identity)
{
    opened(path, std::move(form), identity);
}

void Document::fileKept(std::optional<FileIdentity> identity)
{
    m_fileIdentity = identity;
}

void Document::cleared()
{
    opened(QString(), DocumentForm{}, std::nullopt);
}

void Document::restored(const QString &path, DocumentForm form, std::optional<FileIdentity> identity)
{
    m_form = std::move(form);
    m_fileIdentity = identity;
    set(path, true);
}

void Document::fileLost()
{
    m_fileIdentity.reset();
    set(QString(), m_modified);
}

void Document::edited()
{
    set(m_file, true);
}

void Document::set(const QString &file, bool modified)
{
    // Compared before the members are overwritten, since the signals need the old values.
    const bool fileChanges = file != m_file;
    const bool modifiedChanges = modified != m_modified;
    m_file = file;
    m_modified = modified;
    if (fileChanges)
        emit fileChanged(m_file);
    if (modifiedChanges)
        emit modifiedChanged(m_modified);
    // Emitted even when neither value changed, so a second save to the same path still reaches the
    // slots.
    emit stateSet();
}
