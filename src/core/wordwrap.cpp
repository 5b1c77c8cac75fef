#include "core/wordwrap.h"

#include "core/form1.h"
#include "ui/editbox.h"

#include <QAction>

WordWrap::WordWrap(Form1 &form)
    : QObject(&form)
    , m_form(form)
{}

void WordWrap::menHenshuWrap_Click()
{
    const bool wrapping = m_form.menHenshuWrap->isChecked();
    EditBox *shown = wrapping ? m_form.Text1 : m_form.Text2;
    EditBox *left = wrapping ? m_form.Text2 : m_form.Text1;

    // The text travels through the undo snapshot, taken while the box being left is still
    // NowTextBox.
    m_form.takeSnapshot();
    m_form.NowTextBox = shown;
    shown->setText(*m_form.tmptxt);
    shown->setSelStart(m_form.tmpcur);

    const bool hadFocus = m_form.focusWidget() == left;
    left->hide();
    shown->show();
    // A hidden widget keeps the keyboard focus in Qt, and what is typed there would never reach
    // the document: the keys follow the document into the shown box.
    if (hadFocus)
        shown->setFocus();
    m_form.Form_Resize();
}
