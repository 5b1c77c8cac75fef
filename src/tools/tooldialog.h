#pragma once

#include <QDialog>
#include <QPushButton>

// A modeless dialog of the Tools menu: a top-level window of its own (no owner, not in the
// taskbar) with a fixed client area and no minimize or maximize button. One button is both the
// default button (Enter) and the cancel button: Esc presses it too, and only Cancel or the close
// box end the dialog (finished() is then emitted).
class ToolDialog : public QDialog
{
    Q_OBJECT
public:
    ToolDialog(const QString &caption, int clientWidthTwips, int clientHeightTwips);

protected:
    // A button of the design, placed in pixels, whose click runs handler of the derived dialog.
    template<class Dialog>
    QPushButton *addButton(const QString &caption, QRect place, void (Dialog::*handler)())
    {
        auto *button = new QPushButton(caption, this);
        button->setGeometry(place);
        connect(button, &QPushButton::clicked, static_cast<Dialog *>(this), handler);
        return button;
    }

    // The button that Enter and Esc press.
    void setDefaultAndCancelButton(QPushButton *button);
    void keyPressEvent(QKeyEvent *e) override;

private:
    QPushButton *m_defaultAndCancel = nullptr;
};
