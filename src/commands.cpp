/*
 * Hands the window to one connect function after another. Qt calls the directly connected slots of
 * a signal in connection order, so this sequence also orders the groups' slots.
 */
#include "commands.h"

#include "core/filecommands.h"
#include "core/form1.h"
#include "core/helpcommands.h"
#include "core/recoverycommands.h"
#include "edit/editcommands.h"
#include "tools/htmlcommands.h"
#include "tools/texttoolcommands.h"

void connectCommands(Form1 &form, const StateFolder &state, RecoveryKeeper::Timing recoveryTiming)
{
    connectFileCommands(form, state);
    connectRecoveryCommands(form, state, recoveryTiming);
    connectEditCommands(form);
    connectTextToolCommands(form);
    connectHtmlCommands(form);
    connectHelpCommands(form);
}
