#pragma once

#include <QWidget>

class Form1;
class QLabel;
class QLineEdit;
class QPushButton;

// The find and replace dialog: a modeless window of its own (no owner, not in the taskbar) that
// searches the document in NowTextBox for the text of before. It remembers nothing between clicks:
// the caret and the selection of NowTextBox are its only position, and both boxes are read afresh
// at every click. No button is the default or the cancel button, so Enter and Esc press none.
class frmReplace : public QWidget
{
    Q_OBJECT
public:
    // Loads the dialog: before takes the selection of NowTextBox, after starts empty.
    explicit frmReplace(Form1 &form);

    QLabel *Label1 = nullptr;
    QLineEdit *before = nullptr; // the search string, kept exactly, line breaks included
    QLabel *Label2 = nullptr;
    QLineEdit *after = nullptr; // the replacement
    QPushButton *btnSearch = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnAll = nullptr;
    QPushButton *btnCancel = nullptr;

signals:
    // Cancel or the close box: the dialog is done with, and the next opening starts afresh.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void createControls();
    void Form_Load();
    void btnSearch_Click(); // Find next
    void btnNext_Click();   // Replace and next
    void btnAll_Click();    // Replace all
    void btnCancel_Click();
    void bringMainWindowToFront();

    Form1 &m_form;
};
