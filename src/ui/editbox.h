#pragma once

#include <QPlainTextEdit>
#include <QStringList>

#include <memory>

// The document's edit box, in the program's own units.
//
// The model text is what the program reads and writes: a line break is CR LF and counts as two
// positions; a lone CR or a lone LF is an ordinary character (shown as a small mark); a character
// outside the 16-bit range counts as two (its surrogate halves). Positions are 0-based counts of
// those 16-bit units. A position that falls inside an indivisible pair (between CR and LF, between
// two surrogate halves) moves back to the pair's start when it is a caret or a selection start, and
// past the pair when it is a selection end, so no range ever holds half a pair.
//
// The widget keeps each CR LF as a block separator (one document position), so
// model position = document position + number of the block it lies in. The characters the
// widget would change (lone CR and LF, U+2028, U+2029, U+FDD0, U+FDD1, U+FFFC) are kept as
// marks that read back as themselves.
class EditBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum class Wrap { AtRightEdge, None };
    // Key codes raised by KeyDown; letters and digits are their upper-case ASCII codes.
    enum KeyCode { KeyTab = 9 };
    // Bits of the Shift argument of KeyDown.
    enum ShiftState { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };
    // A colour value with this bit set names a system colour instead of a fixed 0x00BBGGRR.
    static constexpr quint32 SystemColorFlag = 0x80000000u;
    static constexpr quint32 SystemWindowText = 0x80000008u;
    static constexpr quint32 SystemWindow = 0x80000005u;

    explicit EditBox(Wrap wrap, QWidget *parent = nullptr);
    ~EditBox() override;

    // A copy of the whole text for work that must not hold up the box: taking it copies the
    // document's own text in one piece, and modelText() makes the model text of it later, on any
    // thread. bench_recovery measures what taking it costs.
    class TextCopy
    {
    public:
        QString modelText() &&;

    private:
        friend class EditBox;
        QString m_raw; // the document's text, one block separator per line break
        qsizetype m_breaks = 0;
        QList<QChar> m_marks; // the character each U+FFFC of m_raw stands for, in order
    };

    QString Text() const;
    TextCopy copyText() const;
    // Caret to 0, nothing selected, own undo cleared; raises Change also for the same text.
    void setText(const QString &text);
    int SelStart() const;
    void setSelStart(int position); // moves the caret and collapses the selection
    int SelLength() const;
    void setSelLength(int length); // selects from SelStart; cut at the end of the text
    QString SelText() const;
    // Replaces the selection, caret after the new text; one undo step of its own.
    void setSelText(const QString &text);

    QString FontName() const; // the name that was set, even when a substitute face is shown
    void setFontName(const QString &name);
    double FontSize() const; // points
    void setFontSize(double points);
    bool FontBold() const;
    void setFontBold(bool on);
    bool FontItalic() const;
    void setFontItalic(bool on);
    bool FontUnderline() const;
    void setFontUnderline(bool on);
    bool FontStrikethru() const;
    void setFontStrikethru(bool on);
    quint32 ForeColor() const; // 0x00BBGGRR, or a system colour value
    void setForeColor(quint32 color);
    quint32 BackColor() const;
    void setBackColor(quint32 color);

    // The control's own clipboard and undo handling. The clipboard gets real line breaks (CR LF,
    // a lone LF as LF); text from other programs has every CR LF, LF and CR pasted as CR LF.
    void Cut();
    void Copy();
    void Paste();
    void Clear(); // removes the selection
    bool CanUndo() const;
    void Undo(); // single level: a second Undo redoes what the first undid
    void SelectAll();

signals:
    void Change(); // once after every change of the content, never for a preedit or a format
    // Before the widget handles the key. When a handler changes the text, the key then acts at
    // the new caret, and the handler's change and the key's make one undo step.
    void KeyDown(int keyCode, int shift);
    // Anything dropped that is not text moved inside this box; paths may be empty.
    void FileDropped(const QStringList &paths);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    // The widget's own text and undo calls bypass the model (its line breaks, marks and single
    // level of undo); the program uses Text, setText, Undo and CanUndo instead.
    using QPlainTextEdit::redo;
    using QPlainTextEdit::setPlainText;
    using QPlainTextEdit::toPlainText;
    using QPlainTextEdit::undo;

    class Private;
    std::unique_ptr<Private> d;
};
