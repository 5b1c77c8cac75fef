/*
 * Recolours a widget through its own palette, leaving the other roles alone.
 */
#include "ui/page.h"

#include <QPalette>
#include <QWidget>

void showAsPage(QWidget &widget)
{
    QPalette palette = widget.palette();
    for (const QPalette::ColorRole background : {QPalette::Window, QPalette::Base})
        palette.setColor(background, Qt::white);
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text})
        palette.setColor(text, Qt::black);
    widget.setPalette(palette);
    // Without this a plain child label would not paint its Window colour.
    widget.setAutoFillBackground(true);
}
