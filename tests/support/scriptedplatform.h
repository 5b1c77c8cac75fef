#pragma once

#include "ui/commondialog.h"
#include "ui/platform.h"
#include "ui/programinfo.h"

#include <QList>

// A platform for tests: every dialog is answered from a queue that the test fills beforehand, and
// every call is recorded, so a test can assert the exact prompt, title, buttons and dialog
// settings. A dialog that was not scripted, or one of another kind than the next answer, fails the
// running test and is treated as cancelled.
class ScriptedPlatform : public Platform
{
public:
    enum class Kind { Message, Input, Open, Save, Color, Font, Url };

    // What the program showed: the prompt, title and owner window of a message or input box, or
    // the settings of a common dialog as they were when it was shown.
    struct Shown
    {
        Kind kind;
        QString prompt;
        QString title;
        MsgButtons buttons = MsgButtons::Ok;
        MsgAnswer defaultAnswer = MsgAnswer::Ok; // the answer that Enter gives
        CommonDialogSettings dialog;
        const QWidget *owner = nullptr; // the window the box belongs to
        bool ownerShown = false;        // whether that window was on the screen
        QString yesLabel = {};          // the Yes and No buttons' own captions, when they have them
        QString noLabel = {};
    };

    struct Launch
    {
        QString program;
        QStringList arguments;
    };

    struct FontChoice
    {
        QString name;
        double size = 9;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikethru = false;
        quint32 color = 0;
    };

    explicit ScriptedPlatform(const QString &programFolder);
    ~ScriptedPlatform() override;

    // The next answers, in the order the program will ask.
    void answerMessage(MsgAnswer answer);
    void answerInput(const QString &text); // "" is what a cancelled input box gives
    // The file dialogs choose the path and, where given, the 0-based choice of their encoding and
    // line-break fields; a field not named keeps the choice it was shown with.
    void answerOpen(const QString &path, std::optional<int> encoding = {});
    void answerSave(const QString &path,
                    std::optional<int> encoding = {},
                    std::optional<int> lineBreaks = {});
    void answerColor(quint32 color);
    void answerFont(const FontChoice &choice);
    void cancel(Kind kind); // the next dialog of this kind is cancelled
    // Whether the next URL shown starts a program: the default browser, for a page.
    void answerUrl(bool started);

    // True when every scripted answer was used; reports the rest otherwise.
    bool allAnswersUsed() const;

    QList<Shown> shown;
    QList<Launch> launches;
    QList<QUrl> urls;              // the URLs shown, in order
    QStringList startablePrograms; // startProgram succeeds only for these
    QString commandLineText;
    QString desktopRecentFilesPath;      // "": the system keeps no list of recently used files
    std::optional<bool> clipboardAnswer; // unset: ask the real clipboard
    bool clipboardQueryFails = false;    // the clipboard cannot be asked at the moment
    QDateTime clock = QDateTime(QDate(2002, 5, 3), QTime(9, 5, 7));
    QLocale systemLocale = QLocale::c(); // whatever locale the test itself runs in
    QList<float> randomDraws;            // consumed by rnd(); 0.5 when empty
    int randomizeCount = 0;
    QList<MousePointer> pointers;
    bool ended = false;

    MsgAnswer msgBox(const QString &prompt,
                     MsgChoices choices,
                     const QString &title,
                     QWidget *owner = nullptr) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    bool showOpen(CommonDialogSettings &dialog) override;
    bool showSave(CommonDialogSettings &dialog) override;
    bool showColor(CommonDialogSettings &dialog) override;
    bool showFont(CommonDialogSettings &dialog) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;
    QString programFolder() const override { return m_programFolder; }
    QString title() const override { return programTitle(); }
    ProgramVersion version() const override { return programVersion(); }
    QString commandLine() const override { return commandLineText; }
    QString desktopRecentFiles() const override { return desktopRecentFilesPath; }
    std::optional<bool> clipboardHasText() const override;
    QDateTime now() const override { return clock; }
    QLocale locale() const override { return systemLocale; }
    void randomize() override { ++randomizeCount; }
    float rnd() override;
    void setMousePointer(MousePointer pointer) override { pointers << pointer; }
    void endProgram() override { ended = true; }
    bool hasEnded() const override { return ended; }

private:
    struct Answer
    {
        explicit Answer(Kind k)
            : kind(k)
        {}
        Kind kind;
        bool cancelled = false; // also: a URL that starts no program
        MsgAnswer message = MsgAnswer::Ok;
        QString text; // input box answer or chosen path
        quint32 color = 0;
        FontChoice font;
        std::optional<int> encoding;
        std::optional<int> lineBreaks;
    };
    // Fills in the path and the fields that a file dialog's answer chooses.
    static void choose(const Answer &answer, CommonDialogSettings &dialog);
    // The next answer if it is of this kind; fails the test otherwise.
    std::optional<Answer> take(Kind kind);
    void record(Kind kind, const CommonDialogSettings &dialog);

    QList<Answer> m_answers;
    QString m_programFolder;
};
