#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

// A dark theme's palette for the whole application while the scope lasts: light text on dark
// grey, as a dark GTK theme gives it.
class DarkTheme
{
public:
    DarkTheme();
    ~DarkTheme();

private:
    QPalette m_previous;
};

// Whether widget, as drawn, shows dark text on a light background: its corner pixel is light,
// and it holds pixels that are dark.
bool drawnDarkOnLight(QWidget &widget);
