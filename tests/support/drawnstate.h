#pragma once

#include <QString>

class EditBox;

// An edit box's state drawn as text: the selection in [ ], or the caret as | ("ab[cd]e", "ab|c").

// A drawn state read: the text without its marks, and the selection.
struct DrawnState
{
    QString text;
    int start = 0;
    int length = 0;
};
// Reads a drawn state; a text with no mark has the caret at 0.
DrawnState readDrawn(QString drawn);
// Puts a drawn state into the box.
void setDrawn(EditBox &box, const QString &drawn);
// Selects as drawn in a box that already holds the drawn text.
void selectDrawn(EditBox &box, const DrawnState &state);
// The box's state, drawn.
QString drawn(const EditBox &box);
// A text with its line breaks and invisible characters spelled out, for failure messages.
QString visible(QString text);
