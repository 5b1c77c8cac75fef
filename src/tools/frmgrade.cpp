#include "tools/frmgrade.h"

#include "core/form1.h"
#include "tools/htmlcolorcode.h"
#include "tools/makegrade.h"
#include "ui/colorref.h"
#include "ui/editbox.h"
#include "ui/editboxmarks.h"
#include "ui/page.h"
#include "ui/platform.h"
#include "ui/toolwindow.h"
#include "ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kCaption = u"ぐらでーしょん";
constexpr QStringView kBlackCode = u"#000000";
constexpr int kClientWidth = 5505;
// The design's 1590 twips, grown downwards for the preview.
constexpr int kClientHeight = 2580;
// How long typing rests before the preview is rebuilt. Rebuilding lays out every character in a
// format of its own, which takes a noticeable time for a long text: once per key it would slow
// typing down.
constexpr int kPreviewPauseMs = 150;

// Puts one character of the gradient in the preview, in its colour. The characters that a text
// document would turn into breaks or frames (CR, LF and the others the edit box marks) go in as
// the edit box's marks, so every character of the text shows, on one line.
void insertPreviewCharacter(QTextCursor &cursor, QStringView character, const QColor &color)
{
    const std::optional<QTextCharFormat> mark = EditBoxMarks::formatFor(character.front());
    QTextCharFormat format = mark.value_or(QTextCharFormat());
    format.setForeground(color);
    cursor.insertText(mark ? QString(QChar::ObjectReplacementCharacter) : character.toString(),
                      format);
}

} // namespace

frmGrade::frmGrade(Form1 &form)
    : ToolDialog(kCaption.toString(), kClientWidth, kClientHeight)
    , CommonDialog1(form.platform())
    , m_form(form)
{
    createControls();
}

void frmGrade::createControls()
{
    auto swatch = [this](QRect place) {
        auto *box = new QLabel(this);
        box->setGeometry(place);
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setAutoFillBackground(true);
        return box;
    };
    auto code = [this](QRect place) {
        auto *label = new QLabel(kBlackCode.toString(), this);
        label->setGeometry(place);
        return label;
    };

    txtStr = new QLineEdit(this);
    txtStr->setGeometry(twipsRect(60, 120, 5355, 270));
    txtStr->setMaxLength(std::numeric_limits<int>::max()); // a whole selection fits
    picHajime = swatch(twipsRect(60, 480, 495, 615));
    cmdHajime = addButton(u"はじめの色"_s,
                          twipsRect(600, 480, 1215, 315),
                          &frmGrade::cmdHajime_Click);
    lblHajime = code(twipsRect(600, 840, 1215, 195));
    cmdRnd = addButton(u"ランダム"_s, twipsRect(1920, 480, 1635, 315), &frmGrade::cmdRnd_Click);
    cmdOwari = addButton(u"おわりの色"_s,
                         twipsRect(3660, 480, 1215, 315),
                         &frmGrade::cmdOwari_Click);
    lblOwari = code(twipsRect(3660, 840, 1215, 195));
    picOwari = swatch(twipsRect(4920, 480, 495, 615));
    cmdOK = addButton(u"OK"_s, twipsRect(2940, 1200, 1215, 315), &frmGrade::cmdOK_Click);
    btnCancel = addButton(u"キャンセル"_s,
                          twipsRect(4200, 1200, 1215, 315),
                          &frmGrade::btnCancel_Click);
    setDefaultAndCancelButton(cmdOK);

    m_preview = new QTextEdit(this);
    m_preview->setGeometry(twipsRect(60, 1620, 5355, 840));
    m_preview->setReadOnly(true);
    m_preview->setFocusPolicy(Qt::NoFocus);
    // The markup's colours are meant for a page: the preview shows them on white in every theme.
    showAsPage(*m_preview);
    (new EditBoxMarks(m_preview))->registerWith(m_preview->document());
    m_previewPause = new QTimer(this);
    m_previewPause->setSingleShot(true);
    m_previewPause->setInterval(kPreviewPauseMs);
    connect(m_previewPause, &QTimer::timeout, this, &frmGrade::showPreview);
    connect(txtStr, &QLineEdit::textChanged, m_previewPause, qOverload<>(&QTimer::start));

    setColor(picHajime, lblHajime, 0);
    setColor(picOwari, lblOwari, 0);
}

void frmGrade::Form_Load()
{
    txtStr->setText(m_form.NowTextBox->SelText());
    showPreview(); // the dialog opens with its preview
}

void frmGrade::cmdHajime_Click()
{
    chooseColor(picHajime, lblHajime);
}

void frmGrade::cmdOwari_Click()
{
    chooseColor(picOwari, lblOwari);
}

void frmGrade::chooseColor(QLabel *swatch, QLabel *code)
{
    if (!CommonDialog1.ShowColorFromCurrent())
        return;
    setColor(swatch, code, CommonDialog1.Color);
}

void frmGrade::setColor(QLabel *swatch, QLabel *code, quint32 color)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colorFromRef(color));
    swatch->setPalette(palette);
    code->setText(HtmlColorCode(color));
    showPreview();
}

void frmGrade::cmdRnd_Click()
{
    setColor(picHajime, lblHajime, randomColor());
    setColor(picOwari, lblOwari, randomColor());
}

quint32 frmGrade::randomColor()
{
    Platform &platform = m_form.platform();
    platform.randomize();
    // A draw below 1 times 255, truncated: 0 to 254. Double precision keeps the product below 255.
    auto component = [&platform] { return quint32(double(platform.rnd()) * 255.0); };
    const quint32 red = component();
    const quint32 green = component();
    const quint32 blue = component();
    return red + 256 * green + 65536 * blue;
}

void frmGrade::cmdOK_Click()
{
    bringToFront(m_form);
    m_form.takeSnapshot();
    m_form.NowTextBox->setSelText(MakeGrade(txtStr->text(), lblHajime->text(), lblOwari->text()));
}

void frmGrade::btnCancel_Click()
{
    close();
}

void frmGrade::showPreview()
{
    m_previewPause->stop();
    // The elements view into text, which therefore outlives them.
    const QString text = txtStr->text();
    m_preview->clear();
    QTextCursor cursor(m_preview->document());
    // One edit block lays the document out once, not once per character.
    cursor.beginEditBlock();
    for (const GradeElement &element : gradeElements(text, lblHajime->text(), lblOwari->text()))
        insertPreviewCharacter(cursor, element.character, colorFromRef(element.color));
    cursor.endEditBlock();
}
