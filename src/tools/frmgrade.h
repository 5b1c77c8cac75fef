#pragma once

#include "tools/tooldialog.h"
#include "ui/commondialog.h"

class Form1;
class QLabel;
class QLineEdit;
class QTextEdit;
class QTimer;

// The gradient dialog: turns the text of txtStr into markup in which every character has a font
// colour of its own, running from the start colour to the end colour, and puts it in place of the
// selection of NowTextBox. The colours live in the controls only: as the swatch's background and
// as the label's colour code, from which the markup is made. Below the controls a preview draws
// the text in the colours the markup gives it.
class frmGrade : public ToolDialog
{
    Q_OBJECT
public:
    explicit frmGrade(Form1 &form);

    void Form_Load(); // txtStr takes the selection of NowTextBox

    // The preview of the gradient: txtStr, each character in its colour. Typing rebuilds it after
    // a short pause, so that keys stay quick however long the text is.
    QTextEdit *preview() const { return m_preview; }

    QLineEdit *txtStr = nullptr;
    QLabel *picHajime = nullptr; // swatch of the start colour
    QPushButton *cmdHajime = nullptr;
    QLabel *lblHajime = nullptr; // code of the start colour
    QPushButton *cmdRnd = nullptr;
    QPushButton *cmdOwari = nullptr;
    QLabel *lblOwari = nullptr; // code of the end colour
    QLabel *picOwari = nullptr; // swatch of the end colour
    QPushButton *cmdOK = nullptr;
    QPushButton *btnCancel = nullptr;
    CommonDialog CommonDialog1; // shared by both colour buttons

private:
    void createControls();
    void cmdHajime_Click();
    void cmdOwari_Click();
    void cmdRnd_Click();
    void cmdOK_Click();
    void btnCancel_Click();

    void chooseColor(QLabel *swatch, QLabel *code);
    void setColor(QLabel *swatch, QLabel *code, quint32 color);
    quint32 randomColor();
    void showPreview();

    Form1 &m_form;
    QTextEdit *m_preview = nullptr;
    QTimer *m_previewPause = nullptr;
};
