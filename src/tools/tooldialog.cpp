#include "tools/tooldialog.h"

#include "ui/toolwindow.h"
#include "ui/twips.h"

#include <QKeyEvent>
#include <QPushButton>

ToolDialog::ToolDialog(const QString &caption, int clientWidthTwips, int clientHeightTwips)
    : QDialog(nullptr, toolWindowFlags())
{
    setWindowTitle(caption);
    setFixedSize(twipsToPixels(clientWidthTwips), twipsToPixels(clientHeightTwips));
}

void ToolDialog::setDefaultAndCancelButton(QPushButton *button)
{
    m_defaultAndCancel = button;
    button->setDefault(true);
}

void ToolDialog::keyPressEvent(QKeyEvent *e)
{
    // QDialog would close on Esc; here Esc presses the cancel button, which is also the default.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_defaultAndCancel) {
        m_defaultAndCancel->click();
        return;
    }
    QDialog::keyPressEvent(e);
}
