#include "commands.h"

#include "core/commandgroup.h"
#include "core/filecommands.h"
#include "core/form1.h"
#include "core/recoverycommands.h"
#include "edit/editcommands.h"
#include "tools/htmlcommands.h"
#include "tools/texttoolcommands.h"
#include "ui/helpcommands.h"

namespace {

void connectHelpCommands(Form1 &form)
{
    auto *help = new HelpCommands(form.platform(), &form);
    connectItems(help,
                 {{form.menHelpMokuji, &HelpCommands::menHelpMokuji_Click},
                  {form.menHelpVersion, &HelpCommands::menHelpVersion_Click}});
}

} // namespace

void connectCommands(Form1 &form)
{
    connectFileCommands(form);
    connectRecoveryCommands(form);
    connectEditCommands(form);
    connectTextToolCommands(form);
    connectHtmlCommands(form);
    connectHelpCommands(form);
}
