#include "ui/editboxmarks.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

#include <iterator>

namespace {

struct Mark
{
    char16_t character;
    QStringView label;
};

// Labels of two or more letters keep the marks apart from any real character, including the
// control pictures U+240A and U+240D, which no Debian font draws anyway.
constexpr Mark kMarks[] = {
    {u'\n', u"LF"},
    {u'\r', u"CR"},
    {u'\u2028', u"LS"},
    {u'\u2029', u"PS"},
    {u'\uFDD0', u"FDD0"},
    {u'\uFDD1', u"FDD1"},
    {u'\uFFFC', u"OBJ"},
};
constexpr int kMarkCount = int(std::size(kMarks));
constexpr int kFirstObjectType = QTextFormat::UserObject + 0x100;

const Mark *markOf(const QTextFormat &format)
{
    const int index = format.objectType() - kFirstObjectType;
    return index >= 0 && index < kMarkCount ? &kMarks[index] : nullptr;
}

QFont labelFont(const QFont &textFont)
{
    QFont font = textFont;
    if (textFont.pointSizeF() > 0)
        font.setPointSizeF(textFont.pointSizeF() * 0.6);
    else
        font.setPixelSize(qMax(1, textFont.pixelSize() * 6 / 10));
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

constexpr qreal kPadding = 2; // pixels on each side of the label, inside the frame

} // namespace

EditBoxMarks::EditBoxMarks(QObject *parent)
    : QObject(parent)
{}

void EditBoxMarks::registerWith(QTextDocument *document)
{
    for (int i = 0; i < kMarkCount; ++i)
        document->documentLayout()->registerHandler(kFirstObjectType + i, this);
}

std::optional<QTextCharFormat> EditBoxMarks::formatFor(QChar ch)
{
    // Every character of a text passes here: most of them stop at the first test.
    const char16_t unit = ch.unicode();
    if ((unit > u'\r' && unit < u'\u2028') || (unit > u'\u2029' && unit < u'\uFDD0'))
        return std::nullopt;
    for (int i = 0; i < kMarkCount; ++i) {
        if (kMarks[i].character == unit) {
            QTextCharFormat format;
            format.setObjectType(kFirstObjectType + i);
            return format;
        }
    }
    return std::nullopt;
}

QChar EditBoxMarks::characterOf(const QTextFormat &format)
{
    const Mark *mark = markOf(format);
    return mark ? QChar(mark->character) : QChar::ObjectReplacementCharacter;
}

// The layout takes the height as the ascent, with no descent: a mark as tall as the ascent
// leaves the line height as it is.
QSizeF EditBoxMarks::intrinsicSize(QTextDocument *document, int, const QTextFormat &format)
{
    const Mark *mark = markOf(format);
    const QFont textFont = document->defaultFont();
    const qreal labelWidth
        = mark ? QFontMetricsF(labelFont(textFont)).horizontalAdvance(mark->label.toString()) : 0;
    return QSizeF(labelWidth + 2 * kPadding + 2, QFontMetricsF(textFont).ascent());
}

// Drawn in the pen's colour, which is the highlighted text colour inside a selection.
void EditBoxMarks::drawObject(
    QPainter *painter, const QRectF &rect, QTextDocument *document, int, const QTextFormat &format)
{
    const Mark *mark = markOf(format);
    if (!mark)
        return;
    painter->save();
    const QColor color = painter->pen().color();
    painter->setPen(QPen(color, 0));
    painter->setBrush(Qt::NoBrush);
    const QRectF frame = rect.adjusted(1.5, 1.5, -1.5, -0.5);
    painter->drawRect(frame);
    painter->setFont(labelFont(document->defaultFont()));
    painter->drawText(frame, Qt::AlignCenter, mark->label.toString());
    painter->restore();
}
