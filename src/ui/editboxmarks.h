#pragma once

#include <QObject>
#include <QTextObjectInterface>

#include <optional>

class QTextDocument;

// The characters that the edit box's document cannot hold as themselves (it turns them into
// line breaks or lays them out as breaks). Each one is kept in the document as one U+FFFC whose
// format names the character by its object type, and is drawn as a small framed label.
//
// The object type is the only property of such a format, because typed text takes over the
// format of its neighbour and insertText() drops the object type: nothing else can spread.
class EditBoxMarks : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit EditBoxMarks(QObject *parent = nullptr);

    // Lets the document's layout draw the marks; call once per document.
    void registerWith(QTextDocument *document);

    // The format that stands in for ch, or nullopt when the document keeps ch as it is.
    static std::optional<QTextCharFormat> formatFor(QChar ch);
    // The character a stand-in with this format means; U+FFFC itself for any other object.
    static QChar characterOf(const QTextFormat &format);

    QSizeF intrinsicSize(QTextDocument *document,
                         int posInDocument,
                         const QTextFormat &format) override;
    void drawObject(QPainter *painter,
                    const QRectF &rect,
                    QTextDocument *document,
                    int posInDocument,
                    const QTextFormat &format) override;
};
