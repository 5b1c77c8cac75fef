#include "commands.h"

#include "core/filecommands.h"
#include "core/form1.h"
#include "edit/editcommands.h"
#include "tools/htmlcommands.h"
#include "tools/searchcommands.h"
#include "ui/editbox.h"
#include "ui/helpcommands.h"

#include <QAction>

namespace {

void connectFileCommands(Form1 &form)
{
    FileCommands &files = form.fileCommands();
    const auto onClick = [&](QAction *item, void (FileCommands::*command)()) {
        QObject::connect(item, &QAction::triggered, &form, [&files, command] {
            (files.*command)();
        });
    };
    onClick(form.menFileSinki, &FileCommands::menFileSinki_Click);
    onClick(form.menFileOpen, &FileCommands::menFileOpen_Click);
    onClick(form.menFileUwagaki, &FileCommands::menFileUwagaki_Click);
    onClick(form.menFileSave, &FileCommands::menFileSave_Click);
    onClick(form.menFileClose, &FileCommands::menFileClose_Click);
    // A drop is opened once the drag has ended: the save prompt or a failure message shown
    // inside the drop would keep the program the drag came from waiting until it is answered.
    for (EditBox *box : {form.Text1, form.Text2}) {
        QObject::connect(
            box,
            &EditBox::FileDropped,
            &form,
            [&files](const QStringList &paths) { files.Text1_OLEDragDrop(paths); },
            Qt::QueuedConnection);
    }
}

void connectHelpCommands(Form1 &form)
{
    auto *help = new HelpCommands(form.platform(), &form);
    QObject::connect(form.menHelpMokuji,
                     &QAction::triggered,
                     help,
                     &HelpCommands::menHelpMokuji_Click);
    QObject::connect(form.menHelpVersion,
                     &QAction::triggered,
                     help,
                     &HelpCommands::menHelpVersion_Click);
}

} // namespace

void connectCommands(Form1 &form)
{
    connectFileCommands(form);
    connectEditCommands(form);
    connectSearchCommands(form);
    connectHtmlCommands(form);
    connectHelpCommands(form);
}
