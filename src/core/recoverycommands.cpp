#include "core/recoverycommands.h"

#include "core/failures.h"
#include "core/filesaver.h"
#include "core/form1.h"
#include "ui/editbox.h"
#include "ui/platform.h"

#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString question(const RecoveryCopy &copy)
{
    const QString name = copy.nowFile.isEmpty() ? u"無題"_s : QFileInfo(copy.nowFile).fileName();
    const QString kept = copy.kept.toLocalTime().toString(u"yyyy/MM/dd H:mm:ss");
    return u"保存されていない文書が残っています（%1、%2）。復元しますか?"_s.arg(name, kept);
}

} // namespace

RecoveryCommands::RecoveryCommands(Form1 &form,
                                   const StateFolder &state,
                                   RecoveryKeeper::Timing timing)
    : QObject(&form)
    , m_form(form)
    , m_state(state)
    , m_keeper([this] { return document(); }, state, timing)
{
    for (EditBox *box : {form.Text1, form.Text2})
        connect(box, &EditBox::Change, &m_keeper, &RecoveryKeeper::documentChanged);
    connect(&form.document(), &Document::modifiedChanged, &m_keeper, [this](bool modified) {
        if (modified)
            return;
        m_keeper.documentUnchanged();
        if (!m_stuckCopy.isEmpty())
            removeOffered(std::exchange(m_stuckCopy, QString()));
    });
}

RecoveryCommands::~RecoveryCommands()
{
    m_keeper.documentUnchanged();
}

void RecoveryCommands::offerLeftCopies()
{
    // A folder that is not the user's own is not read at all: its copies are none of this user's.
    const LeftCopies left = findLeftCopies(m_state.existing());
    if (left.damaged.size() == 1)
        showFailure(m_form.platform(), Failure::DamagedRecoveryCopy, left.damaged.constFirst());
    else if (!left.damaged.isEmpty())
        showFailure(m_form.platform(), Failure::DamagedRecoveryCopies, left.damaged.join(u'\n'));
    for (const LeftCopy &copy : left.copies) {
        if (offer(copy) != Answer::Gone)
            return;
    }
}

// The copy becomes this program's own before the question, so that a program starting at the
// same time never offers it too. Where the folder takes no changes, it cannot be taken, nor can
// another program take it: it is offered where it is.
RecoveryCommands::Answer RecoveryCommands::offer(const LeftCopy &left)
{
    const QString own = m_keeper.copyPath();
    m_keeper.holdCopyLock();
    const Claim claim = claimLeftCopy(left.path, own);
    if (claim == Claim::Gone)
        return Answer::Gone; // another program has taken it: on to the next one
    const QString offered = claim == Claim::Claimed ? own : left.path;
    switch (m_form.platform().msgBox(question(left.copy), {MsgButtons::YesNo, MsgAnswer::Yes})) {
    case MsgAnswer::Yes:
        restore(left.copy);
        // The copy stays until the document no longer needs it: the folder may keep this
        // program from writing one of its own.
        if (claim == Claim::Stuck)
            m_stuckCopy = offered;
        return Answer::Restored;
    case MsgAnswer::No:
        removeOffered(offered);
        return Answer::Gone;
    default:
        if (claim == Claim::Claimed)
            claimLeftCopy(own, left.path); // unanswered: it waits for the next start
        return Answer::Kept;
    }
}

void RecoveryCommands::removeOffered(const QString &path)
{
    if (!removeFileAndSyncFolder(path))
        showFailure(m_form.platform(), Failure::RecoveryCopyNotRemoved, path);
}

void RecoveryCommands::restore(const RecoveryCopy &copy)
{
    m_form.document().restored(copy.nowFile, copy.form, copy.fileIdentity);
    m_form.NowTextBox->setText(copy.text);
}

// The file by its absolute path: the next start may run in another folder.
RecoveryKeeper::Taken RecoveryCommands::document() const
{
    const Document &document = m_form.document();
    const QString file = document.file().isEmpty() ? QString()
                                                   : QFileInfo(document.file()).absoluteFilePath();
    return {[copy = m_form.NowTextBox->copyText()]() mutable { return std::move(copy).modelText(); },
            file,
            document.fileIdentity(),
            document.form()};
}

void connectRecoveryCommands(Form1 &form, const StateFolder &state, RecoveryKeeper::Timing timing)
{
    auto *recovery = new RecoveryCommands(form, state, timing);
    QObject::connect(&form, &Form1::recovering, recovery, &RecoveryCommands::offerLeftCopies);
}
