#pragma once

#include "core/recoverycopy.h"
#include "core/statefolder.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

// Keeps this program's recovery copy while the document is modified: it is written after a
// pause in typing and at the latest a while after the first change that it does not hold yet.
// A key costs only the restart of a timer; when the copy is due, the document is read once on
// this thread and encoded and written on a thread of its own, so typing never waits for the disk.
class RecoveryKeeper : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        std::chrono::milliseconds pause{2000};    // a copy after this long without a change
        std::chrono::milliseconds longest{10000}; // and at least this often while typing goes on
    };
    // The document as it stands when a copy is due. Its text is made on the writer's thread, from
    // a copy taken on this one (EditBox::copyText), so that the window's part stays small.
    struct Taken
    {
        std::function<QString()> text;
        QString nowFile;
        std::optional<FileIdentity> fileIdentity;
        DocumentForm form;
    };
    using DocumentSource = std::function<Taken()>;

    // The copy is kept in the state folder.
    RecoveryKeeper(DocumentSource document,
                   StateFolder state,
                   Timing timing,
                   QObject *parent = nullptr);
    ~RecoveryKeeper() override;

    // The document has changed: a copy is due soon.
    void documentChanged();
    // The document is no longer modified: no copy is due, and the copy is gone when this returns.
    void documentUnchanged();
    // Writes the copy at once, as documentChanged would when it is due.
    void keepNow();
    // Waits until every copy that is being written has been written.
    void waitForWriting();
    // Takes the lock that tells other programs that this one keeps its copy; false when the
    // state folder takes none. Writing a copy takes it too.
    bool holdCopyLock();

    QString copyPath() const { return m_path; }

private:
    void write(const Taken &document, const QDateTime &kept);

    StateFolder m_state;
    ProcessIdentity m_owner;
    QString m_path;
    DocumentSource m_document;
    Timing m_timing;
    QTimer m_pause;
    QTimer m_longest;
    QThreadPool m_writer;
    // Set while a copy that is no longer wanted is given up: the writer stops at its next step.
    std::atomic_bool m_abandoning = false;
    std::mutex m_lockTaking;
    RecoveryCopyLock m_lock;
    bool m_failureReported = false; // on the writer's thread
};
