#pragma once

#include <QString>

class EditBox;

// An edit box's state drawn as text: the selection in [ ], or the caret as | ("ab[cd]e", "ab|c").

// Puts a drawn state into the box; a text with no mark gets the caret at 0.
void setDrawn(EditBox &box, QString drawn);
// The box's state, drawn.
QString drawn(const EditBox &box);
// A text with its line breaks and invisible characters spelled out, for failure messages.
QString visible(QString text);
