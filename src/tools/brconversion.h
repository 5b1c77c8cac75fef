#pragma once

#include <QString>
#include <QStringView>

class Form1;

// A conversion of line breaks: NtoBr or BrtoN.
using LineBreakRoutine = QString (*)(QStringView text);

// Applies routine to the selection of the focused edit box, or to the whole text of NowTextBox
// when nothing is selected there, after taking the undo snapshot. Without a focused edit box the
// whole text is converted all the same, and the missing box is reported at the end.
void convertLineBreaks(Form1 &form, LineBreakRoutine routine);
