#include "tools/htmlcommands.h"

#include "core/form1.h"

void connectHtmlCommands(Form1 &form)
{
    Q_UNUSED(form);
}
