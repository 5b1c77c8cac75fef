#pragma once

#include <QObject>
#include <QString>

#include <memory>

class EditBox;
class Form1;
class frmReplace;

// The Tools menu's commands on plain text, the HTML tools aside: the find and replace dialog, go to
// line, the character and line counts and the date and time stamp. A child of the main window.
class TextToolCommands : public QObject
{
    Q_OBJECT
public:
    explicit TextToolCommands(Form1 &form);
    ~TextToolCommands() override;

    void menToolReplace_Click(); // opens frmReplace, or brings the open one to the front
    void menToolGyou_Click();    // Go to line
    void menToolCountAll_Click();
    void menToolCountSelect_Click();
    void menToolCountGyou_Click();
    void menToolDate_Click();

private:
    // The characters of what read gives of the focused control, line breaks left out, in a
    // message box with title.
    void showCharacterCount(QString (EditBox::*read)() const, const QString &title);

    Form1 &m_form;
    std::unique_ptr<frmReplace> m_replace; // set while the dialog is loaded
};

// Connects find and replace, go to line, the counts and the date stamp.
void connectTextToolCommands(Form1 &form);
