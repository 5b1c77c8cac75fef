/*
 * Passes itself to the platform as the settings of the dialog to show; colour and font results
 * also go through chose().
 */
#include "ui/commondialog.h"

#include "ui/platform.h"

CommonDialog::CommonDialog(Platform &platform)
    : m_platform(platform)
{}

bool CommonDialog::ShowOpen()
{
    return m_platform.showOpen(*this);
}

bool CommonDialog::ShowSave()
{
    return m_platform.showSave(*this);
}

bool CommonDialog::ShowColor()
{
    return chose(m_platform.showColor(*this));
}

bool CommonDialog::ShowColorFromCurrent()
{
    CancelError = true;
    Flags = FlagRgbInit | FlagFullOpen;
    return ShowColor();
}

bool CommonDialog::ShowFont()
{
    return chose(m_platform.showFont(*this));
}

bool CommonDialog::chose(bool shown)
{
    // Or-ed, so cancelling a later dialog does not forget an earlier choice.
    colorChosen = colorChosen || shown;
    return shown;
}
