/*
 * Leaves the form untouched; connectTextToolCommands() ties these commands to their menu items.
 */
#include "tools/searchcommands.h"

#include "core/form1.h"

void connectSearchCommands(Form1 &form)
{
    Q_UNUSED(form);
}
