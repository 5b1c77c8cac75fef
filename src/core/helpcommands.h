#pragma once

#include <QObject>

#include <memory>

class Platform;
class frmAbout;

// The commands of the Help menu: the manual, read in a second copy of the program, and the About
// box, of which there is one however often it is chosen.
class HelpCommands : public QObject
{
    Q_OBJECT
public:
    HelpCommands(Platform &platform, QObject *parent);
    ~HelpCommands() override;

    // Starts the program of the program's folder with the folder's readme.txt as its file; says
    // "ヘルプファイルが開けません" when it cannot start. A missing readme.txt is the second copy's
    // business.
    void menHelpMokuji_Click();
    // Shows the About box, or brings the open one to the front.
    void menHelpVersion_Click();

private:
    Platform &m_platform;
    std::unique_ptr<frmAbout> m_about;
};

class Form1;

// Connects the Help menu.
void connectHelpCommands(Form1 &form);
