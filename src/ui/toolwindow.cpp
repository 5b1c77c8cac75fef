/*
 * Brings a window up, whether hidden or already open behind others.
 */
#include "ui/toolwindow.h"

void bringToFront(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}
