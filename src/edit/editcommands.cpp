#include "edit/editcommands.h"

#include "core/form1.h"

void connectEditCommands(Form1 &form)
{
    Q_UNUSED(form);
}
