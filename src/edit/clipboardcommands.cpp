#include "edit/clipboardcommands.h"

#include "core/form1.h"
#include "ui/editbox.h"

ClipboardCommands::ClipboardCommands(Form1 &form)
    : QObject(&form)
    , m_form(form)
{}

void ClipboardCommands::menHenshuCut_Click()
{
    m_form.NowTextBox->Cut();
}

void ClipboardCommands::menHenshuCopy_Click()
{
    m_form.NowTextBox->Copy();
}

void ClipboardCommands::menHenshuPaste_Click()
{
    m_form.NowTextBox->Paste();
}

void ClipboardCommands::menHenshuDelete_Click()
{
    m_form.NowTextBox->Clear();
}

void ClipboardCommands::menHenshuSelall_Click()
{
    m_form.NowTextBox->SelectAll();
}

void ClipboardCommands::menHenshuSelfro_Click()
{
    EditBox *box = m_form.focusedBox();
    if (!box)
        return;
    // Measured from the selection's start: its end plays no part.
    const int caret = box->SelStart();
    box->setSelStart(0);
    box->setSelLength(caret);
}

void ClipboardCommands::menHenshuSelbac_Click()
{
    EditBox *box = m_form.focusedBox();
    if (!box)
        return;
    // The edit box cuts the length at the end of the text.
    box->setSelLength(int(box->Text().size()));
}
