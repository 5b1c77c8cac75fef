#pragma once

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <utility>

struct CommonDialogSettings;

enum class MsgButtons { Ok = 0, YesNoCancel = 3, YesNo = 4 };
enum class MsgAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
enum class MousePointer { Default = 0, Hourglass = 11 };

// The buttons of a message box and the answer that Enter gives. A question names its default
// answer, the one that loses nothing: the platform's own choice differs between themes, and one
// of them would throw text away on Enter. A box with the OK button has only that answer.
struct MsgChoices
{
    MsgChoices(MsgButtons buttons, MsgAnswer defaultAnswer = MsgAnswer::Ok)
        : buttons(buttons)
        , defaultAnswer(defaultAnswer)
    {}

    // A question whose Yes and No buttons say what they do; the answers stay Yes and No.
    MsgChoices &labelled(QString yes, QString no)
    {
        yesLabel = std::move(yes);
        noLabel = std::move(no);
        return *this;
    }

    MsgButtons buttons;
    MsgAnswer defaultAnswer;
    QString yesLabel; // "" for はい
    QString noLabel;  // "" for いいえ
};

struct ProgramVersion
{
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// Every modal interaction and every fact of the system that the commands need. The real program
// uses QtPlatform; tests use a scripted one that answers from a queue and records every call.
class Platform
{
public:
    virtual ~Platform() = default;

    // A message box; an empty title shows the program's title. It belongs to owner, the window it
    // speaks for, and stands centred over it; without an owner it belongs to the main window.
    virtual MsgAnswer msgBox(const QString &prompt,
                             MsgChoices choices,
                             const QString &title = {},
                             QWidget *owner = nullptr)
        = 0;
    // An input box with an empty answer line, over the main window; gives "" when cancelled.
    virtual QString inputBox(const QString &prompt, const QString &title) = 0;

    // The dialogs of CommonDialog: each reads the dialog's settings and, unless the user cancels,
    // writes the choice back into it. They return false on cancel.
    virtual bool showOpen(CommonDialogSettings &dialog) = 0;
    virtual bool showSave(CommonDialogSettings &dialog) = 0;
    virtual bool showColor(CommonDialogSettings &dialog) = 0;
    virtual bool showFont(CommonDialogSettings &dialog) = 0;

    // Starts a program with its own argument list, without waiting; false when it cannot start.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    // Shows url in the program the user chose for it, a local page in the default browser, without
    // waiting; false when no such program can be started.
    virtual bool openUrl(const QUrl &url) = 0;

    virtual QString programFolder() const = 0; // the executable's folder, no trailing separator
    virtual QString title() const = 0;         // "ことぽん" + blank + edition tag
    virtual ProgramVersion version() const = 0;
    virtual QString commandLine() const = 0; // the argument string, "" when none was given
    // The desktop's list of recently used files that file choosers show (recently-used.xbel of
    // the freedesktop.org desktops), or "" where the system keeps none that the program writes.
    virtual QString desktopRecentFiles() const = 0;

    // Whether the clipboard holds text; nullopt when it cannot be asked at the moment.
    virtual std::optional<bool> clipboardHasText() const = 0;
    virtual QDateTime now() const = 0;
    // The locale whose short date and time formats the date stamp uses.
    virtual QLocale locale() const = 0;

    // The pseudo-random generator: re-seeding mixes the timer into the current state, so two
    // re-seeds within one timer tick still give different draws.
    virtual void randomize() = 0;
    virtual float rnd() = 0; // in [0, 1)

    virtual void setMousePointer(MousePointer pointer) = 0;

    // Ends the program at once: every window goes and no further handler runs. The caller returns
    // straight away after it.
    virtual void endProgram() = 0;
    virtual bool hasEnded() const = 0;

    // The window that message boxes belong to when their caller names no other.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }

protected:
    // The window a message box of owner belongs to: owner itself, or else the main window.
    QWidget *ownerOrMainWindow(QWidget *owner) const { return owner ? owner : m_mainWindow.data(); }

private:
    QPointer<QWidget> m_mainWindow;
};

// Shows the hourglass for as long as it lives: the normal pointer comes back however the work in
// its scope ends.
class HourglassScope
{
public:
    explicit HourglassScope(Platform &platform)
        : m_platform(platform)
    {
        m_platform.setMousePointer(MousePointer::Hourglass);
    }
    ~HourglassScope() { m_platform.setMousePointer(MousePointer::Default); }
    HourglassScope(const HourglassScope &) = delete;
    HourglassScope &operator=(const HourglassScope &) = delete;

private:
    Platform &m_platform;
};
