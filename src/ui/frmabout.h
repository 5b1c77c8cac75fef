#pragma once

#include <QDialog>

class Platform;
class QLabel;
class QPushButton;

// The About box: the program's title and version and a notice line. A modeless window of its own
// (fixed size, no minimize or maximize button, not in the taskbar). OK is both the default and
// the cancel button: Enter and Esc press it, and it unloads the box, as the close box does.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    // Loads the box: caption and label from the running program's title and version.
    explicit frmAbout(const Platform &platform);

    QPushButton *cmdOK = nullptr;
    QLabel *lblTitle = nullptr;

signals:
    // OK, Esc, Enter or the close box: the box is done with, and the next opening loads afresh.
    void unloaded();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void createControls();
    void Form_Load(const Platform &platform);
    void cmdOK_Click();
};
