#pragma once

class QWidget;

// Draws widget as a printed page: on white, with black as its plain text colour, whatever the
// theme's colours. Texts in colours of the program's own (black labels, gradient colours) then
// stay readable under a dark theme too.
void showAsPage(QWidget &widget);
