/*
 * Builds a modal-style font chooser and carries a choice between it and a CommonDialogSettings.
 * The caller fills the controls with showSettings before showing the dialog and takes the result
 * with writeChoice afterwards; accepting alone changes no settings. Apart from the colour in
 * m_color, the choice lives only in the widgets and is read back from them whenever it is needed.
 * Changes to the controls lead to updateSample, which redraws the sample and decides whether OK
 * can be pressed.
 */
#include "ui/fontdialog.h"

#include "ui/colorref.h"
#include "ui/commondialog.h"
#include "ui/japaneseui.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kTitle = u"フォント";
constexpr QStringView kColorTitle = u"文字の色";
constexpr QStringView kSampleText = u"あいう アイウ 漢字 AaBbYyZz 123";

// The index of an entry in the style box is made of these bits.
constexpr int kItalicBit = 1;
// Both bits together give index 3, bold italic; the order of the entries added in createControls
// depends on these values.
constexpr int kBoldBit = 2;

constexpr double kMinimumSize = 1;
constexpr double kMaximumSize = 999;
constexpr int kSizeDecimals = 2;
// The sizes that Japanese users know from their editors' font dialogs.
constexpr double kOfferedSizes[]
    = {8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A size as the list shows it: a whole size without a decimal, 10.5 as it is, and no more
// decimals than can be typed.
QString sizeText(double size)
{
    const double hundredths = 100;
    // Rounding to hundredths comes first, so 10.256 becomes 1026 and then "10.26". The 'g' format
    // drops trailing zeros, and six digits are enough for the longest size in range, such as
    // 998.99.
    return QLocale::c().toString(qRound(size * hundredths) / hundredths, 'g', 6);
}

} // namespace

FontDialog::FontDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(kTitle.toString());
    createControls();
    // Needs the controls to exist already: it sets the button's icon and refreshes the sample and
    // the OK button.
    setColor(m_color);
}

void FontDialog::createControls()
{
    m_face = new QFontComboBox(this);
    m_face->setObjectName(u"face"_s);
    m_face->setEditable(true);
    // Pressing Enter on a typed name must not add it to the list of faces.
    m_face->setInsertPolicy(QComboBox::NoInsert);

    m_style = new QComboBox(this);
    m_style->setObjectName(u"style"_s);
    // In index order 0 to 3: regular, italic, bold, bold italic. Reordering them would break the
    // bit tests on the index.
    m_style->addItems({u"標準"_s, u"斜体"_s, u"太字"_s, u"太字 斜体"_s});

    m_size = new QComboBox(this);
    m_size->setObjectName(u"size"_s);
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    for (const double size : kOfferedSizes)
        m_size->addItem(sizeText(size));
    // Sizes are read with a point, whatever the system's locale.
    auto *sizes = new QDoubleValidator(kMinimumSize, kMaximumSize, kSizeDecimals, m_size);
    // Without this the validator would also take exponents such as "1e2".
    sizes->setNotation(QDoubleValidator::StandardNotation);
    sizes->setLocale(QLocale::c());
    m_size->setValidator(sizes);

    m_strikethru = new QCheckBox(u"取り消し線(&K)"_s, this);
    m_strikethru->setObjectName(u"strikethru"_s);
    m_underline = new QCheckBox(u"下線(&U)"_s, this);
    m_underline->setObjectName(u"underline"_s);
    m_colorButton = new QPushButton(u"色(&C)..."_s, this);
    m_colorButton->setObjectName(u"color"_s);

    auto *choice = new QFormLayout;
    choice->addRow(u"フォント名(&F):"_s, m_face);
    choice->addRow(u"スタイル(&Y):"_s, m_style);
    choice->addRow(u"サイズ(&S):"_s, m_size);

    auto *effects = new QGroupBox(u"文字飾り"_s, this);
    auto *effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(m_strikethru);
    effectsLayout->addWidget(m_underline);
    effectsLayout->addWidget(m_colorButton);

    auto *sampleBox = new QGroupBox(u"サンプル"_s, this);
    m_sample = new QLabel(kSampleText.toString(), sampleBox);
    m_sample->setObjectName(u"sample"_s);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(320, 80);
    auto *sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(m_sample);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(u"キャンセル"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(effects);
    layout->addWidget(sampleBox);
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_colorButton, &QPushButton::clicked, this, &FontDialog::chooseColor);
    // Connected only after all controls exist, because updateSample reads every one of them and
    // filling the combo boxes above already changes their current entries.
    connect(m_face, &QComboBox::editTextChanged, this, &FontDialog::updateSample);
    connect(m_style, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    connect(m_size, &QComboBox::editTextChanged, this, &FontDialog::updateSample);
    connect(m_strikethru, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_underline, &QCheckBox::toggled, this, &FontDialog::updateSample);
}

// The setters below can each trigger updateSample while only some controls hold the new values.
// The closing setColor runs it once more, so the sample and OK end up matching the complete
// settings.
void FontDialog::showSettings(const CommonDialogSettings &settings)
{
    const QString name = settings.FontName.isEmpty() ? kProgramFontName.toString()
                                                     : settings.FontName;
    m_face->setCurrentFont(QFont(name));
    m_face->setEditText(name); // kept as given, also when the face is missing here
    // Bold without italic gives 0 | 2 = 2, the third entry.
    m_style->setCurrentIndex((settings.FontItalic ? kItalicBit : 0)
                             | (settings.FontBold ? kBoldBit : 0));
    // A listed size is also the list's current entry, so the open list shows where it stands.
    const QString size = sizeText(settings.FontSize > 0 ? settings.FontSize : kProgramFontSize);
    // An unlisted size such as 13 gives index -1, which empties the edit field, so the text has to
    // be set after the index.
    m_size->setCurrentIndex(m_size->findText(size));
    m_size->setEditText(size);
    m_strikethru->setChecked(settings.FontStrikethru);
    m_underline->setChecked(settings.FontUnderline);
    // Before any choice, the colour that text has in this theme: OK then keeps it readable.
    setColor(settings.colorChosen ? colorFromRef(settings.Color) : palette().color(QPalette::Text));
}

void FontDialog::writeChoice(CommonDialogSettings &settings) const
{
    settings.FontName = faceName();
    // Text that is no valid size leaves the earlier size in place.
    settings.FontSize = chosenSize().value_or(settings.FontSize);
    // Reverses the mapping in showSettings: index 3 has both bits set, index 1 only the italic
    // one.
    settings.FontBold = m_style->currentIndex() & kBoldBit;
    settings.FontItalic = m_style->currentIndex() & kItalicBit;
    settings.FontUnderline = m_underline->isChecked();
    settings.FontStrikethru = m_strikethru->isChecked();
    // Written even if the colour was never changed in the dialog; colorChosen is left as it was.
    settings.Color = refFromColor(m_color);
}

void FontDialog::chooseColor()
{
    const QColor chosen = QColorDialog::getColor(m_color,
                                                 this,
                                                 kColorTitle.toString(),
                                                 QColorDialog::DontUseNativeDialog);
    // Cancelling the colour dialog returns an invalid colour, and the current one then stays.
    if (chosen.isValid())
        setColor(chosen);
}

void FontDialog::setColor(const QColor &color)
{
    // Stored before updateSample runs, which paints the sample text from m_color.
    m_color = color;
    QPixmap swatch(16, 16);
    swatch.fill(color);
    m_colorButton->setIcon(swatch);
    updateSample();
}

QString FontDialog::faceName() const
{
    // A name of nothing but spaces becomes empty here and so counts as no name.
    return m_face->currentText().trimmed();
}

// The size typed or picked, or nullopt while the text is no size.
std::optional<double> FontDialog::chosenSize() const
{
    // A local copy, since validate takes its text and position by non-const reference. The
    // validator lets unfinished input stand in the field, so it is asked again here: "10.5"
    // passes, while "", "0.5" and "1000" do not.
    QString text = m_size->currentText().trimmed();
    int position = 0;
    if (m_size->validator()->validate(text, position) != QValidator::Acceptable)
        return std::nullopt;
    // Uses the same C locale as the validator, so accepted text converts with the point as decimal
    // separator.
    return QLocale::c().toDouble(text);
}

QFont FontDialog::chosenFont() const
{
    QFont font(faceName());
    // While the size field holds no valid size, the sample falls back to the program's own size,
    // as a point size must be above zero.
    font.setPointSizeF(chosenSize().value_or(kProgramFontSize));
    font.setBold(m_style->currentIndex() & kBoldBit);
    font.setItalic(m_style->currentIndex() & kItalicBit);
    font.setUnderline(m_underline->isChecked());
    font.setStrikeOut(m_strikethru->isChecked());
    return font;
}

void FontDialog::updateSample()
{
    m_sample->setFont(chosenFont());
    // Works on a copy of the label's palette, so only the text colour role differs when it is set
    // back.
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, m_color);
    m_sample->setPalette(palette);
    // A choice without a face name or without a size cannot be used.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!faceName().isEmpty() && chosenSize());
}
