#pragma once

#include <QObject>

class Form1;

// The Edit menu's own work: enabling its items as it drops down, and Undo, which lets the edit
// box undo its last edit or else swaps the document with the undo snapshot, so that a second
// Undo goes back to where the first one started.
class EditMenu : public QObject
{
    Q_OBJECT
public:
    explicit EditMenu(Form1 &form);

    void menHenshu_Click(); // as the menu drops down
    void menHenshuUndo_Click();

private:
    Form1 &m_form;
};
