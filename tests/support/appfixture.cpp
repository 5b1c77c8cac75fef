/*
 * Builds and drives one editor for a test. The constructor wires the window's commands to a
 * scripted platform, start() runs the start-up and waits until the window is active, and the other
 * functions act through the menu or examine what the platform recorded. A scripted answer still
 * queued at destruction fails the test.
 */
#include "support/appfixture.h"

#include "commands.h"
#include "ui/editbox.h"
#include "ui/japaneseui.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The offscreen platform says for every window it shows that it cannot pass size hints on; that
// says nothing about the program, so it is kept out of the test output.
void dropOffscreenSizeHintNotes()
{
    // Static, so the handler is installed once however many fixtures a test program makes;
    // previous stays the handler from before and never becomes this lambda.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (message != u"This plugin does not support propagateSizeHints()")
                previous(type, context, message);
        });
}

} // namespace

AppFixture::AppFixture()
    : AppFixture(QString())
{}

// The members are built in the order folder, platform, form: the platform may need the temporary
// folder's path, and the form needs the platform.
AppFixture::AppFixture(const QString &programFolder, RecoveryKeeper::Timing recoveryTiming)
    : platform(programFolder.isEmpty() ? folder.path() : programFolder)
    , form(platform)
{
    dropOffscreenSizeHintNotes();
    installJapaneseFontSubstitutes();
    platform.setMainWindow(&form);
    connectCommands(form, state(), recoveryTiming);
}

AppFixture::~AppFixture()
{
    if (!platform.allAnswersUsed())
        QTest::qFail("a scripted answer was never asked for", __FILE__, __LINE__);
}

void AppFixture::start()
{
    form.Form_Load();
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        QTest::qFail("the main window did not become active", __FILE__, __LINE__);
    form.NowTextBox->setFocus();
}

QString AppFixture::path(const QString &name) const
{
    return platform.programFolder() + u'/' + name;
}

void AppFixture::openThroughMenu(const QString &path)
{
    platform.answerOpen(path);
    form.menFileOpen->trigger();
}

// The platform's list grows with each dialog, so after two this returns "2 dialogs shown" instead
// of a prompt.
QString AppFixture::onlyMessage(const QString &title, const QWidget *owner) const
{
    if (platform.shown.size() != 1)
        return u"%1 dialogs shown"_s.arg(platform.shown.size());
    const ScriptedPlatform::Shown &message = platform.shown.constFirst();
    if (message.kind != ScriptedPlatform::Kind::Message || message.buttons != MsgButtons::Ok)
        return u"not a message box with the OK button"_s;
    if (message.title != (title.isEmpty() ? platform.title() : title))
        return u"titled "_s + message.title;
    if (message.owner != (owner ? owner : &form))
        return u"over another window"_s;
    return message.prompt;
}
