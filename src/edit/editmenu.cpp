#include "edit/editmenu.h"

#include "core/form1.h"
#include "ui/editbox.h"
#include "ui/platform.h"

#include <QAction>

EditMenu::EditMenu(Form1 &form)
    : QObject(&form)
    , m_form(form)
{}

void EditMenu::menHenshu_Click()
{
    const EditBox *focused = m_form.focusedBox();
    // SelText is not "": asked through its length, without copying the selection.
    const bool selected = focused && focused->SelLength() > 0;
    m_form.menHenshuCut->setEnabled(selected);
    m_form.menHenshuCopy->setEnabled(selected);
    m_form.menHenshuDelete->setEnabled(selected);

    m_form.menHenshuUndo->setEnabled(m_form.NowTextBox->CanUndo() || m_form.tmptxt.has_value());

    // A clipboard that cannot be asked at the moment offers nothing to paste.
    m_form.menHenshuPaste->setEnabled(m_form.platform().clipboardHasText().value_or(false));
}

void EditMenu::menHenshuUndo_Click()
{
    EditBox &box = *m_form.NowTextBox;
    const std::optional<QString> oldText = m_form.tmptxt;
    const int oldCaret = m_form.tmpcur;
    if (!oldText && !box.CanUndo())
        return; // nothing to undo: the document stays as it is

    m_form.takeSnapshot();
    if (box.CanUndo()) {
        box.Undo();
    } else {
        box.setText(*oldText);
        box.setSelStart(oldCaret);
    }
}
