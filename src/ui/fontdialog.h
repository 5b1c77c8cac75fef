#pragma once

#include <QColor>
#include <QDialog>

#include <optional>

struct CommonDialogSettings;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFontComboBox;
class QLabel;
class QPushButton;

// The font dialog of CommonDialog: face, style, size in points, underline, strike-through and the
// text colour, with a sample of the choice. The sizes offered are the usual ones of Japanese
// editors, whole sizes without a decimal; any other size can be typed, fractions too. Any face
// name can be typed, also one that this system lacks and shows in a substitute.
class FontDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FontDialog(QWidget *parent = nullptr);

    // Shows the font and text colour of the settings. No name or no size, as before the first
    // choice, shows the program's own font there: ＭＳ ゴシック, 9 points; a colour not chosen
    // yet, the theme's text colour.
    void showSettings(const CommonDialogSettings &settings);
    // Writes the choice into the settings: FontName, FontSize, FontBold, FontItalic,
    // FontUnderline, FontStrikethru and Color.
    void writeChoice(CommonDialogSettings &settings) const;

private:
    void createControls();
    void chooseColor();
    void setColor(const QColor &color);
    void updateSample();
    QString faceName() const;
    std::optional<double> chosenSize() const;
    QFont chosenFont() const;

    QFontComboBox *m_face = nullptr;
    QComboBox *m_style = nullptr;
    QComboBox *m_size = nullptr;
    QCheckBox *m_strikethru = nullptr;
    QCheckBox *m_underline = nullptr;
    QPushButton *m_colorButton = nullptr;
    QLabel *m_sample = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QColor m_color = Qt::black;
};
