#include "core/recoverycommands.h"

#include "core/failures.h"
#include "core/form1.h"
#include "ui/editbox.h"
#include "ui/platform.h"

#include <QFile>
#include <QFileInfo>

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
        if (!modified)
            m_keeper.documentUnchanged();
    });
}

RecoveryCommands::~RecoveryCommands()
{
    m_keeper.documentUnchanged();
}

void RecoveryCommands::offerLeftCopies()
{
    const LeftCopies left = findLeftCopies(m_state.path());
    for (const QString &damaged : left.damaged)
        showFailure(m_form.platform(), Failure::DamagedRecoveryCopy, damaged);
    for (const LeftCopy &copy : left.copies) {
        if (offer(copy) != Answer::Gone)
            return;
    }
}

// The copy becomes this program's own before the question, so that a program starting at the
// same time never offers it too.
RecoveryCommands::Answer RecoveryCommands::offer(const LeftCopy &left)
{
    const QString own = m_keeper.copyPath();
    if (!claimLeftCopy(left.path, own))
        return Answer::Gone; // another program has taken it: on to the next one
    switch (m_form.platform().msgBox(question(left.copy), MsgButtons::YesNo)) {
    case MsgAnswer::Yes:
        restore(left.copy);
        return Answer::Restored;
    case MsgAnswer::No:
        QFile::remove(own);
        return Answer::Gone;
    default:
        claimLeftCopy(own, left.path); // unanswered: it waits for the next start
        return Answer::Kept;
    }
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
