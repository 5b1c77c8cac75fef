#include "edit/editcommands.h"

#include "core/form1.h"
#include "core/wordwrap.h"
#include "edit/clipboardcommands.h"
#include "edit/editmenu.h"
#include "edit/formatcommands.h"
#include "edit/tabindent.h"
#include "ui/editbox.h"

#include <QAction>
#include <QMenu>

namespace {

void connectEditMenu(Form1 &form)
{
    auto *menu = new EditMenu(form);
    QObject::connect(form.menHenshu, &QMenu::aboutToShow, menu, &EditMenu::menHenshu_Click);
    QObject::connect(form.menHenshuUndo, &QAction::triggered, menu, &EditMenu::menHenshuUndo_Click);

    auto *clipboard = new ClipboardCommands(form);
    const auto onClick = [clipboard](QAction *item, void (ClipboardCommands::*command)()) {
        QObject::connect(item, &QAction::triggered, clipboard, command);
    };
    onClick(form.menHenshuCut, &ClipboardCommands::menHenshuCut_Click);
    onClick(form.menHenshuCopy, &ClipboardCommands::menHenshuCopy_Click);
    onClick(form.menHenshuPaste, &ClipboardCommands::menHenshuPaste_Click);
    onClick(form.menHenshuDelete, &ClipboardCommands::menHenshuDelete_Click);
    onClick(form.menHenshuSelall, &ClipboardCommands::menHenshuSelall_Click);
    onClick(form.menHenshuSelfro, &ClipboardCommands::menHenshuSelfro_Click);
    onClick(form.menHenshuSelbac, &ClipboardCommands::menHenshuSelbac_Click);

    auto *wrap = new WordWrap(form);
    QObject::connect(form.menHenshuWrap, &QAction::triggered, wrap, &WordWrap::menHenshuWrap_Click);
}

void connectTabIndent(Form1 &form)
{
    auto *indent = new TabIndent(form);
    for (EditBox *box : {form.Text1, form.Text2})
        QObject::connect(box, &EditBox::KeyDown, indent, &TabIndent::Text1_KeyDown);
}

void connectFormatMenu(Form1 &form)
{
    auto *format = new FormatCommands(form);
    QObject::connect(form.menShosikiFont,
                     &QAction::triggered,
                     format,
                     &FormatCommands::menShosikiFont_Click);
    QObject::connect(form.menShosikiBack,
                     &QAction::triggered,
                     format,
                     &FormatCommands::menShosikiBack_Click);
}

} // namespace

void connectEditCommands(Form1 &form)
{
    connectEditMenu(form);
    connectTabIndent(form);
    connectFormatMenu(form);
}
