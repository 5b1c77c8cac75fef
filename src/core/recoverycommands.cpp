#include "core/recoverycommands.h"

#include "core/failures.h"
#include "core/form1.h"
#include "core/statefolder.h"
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

RecoveryCommands::RecoveryCommands(Form1 &form)
    : QObject(&form)
    , m_form(form)
    , m_keeper([this] { return document(); })
{
    for (EditBox *box : {form.Text1, form.Text2})
        connect(box, &EditBox::Change, &m_keeper, &RecoveryKeeper::documentChanged);
    connect(&form, &Form1::documentUnchanged, &m_keeper, &RecoveryKeeper::documentUnchanged);
}

RecoveryCommands::~RecoveryCommands()
{
    m_keeper.documentUnchanged();
}

void RecoveryCommands::offerLeftCopies()
{
    const LeftCopies left = findLeftCopies(stateFolder());
    for (const QString &damaged : left.damaged)
        showFailure(m_form.platform(), describe(Failure::DamagedRecoveryCopy, damaged));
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
    m_form.NowFile = copy.nowFile;
    m_form.nowFileIdentity = copy.fileIdentity;
    m_form.documentForm = copy.form;
    m_form.NowTextBox->setText(copy.text); // marks the document modified, with its file
}

RecoveryKeeper::Document RecoveryCommands::document() const
{
    return {[copy = m_form.NowTextBox->copyText()]() mutable { return std::move(copy).modelText(); },
            m_form.NowFile,
            m_form.nowFileIdentity,
            m_form.documentForm};
}

void connectRecoveryCommands(Form1 &form)
{
    auto *recovery = new RecoveryCommands(form);
    QObject::connect(&form, &Form1::recovering, recovery, &RecoveryCommands::offerLeftCopies);
}
