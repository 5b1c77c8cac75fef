#pragma once

#include <QObject>

class Form1;

// The Edit menu's clipboard and selection commands. The clipboard commands and Select all act on
// NowTextBox through the edit box's own handling, so its own undo covers them; the two partial
// selections act on the focused control and do nothing when there is none.
class ClipboardCommands : public QObject
{
    Q_OBJECT
public:
    explicit ClipboardCommands(Form1 &form);

    void menHenshuCut_Click();
    void menHenshuCopy_Click();
    void menHenshuPaste_Click();
    void menHenshuDelete_Click();
    void menHenshuSelall_Click();
    void menHenshuSelfro_Click(); // from the beginning of the text to the caret
    void menHenshuSelbac_Click(); // from the caret to the end of the text

private:
    Form1 &m_form;
};
