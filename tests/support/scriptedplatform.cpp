/*
 * Stands in for the dialogs, program launches, URLs, clipboard query and random numbers that the
 * editor asks its platform for. The answer functions and cancel() queue replies in m_answers; a
 * dialog call records itself in shown, then take() removes the front reply. All kinds share that
 * one queue, so a test must script replies in the order in which the program will ask. A missing
 * or mismatched reply fails the test, and the call returns a fallback rather than waiting for a
 * user.
 */
#include "support/scriptedplatform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace {

const char *kindName(ScriptedPlatform::Kind kind)
{
    switch (kind) {
    case ScriptedPlatform::Kind::Message:
        return "message box";
    case ScriptedPlatform::Kind::Input:
        return "input box";
    case ScriptedPlatform::Kind::Open:
        return "open dialog";
    case ScriptedPlatform::Kind::Save:
        return "save dialog";
    case ScriptedPlatform::Kind::Color:
        return "colour dialog";
    case ScriptedPlatform::Kind::Font:
        return "font dialog";
    case ScriptedPlatform::Kind::Url:
        return "URL";
    }
    return "dialog";
}

// Whether a box with these buttons has the answer: a question must name the one Enter gives.
bool offers(MsgButtons buttons, MsgAnswer answer)
{
    // Cancel, for example, is offered by YesNoCancel but not by YesNo.
    switch (buttons) {
    case MsgButtons::Ok:
        return answer == MsgAnswer::Ok;
    case MsgButtons::YesNo:
        return answer == MsgAnswer::Yes || answer == MsgAnswer::No;
    case MsgButtons::YesNoCancel:
        return answer == MsgAnswer::Yes || answer == MsgAnswer::No || answer == MsgAnswer::Cancel;
    }
    return false;
}

} // namespace

ScriptedPlatform::ScriptedPlatform(const QString &programFolder)
    : m_programFolder(programFolder)
{}

ScriptedPlatform::~ScriptedPlatform() = default;

void ScriptedPlatform::answerMessage(MsgAnswer answer)
{
    Answer a(Kind::Message);
    a.message = answer;
    m_answers << a;
}

void ScriptedPlatform::answerInput(const QString &text)
{
    Answer a(Kind::Input);
    a.text = text;
    m_answers << a;
}

void ScriptedPlatform::answerOpen(const QString &path, std::optional<int> encoding)
{
    Answer a(Kind::Open);
    a.text = path;
    a.encoding = encoding;
    m_answers << a;
}

void ScriptedPlatform::answerSave(const QString &path,
                                  std::optional<int> encoding,
                                  std::optional<int> lineBreaks)
{
    Answer a(Kind::Save);
    a.text = path;
    a.encoding = encoding;
    a.lineBreaks = lineBreaks;
    m_answers << a;
}

void ScriptedPlatform::answerColor(quint32 color)
{
    Answer a(Kind::Color);
    a.color = color;
    m_answers << a;
}

void ScriptedPlatform::answerFont(const FontChoice &choice)
{
    Answer a(Kind::Font);
    a.font = choice;
    m_answers << a;
}

void ScriptedPlatform::answerUrl(bool started)
{
    Answer a(Kind::Url);
    // Stored inverted, so that openUrl() reads a refusal from the same flag that cancel() sets.
    a.cancelled = !started;
    m_answers << a;
}

void ScriptedPlatform::cancel(Kind kind)
{
    Answer a(kind);
    a.cancelled = true;
    m_answers << a;
}

bool ScriptedPlatform::allAnswersUsed() const
{
    // Names every leftover answer in the output before the caller learns that there are any.
    for (const Answer &answer : m_answers)
        qWarning("scripted answer for a %s was never asked for", kindName(answer.kind));
    return m_answers.isEmpty();
}

std::optional<ScriptedPlatform::Answer> ScriptedPlatform::take(Kind kind)
{
    // A reply of another kind stays at the front. With an open reply queued, a save dialog fails
    // the test, and a later open dialog still gets its reply.
    if (m_answers.isEmpty() || m_answers.constFirst().kind != kind) {
        const QByteArray message = QByteArray("unscripted ") + kindName(kind) + " shown";
        // qFail() records the failure and returns, so the program under test runs on and each
        // caller has to handle the empty result.
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        return std::nullopt;
    }
    return m_answers.takeFirst();
}

void ScriptedPlatform::choose(const Answer &answer, CommonDialogSettings &dialog)
{
    dialog.FileName = answer.text;
    // An unset index keeps what the program put there, as when a user leaves that list alone.
    if (answer.encoding)
        dialog.encodingIndex = *answer.encoding;
    if (answer.lineBreaks)
        dialog.lineBreakIndex = *answer.lineBreaks;
}

void ScriptedPlatform::record(Kind kind, const CommonDialogSettings &dialog)
{
    // Called before the reply is written into dialog, so a test sees the settings that the program
    // proposed. The two Ok values only fill the fields for message boxes.
    shown << Shown{kind, {}, {}, MsgButtons::Ok, MsgAnswer::Ok, dialog};
}

MsgAnswer ScriptedPlatform::msgBox(const QString &prompt,
                                   MsgChoices choices,
                                   const QString &title,
                                   QWidget *owner)
{
    QWidget *window = ownerOrMainWindow(owner);
    const MsgButtons buttons = choices.buttons;
    // Visibility is noted now because the window may be shown or hidden by the time the test
    // looks. An empty title is recorded as the program's title, which is what
    // AppFixture::onlyMessage() compares with.
    shown << Shown{Kind::Message,
                   prompt,
                   title.isEmpty() ? this->title() : title,
                   buttons,
                   choices.defaultAnswer,
                   {},
                   window,
                   window && window->isVisible(),
                   choices.yesLabel,
                   choices.noLabel};
    // Checks the program's question, not the scripted reply. The box is already recorded by then,
    // so the test can still examine it.
    if (!offers(buttons, choices.defaultAnswer))
        QTest::qFail("a message box whose default answer is none of its buttons",
                     __FILE__,
                     __LINE__);
    const std::optional<Answer> answer = take(Kind::Message);
    // Without a reply, an Ok box gets its only answer and the others get Cancel, even a YesNo box,
    // which has no such button.
    if (!answer)
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
    return answer->message;
}

QString ScriptedPlatform::inputBox(const QString &prompt, const QString &title)
{
    QWidget *window = ownerOrMainWindow(nullptr);
    shown << Shown{Kind::Input,
                   prompt,
                   title,
                   MsgButtons::Ok,
                   MsgAnswer::Ok,
                   {},
                   window,
                   window && window->isVisible()};
    const std::optional<Answer> answer = take(Kind::Input);
    // With no reply the result is a null string, which isEmpty() does not tell from a scripted
    // empty text.
    return answer ? answer->text : QString();
}

bool ScriptedPlatform::showOpen(CommonDialogSettings &dialog)
{
    record(Kind::Open, dialog);
    const std::optional<Answer> answer = take(Kind::Open);
    // Returning before choose() leaves the program's settings as they were; the save, colour and
    // font dialogs do the same.
    if (!answer || answer->cancelled)
        return false;
    choose(*answer, dialog);
    return true;
}

bool ScriptedPlatform::showSave(CommonDialogSettings &dialog)
{
    record(Kind::Save, dialog);
    const std::optional<Answer> answer = take(Kind::Save);
    if (!answer || answer->cancelled)
        return false;
    choose(*answer, dialog);
    return true;
}

bool ScriptedPlatform::showColor(CommonDialogSettings &dialog)
{
    record(Kind::Color, dialog);
    const std::optional<Answer> answer = take(Kind::Color);
    if (!answer || answer->cancelled)
        return false;
    dialog.Color = answer->color;
    return true;
}

bool ScriptedPlatform::showFont(CommonDialogSettings &dialog)
{
    record(Kind::Font, dialog);
    const std::optional<Answer> answer = take(Kind::Font);
    if (!answer || answer->cancelled)
        return false;
    const FontChoice &choice = answer->font;
    dialog.FontName = choice.name;
    dialog.FontSize = choice.size;
    dialog.FontBold = choice.bold;
    dialog.FontItalic = choice.italic;
    dialog.FontUnderline = choice.underline;
    dialog.FontStrikethru = choice.strikethru;
    // A font reply also sets the colour, in the same field that showColor() fills.
    dialog.Color = choice.color;
    return true;
}

bool ScriptedPlatform::startProgram(const QString &program, const QStringList &arguments)
{
    // Launches are recorded even when they fail. They need no queued reply: a program starts only
    // if startablePrograms holds exactly this name, so with an empty list every launch fails.
    launches << Launch{program, arguments};
    return startablePrograms.contains(program);
}

bool ScriptedPlatform::openUrl(const QUrl &url)
{
    urls << url;
    const std::optional<Answer> answer = take(Kind::Url);
    return answer && !answer->cancelled;
}

std::optional<bool> ScriptedPlatform::clipboardHasText() const
{
    // A failing query takes precedence over a fixed answer, and a fixed answer over the real
    // clipboard, which is read only when neither is set.
    if (clipboardQueryFails)
        return std::nullopt;
    if (clipboardAnswer)
        return clipboardAnswer;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

float ScriptedPlatform::rnd()
{
    // Draws are used up in order: after 0.1 and 0.9 are queued, the third call gives 0.5, and so
    // does each one after it.
    return randomDraws.isEmpty() ? 0.5f : randomDraws.takeFirst();
}
