/*
 * Creates the objects that carry out the Edit and Format commands and ties menu items and key
 * events to their methods. No variable keeps these objects: each one's constructor gives the form
 * to QObject as its parent, so they live, with their connections, until the form deletes them.
 */
#include "edit/editcommands.h"

#include "core/commandgroup.h"
#include "core/form1.h"
#include "core/wordwrap.h"
#include "edit/clipboardcommands.h"
#include "edit/editmenu.h"
#include "edit/formatcommands.h"
#include "edit/tabindent.h"
#include "ui/editbox.h"

#include <QMenu>

namespace {

void connectEditMenu(Form1 &form)
{
    auto *menu = new EditMenu(form);
    // aboutToShow comes before the menu is seen, so the items are enabled afresh at each opening.
    QObject::connect(form.menHenshu, &QMenu::aboutToShow, menu, &EditMenu::menHenshu_Click);
    connectItems(menu, {{form.menHenshuUndo, &EditMenu::menHenshuUndo_Click}});

    auto *clipboard = new ClipboardCommands(form);
    connectItems(clipboard,
                 {{form.menHenshuCut, &ClipboardCommands::menHenshuCut_Click},
                  {form.menHenshuCopy, &ClipboardCommands::menHenshuCopy_Click},
                  {form.menHenshuPaste, &ClipboardCommands::menHenshuPaste_Click},
                  {form.menHenshuDelete, &ClipboardCommands::menHenshuDelete_Click},
                  {form.menHenshuSelall, &ClipboardCommands::menHenshuSelall_Click},
                  {form.menHenshuSelfro, &ClipboardCommands::menHenshuSelfro_Click},
                  {form.menHenshuSelbac, &ClipboardCommands::menHenshuSelbac_Click}});

    auto *wrap = new WordWrap(form);
    connectItems(wrap, {{form.menHenshuWrap, &WordWrap::menHenshuWrap_Click}});
}

void connectTabIndent(Form1 &form)
{
    auto *indent = new TabIndent(form);
    // One handler serves both boxes, as it asks the form which box has the focus.
    for (EditBox *box : {form.Text1, form.Text2})
        QObject::connect(box, &EditBox::KeyDown, indent, &TabIndent::Text1_KeyDown);
}

void connectFormatMenu(Form1 &form)
{
    auto *format = new FormatCommands(form);
    connectItems(format,
                 {{form.menShosikiFont, &FormatCommands::menShosikiFont_Click},
                  {form.menShosikiBack, &FormatCommands::menShosikiBack_Click}});
}

} // namespace

// Call it once per form, after its menus and boxes exist: a second call would add a second
// TabIndent, and each Tab would indent twice.
void connectEditCommands(Form1 &form)
{
    connectEditMenu(form);
    connectTabIndent(form);
    connectFormatMenu(form);
}
