#pragma once

#include <QObject>

class EditBox;
class Form1;

// The Format menu: the font with its style and text colour, and the background colour. Each
// choice goes to both edit boxes, so the word-wrap switch changes nothing but the wrapping. The
// dialogs open on what CommonDialog1 holds from its last use, not on the boxes' look.
class FormatCommands : public QObject
{
    Q_OBJECT
public:
    explicit FormatCommands(Form1 &form);

    void menShosikiFont_Click();
    void menShosikiBack_Click();

private:
    void applyFontChoice(EditBox &box) const;

    Form1 &m_form;
};
