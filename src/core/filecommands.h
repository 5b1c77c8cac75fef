#pragma once

#include "core/textfiles.h"

#include <QStringList>

class Form1;

// The File menu, closing the window, a file dropped on the edit box and the command-line file.
// Each command that would throw away a changed document asks first whether to save it.
class FileCommands
{
public:
    explicit FileCommands(Form1 &form);

    void menFileSinki_Click(); // New
    void menFileOpen_Click();
    void menFileUwagaki_Click(); // Save
    void menFileSave_Click();    // Save As
    void menFileClose_Click();   // Exit
    void Text1_OLEDragDrop(const QStringList &paths);
    void openCommandLineFile(); // a step of start-up

    TextFiles &textFiles() { return m_files; }

private:
    // Asks whether to save the changed document: true to go on, false to stop.
    bool saveChangesFirst();
    QString settingsPath() const;

    Form1 &m_form;
    TextFiles m_files;
};
