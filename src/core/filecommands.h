#pragma once

#include "core/recentfiles.h"
#include "core/textfiles.h"

#include <QObject>
#include <QStringList>

class Form1;
class RecentFilesMenu;

// The File menu with its recent files, closing the window, a file dropped on the edit box and the
// command-line file. Each command that would throw away a changed document asks first whether to
// save it. A child of the main window.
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
    // Opens a file of the recent list as Open does; one that is gone leaves the list.
    void openRecentFile(const QString &path);
    // Lists the recent files in the File menu as they are on disk now, with those that other
    // copies of the program opened.
    void showRecentFiles();
    // Puts the document's file first in the recent lists once it has been opened or saved.
    void rememberDocumentFile();
    void openCommandLineFile(); // a step of start-up
    // A step of start-up: tells once of each backup that a save cut short left behind.
    void reportBackupsLeftBehind();

private:
    // Asks whether to save the changed document: true to go on, false to stop.
    bool saveChangesFirst();
    // After a drop that gave no file: the document has none, and the caption says so.
    void forgetFile();
    QString settingsPath();
    RecentFiles recentFiles();

    Form1 &m_form;
    StateFolder m_state;
    TextFiles m_files;
    RecentFilesMenu *m_recentMenu;
};

// Connects the File menu and its recent files, the close box, file drops on the edit boxes and the
// start-up step that opens the command-line file.
void connectFileCommands(Form1 &form, const StateFolder &state);
