#include "tools/brconversion.h"

#include "core/form1.h"
#include "ui/editbox.h"

void convertLineBreaks(Form1 &form, LineBreakRoutine routine)
{
    form.takeSnapshot();
    EditBox *focused = form.focusedBox();
    // A selection that cannot be read counts as none: the whole text is converted.
    if (!focused || focused->SelLength() <= 0)
        form.NowTextBox->setText(routine(form.NowTextBox->Text()));
    else
        focused->setSelText(routine(focused->SelText()));
    if (!focused)
        form.showNoFocusedBox();
}
