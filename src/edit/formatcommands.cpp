/*
 * Shows the font and colour dialogs and applies what was accepted. CommonDialog1 itself carries
 * the choice from dialog to boxes, and a show that returns false leaves both boxes untouched.
 */
#include "edit/formatcommands.h"

#include "core/form1.h"
#include "ui/editbox.h"

FormatCommands::FormatCommands(Form1 &form)
    : QObject(&form)
    , m_form(form)
{}

void FormatCommands::menShosikiFont_Click()
{
    CommonDialog &dialog = m_form.CommonDialog1;
    dialog.CancelError = true;
    dialog.Flags = CommonDialog::FlagScreenFonts | CommonDialog::FlagPrinterFonts
                   | CommonDialog::FlagEffects;
    if (!dialog.ShowFont())
        return;
    applyFontChoice(*m_form.Text1);
    applyFontChoice(*m_form.Text2);
}

// Needs a ShowFont that has just returned true, as it reads the fields which that call left.
void FormatCommands::applyFontChoice(EditBox &box) const
{
    const CommonDialog &dialog = m_form.CommonDialog1;
    box.setFontName(dialog.FontName);
    box.setFontSize(dialog.FontSize);
    box.setFontBold(dialog.FontBold);
    box.setFontItalic(dialog.FontItalic);
    box.setFontUnderline(dialog.FontUnderline);
    box.setFontStrikethru(dialog.FontStrikethru);
    box.setForeColor(dialog.Color);
}

void FormatCommands::menShosikiBack_Click()
{
    CommonDialog &dialog = m_form.CommonDialog1;
    if (!dialog.ShowColorFromCurrent())
        return;
    // The font choice takes its text colour from this same field.
    m_form.Text1->setBackColor(dialog.Color);
    m_form.Text2->setBackColor(dialog.Color);
}
