#pragma once

#include "tools/tooldialog.h"
#include "ui/commondialog.h"

class EditBox;
class Form1;
class QLabel;
class QListWidget;
class QListWidgetItem;

// The snippet dialog: lists the names of a snippet file, shows the body of the selected name in
// an editable preview, and puts the preview's text in place of the selection of NowTextBox. The
// file is read afresh for the list and for every selection, and closed again each time.
class frmHtmlUser : public ToolDialog
{
    Q_OBJECT
public:
    explicit frmHtmlUser(Form1 &form);

    // The default snippet file of the program's folder, and its list; a message when it cannot be
    // read.
    void Form_Load();

    // The snippet name an item of List1 stands for. A very long name is shown shortened, so the
    // list stays quick to draw; the item keeps the whole name and shows it as its tooltip.
    static QString snippetName(const QListWidgetItem &item);

    QLabel *lblSansho = nullptr; // path of the snippet file in use
    QPushButton *cmdSansho = nullptr;
    QListWidget *List1 = nullptr; // the names in file order
    EditBox *Text1 = nullptr;     // the preview, editable
    QPushButton *cmdOK = nullptr;
    QPushButton *btnCancel = nullptr;
    CommonDialog Dialog; // the open dialog of 参照

protected:
    // Enter in the preview presses OK, as it does anywhere in the dialog; Ctrl+Enter puts a line
    // break into the preview instead.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    int LoadInstList(); // 0 when the file was read, -1 when it cannot be opened or read
    void showPath(const QString &path);
    void cmdSansho_Click();
    void List1_Click();
    void cmdOK_Click();
    void btnCancel_Click();

    Form1 &m_form;
    QString InstDatPath; // the snippet file in use
};
