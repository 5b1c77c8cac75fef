#include "core/recoverykeeper.h"

#include "core/filesaver.h"

#include <utility>

using namespace Qt::StringLiterals;

RecoveryKeeper::RecoveryKeeper(DocumentSource document,
                               StateFolder state,
                               Timing timing,
                               QObject *parent)
    : QObject(parent)
    , m_state(std::move(state))
    , m_owner(ProcessIdentity::current())
    , m_path(recoveryCopyPath(m_state.path(), m_owner))
    , m_document(std::move(document))
    , m_timing(timing)
{
    m_pause.setSingleShot(true);
    m_longest.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &RecoveryKeeper::keepNow);
    connect(&m_longest, &QTimer::timeout, this, &RecoveryKeeper::keepNow);
    // One writer, so the copies are written in the order they were taken.
    m_writer.setMaxThreadCount(1);
}

RecoveryKeeper::~RecoveryKeeper()
{
    waitForWriting();
    m_lock.release();
}

void RecoveryKeeper::documentChanged()
{
    m_pause.start(m_timing.pause);
    if (!m_longest.isActive())
        m_longest.start(m_timing.longest);
}

void RecoveryKeeper::documentUnchanged()
{
    m_pause.stop();
    m_longest.stop();
    m_writer.clear();
    m_abandoning = true;
    waitForWriting();
    m_abandoning = false;
    removeFileAndSyncFolder(m_path);
}

void RecoveryKeeper::keepNow()
{
    m_pause.stop();
    m_longest.stop();
    // A copy still waiting for the writer is older than this one and need not be written.
    m_writer.clear();
    m_writer.start([this, document = m_document(), kept = QDateTime::currentDateTimeUtc()] {
        write(document, kept);
    });
}

// Runs on the writer's thread. A copy that cannot be written is not the user's concern while
// nothing else goes wrong: the document is still in the window. It is noted once for whoever
// looks into why no copy exists.
void RecoveryKeeper::write(const Taken &document, const QDateTime &kept)
{
    if (m_abandoning)
        return;
    const RecoveryCopy copy{document.text(),
                            document.nowFile,
                            document.fileIdentity,
                            document.form,
                            m_owner,
                            kept};
    if (m_abandoning)
        return;
    const QByteArray bytes = encodeRecoveryCopy(copy);
    if (m_abandoning)
        return;
    QString failure = u"the state folder cannot be made"_s;
    if (!m_state.ensure().isEmpty()) {
        holdCopyLock();
        const FileResult<FileIdentity> written = writeOwnerOnlyFile(m_path, bytes);
        if (written)
            return;
        failure = describe(written.failure());
    }
    if (!std::exchange(m_failureReported, true))
        qWarning("The recovery copy %s cannot be written: %s",
                 qUtf8Printable(m_path),
                 qUtf8Printable(failure));
}

void RecoveryKeeper::waitForWriting()
{
    m_writer.waitForDone();
}

bool RecoveryKeeper::holdCopyLock()
{
    const std::lock_guard taking(m_lockTaking);
    return !m_state.ensure().isEmpty() && m_lock.take(m_path);
}
