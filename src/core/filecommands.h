#pragma once

#include "core/textfiles.h"

#include <QObject>
#include <QStringList>

class Form1;

// The File menu, closing the window, a file dropped on the edit box and the command-line file.
// Each command that would throw away a changed document asks first whether to save it. A child
// of the main window.
class FileCommands : public QObject
{
    Q_OBJECT
public:
    FileCommands(Form1 &form, const StateFolder &state);

    void menFileSinki_Click(); // New
    void menFileOpen_Click();
    void menFileUwagaki_Click(); // Save
    void menFileSave_Click();    // Save As
    void menFileClose_Click();   // Exit
    void Text1_OLEDragDrop(const QStringList &paths);
    void openCommandLineFile(); // a step of start-up
    // A step of start-up: tells once of each backup that a save cut short left behind.
    void reportBackupsLeftBehind();

private:
    // Asks whether to save the changed document: true to go on, false to stop.
    bool saveChangesFirst();
    // After a drop that gave no file: the document has none, and the caption says so.
    void forgetFile();
    QString settingsPath();

    Form1 &m_form;
    StateFolder m_state;
    TextFiles m_files;
};

// Connects the File menu, the close box, file drops on the edit boxes and the start-up step that
// opens the command-line file.
void connectFileCommands(Form1 &form, const StateFolder &state);
