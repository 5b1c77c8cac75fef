#include "ui/editbox.h"

#include "ui/colorref.h"
#include "ui/editboxmarks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The exact model text, so that copy and paste inside the program keep lone CRs and LFs.
QString modelTextMimeType()
{
    return u"application/x-ktpon-model-utf16"_s;
}

QByteArray utf16Bytes(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QString fromUtf16Bytes(const QByteArray &bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

// Text from other programs: CR LF, a lone LF and a lone CR each end a line.
QString withCrLfBreaks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'\r' || ch == u'\n') {
            result += u"\r\n";
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            result += ch;
        }
    }
    return result;
}

// Data that a box made from its selection, for the clipboard or for a drag.
class SelectionMimeData : public QMimeData
{
public:
    explicit SelectionMimeData(const EditBox *origin)
        : m_origin(origin)
    {}
    bool comesFrom(const EditBox *box) const { return m_origin == box; }

private:
    QPointer<const EditBox> m_origin;
};

// Closes a program edit: typing that follows merges into the last undo item unless that item
// is one that cannot merge.
class NoOpUndoItem : public QAbstractUndoItem
{
public:
    void undo() override {}
    void redo() override {}
};

int keyCodeOf(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab ? EditBox::KeyTab : e->key();
}

int shiftStateOf(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= EditBox::ShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= EditBox::CtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= EditBox::AltMask;
    return shift;
}

// Shift+Tab arrives as Backtab from a real keyboard and as Tab with Shift from QTest.
bool isTabKey(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
           && !(e->modifiers() & Qt::AltModifier);
}

// Keys the box handles itself even when the window has a shortcut for them.
bool boxClaims(const QKeyEvent *e)
{
    return isTabKey(e) || e->matches(QKeySequence::InsertLineSeparator)
           || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo);
}

std::optional<QPalette::ColorRole> roleOfSystemColor(quint32 color)
{
    switch (color) {
    case EditBox::SystemWindowText:
        return QPalette::Text;
    case EditBox::SystemWindow:
        return QPalette::Base;
    default:
        return std::nullopt;
    }
}

QStringList localFilesOf(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// Accepts a drop that is not inserted without letting the source delete what it dragged.
void acceptAsCopy(QDropEvent *e)
{
    if (e->possibleActions() & Qt::CopyAction) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->acceptProposedAction();
    }
}

// CR LF becomes a block separator; characters the document would change go in as marks; every
// other run goes in with an empty format, so it takes over nothing from its neighbours.
void insertModelText(QTextCursor &cursor, const QString &text)
{
    qsizetype runStart = 0;
    const auto insertRun = [&](qsizetype end) {
        if (end > runStart)
            cursor.insertText(text.sliced(runStart, end - runStart), QTextCharFormat());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
            continue;
        }
        const std::optional<QTextCharFormat> mark = EditBoxMarks::formatFor(text[i]);
        if (!mark)
            continue;
        insertRun(i);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), *mark);
        runStart = i + 1;
    }
    insertRun(text.size());
}

// Where the raw text of a document range holds its block separators and its U+FFFC (marks, or
// real ones), in order. Searching front to back lets a text without U+FFFC use the vectorised
// search for the separators.
QList<qsizetype> separatorsAndMarks(QStringView raw, qsizetype separatorCount)
{
    QList<qsizetype> positions;
    positions.reserve(separatorCount);
    if (!raw.contains(QChar::ObjectReplacementCharacter)) {
        for (qsizetype at = raw.indexOf(QChar::ParagraphSeparator); at >= 0;
             at = raw.indexOf(QChar::ParagraphSeparator, at + 1))
            positions.append(at);
        return positions;
    }
    for (qsizetype at = 0; at < raw.size(); ++at) {
        if (raw[at] == QChar::ParagraphSeparator || raw[at] == QChar::ObjectReplacementCharacter)
            positions.append(at);
    }
    return positions;
}

QString textFromMimeData(const QMimeData *source)
{
    if (source->hasFormat(modelTextMimeType()))
        return fromUtf16Bytes(source->data(modelTextMimeType()));
    // A list of files offers its paths as text too; only real text is pasted.
    if (source->hasFormat(u"text/plain"_s))
        return withCrLfBreaks(source->text());
    return QString();
}

} // namespace

class EditBox::Private
{
public:
    // Where a model position that falls inside a CR LF or a surrogate pair goes.
    enum class Snap { Back, Forward };

    explicit Private(EditBox *box);

    int modelLength() const;
    int toModel(int documentPosition) const;
    int toDocument(int modelPosition, Snap snap) const;
    QString modelText(int from, int to) const;
    TextCopy textCopy(int from, int to) const;

    template<typename Edit>
    void programEdit(Edit edit);
    void finishComposition();
    QString preeditText() const;
    bool nextUndoRedoes() const;
    bool dragStartedHere(const QDropEvent *e) const;
    void handleKey(QKeyEvent *e);
    void typeLineBreak();
    void routeUndoThroughToggle(QMenu *menu);
    void applyColors();
    void setColorRole(QPalette &palette, QPalette::ColorRole role, quint32 color) const;
    void updateTabStops();
    template<typename FontEdit>
    void changeFont(FontEdit edit);

    void onContentsChange();
    void reportChange();

    // Holds the Change signal of the edits made while it lives until it ends, so that a program
    // edit reports its change once, with the caret already in its new place.
    class ChangeHold
    {
    public:
        explicit ChangeHold(Private &d)
            : m_d(d)
        {
            ++m_d.changeHolds;
        }
        ~ChangeHold()
        {
            if (--m_d.changeHolds == 0)
                m_d.reportChange();
        }
        ChangeHold(const ChangeHold &) = delete;
        ChangeHold &operator=(const ChangeHold &) = delete;

    private:
        Private &m_d;
    };

    EditBox *q;
    QTextDocument *doc;
    EditBoxMarks marks;
    quint32 foreColor = SystemWindowText;
    quint32 backColor = SystemWindow;
    int quietEdits = 0; // document changes that are not changes of the text: a preedit
    int changeHolds = 0;
    bool changePending = false;
    int reportedChanges = 0; // every change of the text, counted when it happens
    int undoing = 0;
    bool undoIsRedo = false; // the last thing the toggle did was an undo
};

EditBox::Private::Private(EditBox *box)
    : q(box)
    , doc(box->document())
{
    marks.registerWith(doc);
    // contentsChange comes only when something changed; contentsChanged ends every edit, also an
    // empty one, once the layout has caught up. The connections end with this object.
    QObject::connect(doc, &QTextDocument::contentsChange, &marks, [this] { onContentsChange(); });
    QObject::connect(doc, &QTextDocument::contentsChanged, &marks, [this] {
        if (changeHolds == 0)
            reportChange();
    });
}

void EditBox::Private::onContentsChange()
{
    if (quietEdits > 0)
        return;
    changePending = true;
    ++reportedChanges;
    if (undoing == 0)
        undoIsRedo = false;
}

void EditBox::Private::reportChange()
{
    if (!changePending)
        return;
    changePending = false;
    emit q->Change();
}

// The document holds each CR LF as one block separator: one document position for two model
// positions.
int EditBox::Private::modelLength() const
{
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

int EditBox::Private::toModel(int documentPosition) const
{
    return documentPosition + doc->findBlock(documentPosition).blockNumber();
}

int EditBox::Private::toDocument(int modelPosition, Snap snap) const
{
    const int model = qBound(0, modelPosition, modelLength());
    // The last block that starts at or before the model position. Block k starts at model
    // position k + its document position, so it cannot be later than the block that holds the
    // same number as a document position.
    int low = 0;
    int high = doc->findBlock(qMin(model, doc->characterCount() - 1)).blockNumber();
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (doc->findBlockByNumber(middle).position() + middle <= model)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(low);
    const int offset = model - (block.position() + low);
    const int textLength = block.length() - 1;
    int position = block.position() + qMin(offset, textLength);
    if (offset > textLength && snap == Snap::Forward) // between the CR and the LF of a break
        ++position;
    if (position > 0 && doc->characterAt(position - 1).isHighSurrogate()
        && doc->characterAt(position).isLowSurrogate())
        position += snap == Snap::Back ? -1 : 1;
    return position;
}

// The model text of a range of document positions.
QString EditBox::Private::modelText(int from, int to) const
{
    return textCopy(from, to).modelText();
}

// The raw text of a range of document positions, with what its marks stand for: the part of the
// model text that needs the document.
EditBox::TextCopy EditBox::Private::textCopy(int from, int to) const
{
    TextCopy copy;
    if (from == 0 && to == doc->characterCount() - 1) {
        copy.m_raw = doc->toRawText();
    } else {
        QTextCursor range(doc);
        range.setPosition(from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        copy.m_raw = range.selectedText();
    }
    copy.m_breaks = doc->findBlock(to).blockNumber() - doc->findBlock(from).blockNumber();
    for (qsizetype at = copy.m_raw.indexOf(QChar::ObjectReplacementCharacter); at >= 0;
         at = copy.m_raw.indexOf(QChar::ObjectReplacementCharacter, at + 1)) {
        QTextCursor probe(doc);
        probe.setPosition(from + int(at) + 1); // the format of the character before
        copy.m_marks.append(EditBoxMarks::characterOf(probe.charFormat()));
    }
    return copy;
}

QString EditBox::TextCopy::modelText() &&
{
    // Each block separator becomes the two units CR LF and each mark its one character, so the
    // model text is one unit longer per separator. It is written in place, from the back, so a
    // large text is never held twice.
    QString raw = std::move(m_raw);
    const QList<qsizetype> specials = separatorsAndMarks(raw, m_breaks);
    qsizetype read = raw.size();
    raw.resize(read + m_breaks);
    QChar *text = raw.data();
    qsizetype write = raw.size();
    qsizetype mark = m_marks.size();
    for (auto special = specials.crbegin(); special != specials.crend(); ++special) {
        // The run of ordinary characters after this one moves up in one copy.
        write -= read - (*special + 1);
        std::copy_backward(text + *special + 1, text + read, text + write + (read - *special - 1));
        if (text[*special] == QChar::ParagraphSeparator) {
            text[--write] = u'\n';
            text[--write] = u'\r';
        } else {
            text[--write] = m_marks.at(--mark);
        }
        read = *special;
    }
    // The text before the first separator or mark has not moved: write has caught up with read.
    return raw;
}

// Runs an edit of the program as one undo step of its own, with the caret after it and one
// Change signal. The caller makes sure that the edit changes something.
template<typename Edit>
void EditBox::Private::programEdit(Edit edit)
{
    ChangeHold hold(*this);
    finishComposition();
    QTextCursor cursor = q->textCursor();
    cursor.beginEditBlock();
    edit(cursor);
    doc->appendUndoItem(new NoOpUndoItem);
    cursor.endEditBlock();
    q->setTextCursor(cursor);
}

// A text set by the program must not land in the middle of a composition.
void EditBox::Private::finishComposition()
{
    if (!preeditText().isEmpty())
        QGuiApplication::inputMethod()->commit();
}

QString EditBox::Private::preeditText() const
{
    return q->textCursor().block().layout()->preeditAreaText();
}

bool EditBox::Private::nextUndoRedoes() const
{
    return undoIsRedo && doc->isRedoAvailable();
}

// Qt names the viewport as the source while its own drag runs; the data of a drag this box
// started is the object it made for it.
bool EditBox::Private::dragStartedHere(const QDropEvent *e) const
{
    if (e->source() == q->viewport())
        return true;
    const auto *data = dynamic_cast<const SelectionMimeData *>(e->mimeData());
    return data && data->comesFrom(q);
}

// The key's own handling, after KeyDown.
void EditBox::Private::handleKey(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Undo)) {
        q->Undo();
    } else if (e->matches(QKeySequence::Redo)) {
        if (nextUndoRedoes())
            q->Undo();
    } else if (isTabKey(e)) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, u"\t"_s);
        q->QPlainTextEdit::keyPressEvent(&tab);
    } else if (e->matches(QKeySequence::InsertParagraphSeparator)
               || e->matches(QKeySequence::InsertLineSeparator)) {
        typeLineBreak();
    } else {
        q->QPlainTextEdit::keyPressEvent(e);
        return;
    }
    e->accept();
}

// Enter and Shift+Enter both type a line break of the model (Shift+Enter would be U+2028). The
// widget's own Enter also resets the formats of an empty line: a change of nothing that would
// raise Change and leave an undo step of its own.
void EditBox::Private::typeLineBreak()
{
    QTextCursor cursor = q->textCursor();
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    q->setTextCursor(cursor);
}

void EditBox::Private::routeUndoThroughToggle(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        const bool undo = action->objectName() == u"edit-undo";
        if (!undo && action->objectName() != u"edit-redo")
            continue;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, q, &EditBox::Undo);
        action->setEnabled(undo ? q->CanUndo() && !nextUndoRedoes() : nextUndoRedoes());
    }
}

// A role left unset is inherited and follows the theme. A system colour of another role (text
// in the window colour) is copied and copied again when the application palette changes.
void EditBox::Private::applyColors()
{
    QPalette palette;
    setColorRole(palette, QPalette::Text, foreColor);
    setColorRole(palette, QPalette::Base, backColor);
    q->setPalette(palette);
}

void EditBox::Private::setColorRole(QPalette &palette, QPalette::ColorRole role, quint32 color) const
{
    if (!(color & SystemColorFlag)) {
        palette.setColor(role, colorFromRef(color));
        return;
    }
    const std::optional<QPalette::ColorRole> systemRole = roleOfSystemColor(color);
    if (systemRole && *systemRole != role)
        palette.setColor(role, QApplication::palette(q).color(*systemRole));
}

void EditBox::Private::updateTabStops()
{
    q->setTabStopDistance(QFontMetricsF(q->font()).horizontalAdvance(u' ') * 8);
}

// The font is the widget's; the document and the tab stops follow it (see event()).
template<typename FontEdit>
void EditBox::Private::changeFont(FontEdit edit)
{
    QFont font = q->font();
    edit(font);
    q->setFont(font);
}

EditBox::EditBox(Wrap wrap, QWidget *parent)
    : QPlainTextEdit(parent)
    , d(std::make_unique<Private>(this))
{
    if (wrap == Wrap::AtRightEdge) {
        setLineWrapMode(WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setLineWrapMode(NoWrap);
    }
    d->updateTabStops();
}

EditBox::~EditBox() = default;

QString EditBox::Text() const
{
    return d->modelText(0, document()->characterCount() - 1);
}

EditBox::TextCopy EditBox::copyText() const
{
    return d->textCopy(0, document()->characterCount() - 1);
}

void EditBox::setText(const QString &text)
{
    Private::ChangeHold hold(*d);
    d->finishComposition();
    ++d->quietEdits;
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    insertModelText(cursor, text);
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
    --d->quietEdits;
    d->undoIsRedo = false;
    setTextCursor(QTextCursor(document()));
    // Setting the text is a change even when the text stays the same.
    d->changePending = true;
    ++d->reportedChanges;
}

int EditBox::SelStart() const
{
    return d->toModel(textCursor().selectionStart());
}

void EditBox::setSelStart(int position)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(d->toDocument(position, Private::Snap::Back));
    setTextCursor(cursor);
}

int EditBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return d->toModel(cursor.selectionEnd()) - d->toModel(cursor.selectionStart());
}

void EditBox::setSelLength(int length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = d->toModel(start) + qMax(0, length);
    cursor.setPosition(start);
    cursor.setPosition(d->toDocument(end, Private::Snap::Forward), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString EditBox::SelText() const
{
    const QTextCursor cursor = textCursor();
    return d->modelText(cursor.selectionStart(), cursor.selectionEnd());
}

void EditBox::setSelText(const QString &text)
{
    if (text.isEmpty() && !textCursor().hasSelection())
        return;
    d->programEdit([&](QTextCursor &cursor) {
        cursor.removeSelectedText();
        insertModelText(cursor, text);
    });
}

QString EditBox::FontName() const
{
    return font().family();
}

void EditBox::setFontName(const QString &name)
{
    d->changeFont([&](QFont &font) { font.setFamilies({name}); });
}

double EditBox::FontSize() const
{
    return font().pointSizeF();
}

// A size the font cannot take (zero, negative, not a number) leaves the size as it was.
void EditBox::setFontSize(double points)
{
    if (!(points > 0) || !std::isfinite(points))
        return;
    d->changeFont([&](QFont &font) { font.setPointSizeF(points); });
}

bool EditBox::FontBold() const
{
    return font().bold();
}

void EditBox::setFontBold(bool on)
{
    d->changeFont([&](QFont &font) { font.setBold(on); });
}

bool EditBox::FontItalic() const
{
    return font().italic();
}

void EditBox::setFontItalic(bool on)
{
    d->changeFont([&](QFont &font) { font.setItalic(on); });
}

bool EditBox::FontUnderline() const
{
    return font().underline();
}

void EditBox::setFontUnderline(bool on)
{
    d->changeFont([&](QFont &font) { font.setUnderline(on); });
}

bool EditBox::FontStrikethru() const
{
    return font().strikeOut();
}

void EditBox::setFontStrikethru(bool on)
{
    d->changeFont([&](QFont &font) { font.setStrikeOut(on); });
}

quint32 EditBox::ForeColor() const
{
    return d->foreColor;
}

void EditBox::setForeColor(quint32 color)
{
    d->foreColor = color;
    d->applyColors();
}

quint32 EditBox::BackColor() const
{
    return d->backColor;
}

void EditBox::setBackColor(quint32 color)
{
    d->backColor = color;
    d->applyColors();
}

void EditBox::Cut()
{
    cut();
}

void EditBox::Copy()
{
    copy();
}

void EditBox::Paste()
{
    paste();
}

void EditBox::Clear()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

bool EditBox::CanUndo() const
{
    return d->undoIsRedo ? document()->isRedoAvailable() : document()->isUndoAvailable();
}

void EditBox::Undo()
{
    ++d->undoing;
    if (d->nextUndoRedoes()) {
        redo();
        d->undoIsRedo = false;
    } else if (document()->isUndoAvailable()) {
        undo();
        d->undoIsRedo = true;
    }
    --d->undoing;
}

void EditBox::SelectAll()
{
    selectAll();
}

bool EditBox::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        if (boxClaims(static_cast<QKeyEvent *>(e))) {
            e->accept();
            return true;
        }
        break;
    case QEvent::FontChange: {
        // The base class hands the font to the document; the tab stops follow it.
        const bool handled = QPlainTextEdit::event(e);
        d->updateTabStops();
        return handled;
    }
    case QEvent::ApplicationPaletteChange:
        d->applyColors();
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(e);
}

// KeyDown comes first. When its handler edits the text (the Tab indent replaces the selection
// and moves the caret), the key then acts at the new caret, and the handler's edit and the key
// form one undo step.
void EditBox::keyPressEvent(QKeyEvent *e)
{
    const int changesBefore = d->reportedChanges;
    emit KeyDown(keyCodeOf(e), shiftStateOf(e->modifiers()));
    const bool handlerEdited = d->reportedChanges != changesBefore;
    if (!handlerEdited || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        d->handleKey(e);
        return;
    }
    QTextCursor step(document());
    step.joinPreviousEditBlock();
    d->handleKey(e);
    document()->appendUndoItem(new NoOpUndoItem);
    step.endEditBlock();
}

// A preedit is shown in the layout, not held in the text: it changes nothing. Text changes only
// with a commit, a replacement, or a preedit that starts over a selection (which removes it).
void EditBox::inputMethodEvent(QInputMethodEvent *e)
{
    const bool newPreedit = e->preeditString() != d->preeditText();
    const bool edits = !e->commitString().isEmpty() || e->replacementLength() > 0
                       || (newPreedit && textCursor().hasSelection());
    if (!edits)
        ++d->quietEdits;
    QPlainTextEdit::inputMethodEvent(e);
    if (!edits)
        --d->quietEdits;
}

void EditBox::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    d->routeUndoThroughToggle(menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// The clipboard gets real line breaks (CR LF, a lone LF as LF), and the exact model text for
// pasting inside the program.
QMimeData *EditBox::createMimeDataFromSelection() const
{
    const QString text = SelText();
    auto *data = new SelectionMimeData(this);
    data->setText(text);
    data->setData(modelTextMimeType(), utf16Bytes(text));
    return data;
}

bool EditBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasFormat(modelTextMimeType()) || source->hasFormat(u"text/plain"_s);
}

void EditBox::insertFromMimeData(const QMimeData *source)
{
    const QString text = textFromMimeData(source);
    if (text.isEmpty())
        return;
    d->programEdit([&](QTextCursor &cursor) {
        cursor.removeSelectedText();
        insertModelText(cursor, text);
    });
}

// Every drag is accepted, so that its drop arrives; only a drag from this box shows where it
// would land.
void EditBox::dragEnterEvent(QDragEnterEvent *e)
{
    if (d->dragStartedHere(e))
        QPlainTextEdit::dragEnterEvent(e);
    else
        acceptAsCopy(e);
}

void EditBox::dragMoveEvent(QDragMoveEvent *e)
{
    if (d->dragStartedHere(e))
        QPlainTextEdit::dragMoveEvent(e);
    else
        acceptAsCopy(e);
}

// Text moved inside the box is the widget's business; anything else dropped is never inserted
// but reported with the local files it holds.
void EditBox::dropEvent(QDropEvent *e)
{
    if (d->dragStartedHere(e)) {
        QPlainTextEdit::dropEvent(e);
        return;
    }
    acceptAsCopy(e);
    emit FileDropped(localFilesOf(e->mimeData()));
}
