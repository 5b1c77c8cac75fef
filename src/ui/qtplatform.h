#pragma once

#include "ui/platform.h"

// The width a window needs for its whole title in the window manager's title bar: the text, and
// room for the frame's icon and buttons.
int windowTitleWidth(const QString &title);

// The platform of the running program: Qt's dialogs and the system's facts.
class QtPlatform : public Platform
{
public:
    // arguments: those the program was started with, after its name.
    explicit QtPlatform(QStringList arguments = {});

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
    QString programFolder() const override;
    QString title() const override;
    ProgramVersion version() const override;
    QString commandLine() const override;
    QString desktopRecentFiles() const override;
    std::optional<bool> clipboardHasText() const override;
    QDateTime now() const override;
    QLocale locale() const override;
    void randomize() override;
    float rnd() override;
    void setMousePointer(MousePointer pointer) override;
    void endProgram() override;
    bool hasEnded() const override { return m_ended; }

private:
    bool showFileDialog(CommonDialogSettings &dialog, bool save);

    QStringList m_arguments;
    quint64 m_randomState;
    bool m_waitCursor = false;
    bool m_ended = false;
};
