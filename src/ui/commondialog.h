#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Platform;

// What the program sets before a dialog is shown and reads back after it.
struct CommonDialogSettings
{
    bool CancelError = false;
    QString DialogTitle;
    QString Filter;      // descriptions and patterns alternating, separated by '|'
    int FilterIndex = 1; // 1-based
    QString FileName;    // in: the proposed name; out: the chosen full path
    QString InitDir;     // the folder a file dialog opens in; "" for the working folder
    int Flags = 0;
    // The file dialogs' fields for a file's form: the names each offers, none for no field, and
    // the 0-based choice, in and out.
    QStringList encodingChoices;
    int encodingIndex = 0;
    QStringList lineBreakChoices;
    int lineBreakIndex = 0;
    quint32 Color = 0; // 0x00BBGGRR; in the font dialog the text colour
    // Whether a dialog has given Color. Until then the font dialog starts on the platform's own
    // text colour, black in a light theme, light in a dark one; the colour dialog on black.
    bool colorChosen = false;
    QString FontName;
    double FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
};

// The open, save, colour and font dialogs as one object that keeps its values between uses, so a
// dialog opens on what was chosen last through the same object. Each form owns its own instance.
class CommonDialog : public CommonDialogSettings
{
public:
    explicit CommonDialog(Platform &platform);

    // The Show functions return false when the user cancels; the chosen values are then unchanged.
    bool ShowOpen();
    bool ShowSave();
    bool ShowColor();
    bool ShowFont();
    // The full colour dialog opened on Color, with a cancel reported as false: the way every
    // colour command of the program asks for a colour.
    bool ShowColorFromCurrent();

    // File dialog flags.
    static constexpr int FlagOverwritePrompt = 2;
    static constexpr int FlagHideReadOnly = 4;
    // Colour dialog flags.
    static constexpr int FlagRgbInit = 1;
    static constexpr int FlagFullOpen = 2;
    // Font dialog flags.
    static constexpr int FlagScreenFonts = 1;
    static constexpr int FlagPrinterFonts = 2;
    static constexpr int FlagEffects = 256;

private:
    // Notes that a colour or font dialog gave Color unless it was cancelled; gives shown.
    bool chose(bool shown);

    Platform &m_platform;
};
