#include "commands.h"

#include "core/form1.h"

void connectCommands(Form1 &form)
{
    Q_UNUSED(form);
}
