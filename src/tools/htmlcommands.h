#pragma once

#include <QObject>

#include <memory>

class Form1;
class frmGrade;
class frmHtmlUser;

// The HTML tools of the Tools menu and the snippet dialog. A child of the main window; it owns the
// two dialogs while they are loaded.
class HtmlCommands : public QObject
{
    Q_OBJECT
public:
    explicit HtmlCommands(Form1 &form);
    ~HtmlCommands() override;

    void menToolHtmlColor_Click(); // the code of a colour chosen in the colour dialog
    void menToolHtmlGrade_Click(); // opens frmGrade, or brings the open one to the front
    void menToolHtmlNtob_Click();  // line breaks followed by <BR>
    void menToolHtmlBton_Click();  // <BR> made line breaks
    // The document's file in the default browser; a changed or new document is offered a save
    // first.
    void menToolHtmlBrowse_Click();
    void menToolInsert_Click(); // opens frmHtmlUser, or brings the open one to the front

private:
    // Asks whether to save the changed or new document before it is shown; true when its file
    // may be shown then: saved, or as it is on disk.
    bool saveBeforeBrowsing();
    template<class Dialog>
    void showDialog(std::unique_ptr<Dialog> &dialog);

    Form1 &m_form;
    std::unique_ptr<frmGrade> m_frmGrade;       // set while the dialog is loaded
    std::unique_ptr<frmHtmlUser> m_frmHtmlUser; // set while the dialog is loaded
};

// Connects the HTML tools and the snippet dialog.
void connectHtmlCommands(Form1 &form);
