/*
 * Drives an EditBox in a visible window with key, input method, clipboard, drag and property
 * calls, then checks the text, caret, undo state and number of Change signals that result.
 * Positions count UTF-16 units, so a CR LF break or an emoji takes two, while a lone CR or LF
 * takes one. The functions ending in _data fill the tables that Qt Test feeds row by row to the
 * test of the same name. The helpers at the top deliver events straight to the box and compute
 * expected positions. The clipboard and the application palette are shared by the whole process,
 * so tests set the clipboard before they rely on it and put the palette back. Signal spies are
 * created after the setup, because setText raises Change itself.
 */
#include "support/drawnstate.h"
#include "text/tool.h"
#include "ui/editbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <thread>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using BoxAction = std::function<void(EditBox &)>;
using MimeMaker = std::function<QMimeData *()>;

// The box as the program shows it: laid out in a visible window.
std::unique_ptr<EditBox> shownBox(EditBox::Wrap wrap = EditBox::Wrap::AtRightEdge)
{
    // The size is fixed so that tests of wrapping and scrolling know what does not fit: 300 wide
    // letters in a row are far longer than 400 pixels.
    auto box = std::make_unique<EditBox>(wrap);
    box->resize(400, 300);
    box->show();
    // QVERIFY contains a bare return and cannot be used in a function that returns a value, so the
    // failure is recorded by hand. The box is still handed back, and the calling test runs on with
    // it.
    if (!QTest::qWaitForWindowExposed(box.get()))
        QTest::qFail("the edit box was never shown", __FILE__, __LINE__);
    return box;
}

// QTest presses the modifier keys of a key click first; they raise KeyDown of their own.
bool isModifierKey(int keyCode)
{
    return keyCode == Qt::Key_Shift || keyCode == Qt::Key_Control || keyCode == Qt::Key_Alt
           || keyCode == Qt::Key_Meta;
}

// The start has to be set first, because the length is counted from the start as the box has
// adjusted it. In "A\r\nB", start 2 moves back to 1, and length 1 is then measured from 1.
void select(EditBox &box, int start, int length)
{
    box.setSelStart(start);
    box.setSelLength(length);
}

void typeShortcut(EditBox &box, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(&box, key, modifiers);
}

// Gives the start of a selection that the box should report for a requested position. The position
// is first limited to 0..size, then moved back if it splits a pair: in "A\r\nB", position 2 lies
// between CR and LF and becomes 1.
int snappedBack(const QString &text, int position)
{
    const int bounded = qBound(0, position, int(text.size()));
    return insidePair(text, bounded) ? bounded - 1 : bounded;
}

// The counterpart for the end of a selection, which moves forward so that the pair is taken whole:
// in "A\r\nB", position 2 becomes 3.
int snappedForward(const QString &text, int position)
{
    const int bounded = qBound(0, position, int(text.size()));
    return insidePair(text, bounded) ? bounded + 1 : bounded;
}

// What a drop on the box did with the events it was sent.
struct DropResult
{
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Plays the whole sequence of a drag, entering, moving and dropping, because Qt expects a drop to
// follow an accepted enter. The events go to the viewport, which is where a scrolling widget
// receives them. The data stays the caller's and must live until this returns.
DropResult dropOn(EditBox &box, QMimeData *data, QPoint position, Qt::DropActions actions)
{
    QWidget *target = box.viewport();
    DropResult result;
    QDragEnterEvent enter(position, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(position, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(position, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    // The action is read after delivery, since the handler may have replaced the one proposed. The
    // program that started the drag acts on this value, and a move would make it delete its text.
    result.action = drop.dropAction();
    return result;
}

// Works on a copy of the box's cursor, so the caret stays where it is. The point is in viewport
// coordinates, as the drop events need it.
QPoint endOfText(EditBox &box)
{
    QTextCursor end = box.textCursor();
    end.movePosition(QTextCursor::End);
    return box.cursorRect(end).center();
}

// Gives the test the data the box makes for a drag of its selection.
class DraggingBox : public EditBox
{
public:
    DraggingBox()
        : EditBox(Wrap::AtRightEdge)
    {}
    // The inherited function is protected, which is why a derived class is needed to reach it. The
    // caller owns the returned object.
    QMimeData *dragData() const { return createMimeDataFromSelection(); }
};

// The block indent of the program's Tab key, as its KeyDown handler does it.
void indentOnTab(EditBox &box)
{
    QObject::connect(&box, &EditBox::KeyDown, &box, [&box](int keyCode, int) {
        if (keyCode != EditBox::KeyTab)
            return;
        // The start is kept because setSelText leaves the caret behind the inserted text.
        const int start = box.SelStart();
        QString text = box.SelText();
        text.replace(u"\r\n"_s, u"\r\n\t"_s);
        box.setSelText(text);
        // Back at the start, the box handles the Tab key itself and types the TAB that indents the
        // first line; the handler has only indented the lines after it. For "a\r\nb" fully
        // selected, the handler leaves "a\r\n\tb" with the caret at 0, and the key makes it
        // "\ta\r\n\tb" with the caret at 1.
        box.setSelStart(start);
    });
}

// A preedit without a commit string starts or updates a composition. An empty preedit with a
// commit string ends it and enters the text.
void sendInputMethod(EditBox &box, const QString &preedit, const QString &commit = {})
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(&box, &event);
}

// Returns once the menu is open, and gives null if no menu became the active popup. Tests close
// the menu before opening another, so that the active popup is the new one.
QMenu *openContextMenu(EditBox &box)
{
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, box.viewport()->mapToGlobal(at));
    QApplication::sendEvent(box.viewport(), &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Looks through the top level of the menu by object name, which does not depend on the language of
// the visible labels. Gives null if no action has the name.
QAction *actionNamed(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// The number of pixels in a rectangle of the viewport that differ from the background.
int inkIn(EditBox &box, const QRect &area)
{
    // The viewport is drawn into an image, so the count reflects what the box really paints. The
    // bottom and right of a QRect are its last row and column, hence the <= in the loops, and
    // pixels outside the image are skipped.
    const QImage image = box.viewport()->grab().toImage();
    const QRgb background = box.palette().color(QPalette::Base).rgb();
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.valid(x, y) && image.pixel(x, y) != background)
                ++ink;
        }
    }
    return ink;
}

} // namespace

// The test tables store these types in their columns, for which Qt's meta-type system must know
// them. The macro has to stand outside any namespace because it specialises a template of Qt.
Q_DECLARE_METATYPE(BoxAction)
Q_DECLARE_METATYPE(MimeMaker)

class TestEditBox : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name and runs each one that does not end in _data as a test. A
    // table function must keep the exact name of its test plus _data, or the test gets no rows.
    void textRoundTripsExactly_data();
    void textRoundTripsExactly();
    void selTextInsertsExactly_data();
    void selTextInsertsExactly();
    void positionsSnapOutOfPairs_data();
    void positionsSnapOutOfPairs();
    void everyRangeSnapsOutOfPairs();
    void setSelTextReplacesTheSelection_data();
    void setSelTextReplacesTheSelection();
    void lonelyBreaksShowAsMarksInTheLine_data();
    void lonelyBreaksShowAsMarksInTheLine();

    void typedKeysGoInAtTheCaret();
    void typingNextToAMarkTypesPlainText_data();
    void typingNextToAMarkTypesPlainText();
    void backspaceRemovesWholePairs_data();
    void backspaceRemovesWholePairs();
    void pasteMakesEveryForeignBreakCrLf_data();
    void pasteMakesEveryForeignBreakCrLf();
    void copyAndPasteInsideTheProgramAreExact();
    void pasteIgnoresAListOfFiles();
    void clipboardGetsRealLineBreaks();
    void cutMovesTheSelectionToTheClipboard();

    void undoTogglesTheLastEdit();
    void ctrlZTogglesLikeUndo();
    void redoKeyOnlyRedoesWhatWasUndone();
    void deeperHistoryStaysOutOfReach();
    void setTextClearsTheUndo();
    void programEditsAreUndoneOnTheirOwn_data();
    void programEditsAreUndoneOnTheirOwn();
    void contextMenuUndoGoesThroughTheToggle();

    void changeIsRaisedOncePerChange_data();
    void changeIsRaisedOncePerChange();
    void preeditIsNotText();

    void keyDownComesBeforeTheKey_data();
    void keyDownComesBeforeTheKey();
    void tabIndentFromKeyDownActsAtTheNewCaret_data();
    void tabIndentFromKeyDownActsAtTheNewCaret();
    void windowShortcutsDoNotTakeTheBoxKeys();

    void dropsFromOutsideAreReportedNotInserted_data();
    void dropsFromOutsideAreReportedNotInserted();
    void textDraggedInsideTheBoxIsInserted();

    void fontReportsWhatWasSet();
    void tabStopsFollowTheFont();
    void coloursRoundTripIncludingSystemValues();
    void systemColoursFollowThePalette();
    void wrappingBoxBreaksLongWords();
};

// Several of these characters have a meaning of their own inside a QTextDocument: U+2029 separates
// blocks, U+2028 breaks a line within a block, U+FFFC stands for an object, and U+FDD0 and U+FDD1
// bound frames. The box has to give them back as the ordinary characters they were. The insertion
// test uses the same rows.
void TestEditBox::textRoundTripsExactly_data()
{
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("empty")                     << QString();
    QTest::newRow("CR LF only")                << u"\r\n"_s;
    QTest::newRow("lone CR")                   << u"a\rb"_s;
    QTest::newRow("lone LF")                   << u"a\nb"_s;
    QTest::newRow("CR LF LF")                  << u"a\r\n\nb"_s;
    QTest::newRow("CR CR LF")                  << u"a\r\r\nb"_s;
    QTest::newRow("LF CR is two lone ones")    << u"a\n\rb"_s;
    QTest::newRow("lone CR and LF at the ends") << u"\na\r"_s;
    QTest::newRow("surrogate pair")            << u"x\U0001F600y"_s;
    QTest::newRow("Japanese")                  << u"日本語のテキスト\r\n二行目です"_s;
    QTest::newRow("U+2028")                    << u"a\u2028b"_s;
    QTest::newRow("U+2029 U+FDD0 U+FDD1")      << u"\u2029a\uFDD0b\uFDD1"_s;
    QTest::newRow("real U+FFFC")               << u"a\uFFFC\uFFFCb"_s;
    QTest::newRow("marks side by side")        << u"\n\n\r\r\u2028\uFFFC\n"_s;
    // The NUL stands before the last letter, so text that was cut at a terminator would lose the
    // z.
    QTest::newRow("no-break space, controls")  << (u"\u00A0\t\v\f\uFEFF"_s + QChar(0) + u"z"_s);
    // The halves are added as QChar values because C++ does not allow an escape for a lone
    // surrogate in a string literal.
    QTest::newRow("lone surrogates")           << u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00);
    // Three hundred lines do not fit in the height of the box, so this also covers text below the
    // visible part.
    QTest::newRow("many lines")                << u"行の中身 and some text\r\n"_s.repeated(300);
    QTest::newRow("many lines with marks")     << u"行の\n中身\r\n\uFFFC text\r\r\n"_s.repeated(300);
    // clang-format on
}

// Setting the text puts the caret at 0, leaves nothing to undo and raises Change once, even when
// an empty box is given empty text. The select-all length must equal the size of the original
// string, which fails if a CR LF is counted as one position.
void TestEditBox::textRoundTripsExactly()
{
    QFETCH(QString, text);
    auto box = shownBox();
    QSignalSpy changes(box.get(), &EditBox::Change);
    box->setText(text);
    QCOMPARE(visible(box->Text()), visible(text));
    QCOMPARE(box->SelStart(), 0);
    QCOMPARE(box->SelLength(), 0);
    QVERIFY(!box->CanUndo());
    QCOMPARE(changes.count(), 1);
    box->SelectAll();
    QCOMPARE(box->SelStart(), 0);
    QCOMPARE(box->SelLength(), int(text.size()));
    QCOMPARE(visible(box->SelText()), visible(text));

    // A copy made into text on another thread after the box has changed is the text it had.
    EditBox::TextCopy copy = box->copyText();
    // The box gets different text before the copy is read, so a copy that still looked at the live
    // document would give the wrong answer.
    box->setText(u"\nlater\r\n"_s);
    QString fromCopy;
    // The copy is used up by the call, as it is moved from. Joining the thread at once makes it
    // certain that the result is complete before it is compared.
    std::thread([&] { fromCopy = std::move(copy).modelText(); }).join();
    QCOMPARE(visible(fromCopy), visible(text));
}

void TestEditBox::selTextInsertsExactly_data()
{
    textRoundTripsExactly_data();
}

// The brackets stand on both sides so that a break or surrogate half at either end of the inserted
// text meets a neighbour it cannot pair with. For "\r\n" the result is "<\r\n>" with the caret at
// 1 + 2 = 3.
void TestEditBox::selTextInsertsExactly()
{
    QFETCH(QString, text);
    auto box = shownBox();
    box->setText(u"<>"_s);
    box->setSelStart(1);
    box->setSelText(text);
    QCOMPARE(visible(box->Text()), visible(u"<"_s + text + u">"_s));
    QCOMPARE(box->SelStart(), 1 + int(text.size()));
    QCOMPARE(box->SelLength(), 0);
    select(*box, 1, int(text.size()));
    QCOMPARE(visible(box->SelText()), visible(text));
}

// A selection grows to whole pairs: the start moves back out of a pair, the end forward. With
// "A\r\nB", start 2 and length 1, the start becomes 1, the end counted from there is 2 and moves
// on to 3, which gives length 2 and the text "\r\n". With length 0 the end equals the moved start,
// so a caret simply moves back.
void TestEditBox::positionsSnapOutOfPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<int>("expectedLength");
    QTest::addColumn<QString>("expectedSelText");
    // clang-format off
    QTest::newRow("caret between CR and LF moves back")
        << u"A\r\nB"_s << 2 << 0 << 1 << 0 << QString();
    QTest::newRow("selection from between CR and LF starts at the CR")
        << u"A\r\nB"_s << 2 << 1 << 1 << 2 << u"\r\n"_s;
    QTest::newRow("selection ending between CR and LF takes the LF")
        << u"A\r\nB"_s << 0 << 2 << 0 << 3 << u"A\r\n"_s;
    QTest::newRow("caret between surrogate halves moves back")
        << u"x\U0001F600y"_s << 2 << 0 << 1 << 0 << QString();
    QTest::newRow("selection ending inside a surrogate pair takes the pair")
        << u"x\U0001F600y"_s << 0 << 2 << 0 << 3 << u"x\U0001F600"_s;
    QTest::newRow("lone CR and lone LF are single positions")
        << u"a\rb\nc"_s << 2 << 2 << 2 << 2 << u"b\n"_s;
    // Of the two CRs, the first is a lone mark and the second belongs to the LF. Position 3 is
    // between that second CR and the LF, so the caret goes to 2 and not to 1.
    QTest::newRow("CR of CR CR LF that starts the break")
        << u"a\r\r\nb"_s << 3 << 0 << 2 << 0 << QString();
    // The end would be 1 + 99 = 100 and is cut to the text size of 3, which leaves a length of 2.
    QTest::newRow("length past the end is cut at the end")
        << u"abc"_s << 1 << 99 << 1 << 2 << u"bc"_s;
    QTest::newRow("start past the end goes to the end")
        << u"a\r\nb"_s << 99 << 5 << 4 << 0 << QString();
    // The length is counted from the corrected start: -5 becomes 0, and length 1 then selects the
    // "a".
    QTest::newRow("negative start goes to the start")
        << u"abc"_s << -5 << 1 << 0 << 1 << u"a"_s;
    QTest::newRow("negative length selects nothing")
        << u"abc"_s << 1 << -3 << 1 << 0 << QString();
    // clang-format on
}

void TestEditBox::positionsSnapOutOfPairs()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, expectedStart);
    QFETCH(int, expectedLength);
    QFETCH(QString, expectedSelText);
    auto box = shownBox();
    box->setText(text);
    select(*box, start, length);
    QCOMPARE(box->SelStart(), expectedStart);
    QCOMPARE(box->SelLength(), expectedLength);
    QCOMPARE(visible(box->SelText()), visible(expectedSelText));
}

// Tries every start and length against the rule written out separately in snappedBack and
// snappedForward, where the named rows of the table above cover single cases.
void TestEditBox::everyRangeSnapsOutOfPairs()
{
    // Pairs stand here directly beside lone breaks, other pairs and a lone surrogate, which is
    // where a wrong pairing would shift all later positions.
    const QString text = u"A\r\nB\nC\r\r\n\U0001F600D\r\u2028\r\n\r\n日"_s + QChar(0xD800)
                         + u"\r\n\uFFFC"_s;
    auto box = shownBox();
    box->setText(text);
    const int size = int(text.size());
    for (int start = -1; start <= size + 1; ++start) {
        // The lengths run until the end lies one past the text, so cutting at the end is tested
        // for each start. A start of -1 counts as 0, and a start of size + 1 leaves length 0
        // alone.
        for (int length = 0; length <= size + 1 - qMax(start, 0); ++length) {
            select(*box, start, length);
            const int from = snappedBack(text, start);
            // The end is measured from the snapped start and not from the requested one, in the
            // same order in which the box is given the two values.
            const int to = snappedForward(text, from + length);
            const QString where = u"start %1, length %2"_s.arg(start).arg(length);
            QVERIFY2(box->SelStart() == from, qPrintable(where));
            QVERIFY2(box->SelLength() == to - from, qPrintable(where));
            QVERIFY2(box->SelText() == text.mid(from, to - from), qPrintable(where));
        }
    }
}

void TestEditBox::setSelTextReplacesTheSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expectedText");
    // The caret belongs behind the inserted text, at start plus its size: inserting "\r\n" at 1
    // gives 3, and deleting from 0 gives 0.
    QTest::addColumn<int>("expectedCaret");
    // clang-format off
    QTest::newRow("insert at the caret")         << u"ab"_s     << 1 << 0 << u"X"_s     << u"aXb"_s     << 2;
    QTest::newRow("replace the selection")       << u"abc"_s    << 1 << 1 << u"XY"_s    << u"aXYc"_s    << 3;
    QTest::newRow("replace a line break")        << u"a\r\nb"_s << 1 << 2 << u"-"_s     << u"a-b"_s     << 2;
    QTest::newRow("insert a line break")         << u"ab"_s     << 1 << 0 << u"\r\n"_s  << u"a\r\nb"_s  << 3;
    QTest::newRow("insert lone LF and CR")       << u"ab"_s     << 1 << 0 << u"\n\r"_s  << u"a\n\rb"_s  << 3;
    // The lone LF takes one position and the CR LF that replaces it two, so the text grows by one
    // and the caret lands at 1 + 2 = 3.
    QTest::newRow("replace a mark")              << u"a\nb"_s   << 1 << 1 << u"\r\n"_s  << u"a\r\nb"_s  << 3;
    QTest::newRow("empty text deletes")          << u"abc"_s    << 0 << 2 << QString()  << u"c"_s       << 0;
    QTest::newRow("replace everything")          << u"x\r\ny"_s << 0 << 4 << u"日本"_s  << u"日本"_s    << 2;
    // clang-format on
}

void TestEditBox::setSelTextReplacesTheSelection()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, inserted);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCaret);
    auto box = shownBox();
    box->setText(text);
    select(*box, start, length);
    // Created after setText and select, so the count covers the replacement alone. Removing the
    // selection and inserting the text must together raise one Change, and one Undo must bring
    // both back.
    QSignalSpy changes(box.get(), &EditBox::Change);
    box->setSelText(inserted);
    QCOMPARE(visible(box->Text()), visible(expectedText));
    QCOMPARE(box->SelStart(), expectedCaret);
    QCOMPARE(box->SelLength(), 0);
    QCOMPARE(changes.count(), 1);
    QVERIFY(box->CanUndo());
    box->Undo();
    QCOMPARE(visible(box->Text()), visible(text));
}

void TestEditBox::lonelyBreaksShowAsMarksInTheLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lone LF") << u"A\nB"_s;
    QTest::newRow("lone CR") << u"A\rB"_s;
    QTest::newRow("U+2028") << u"A\u2028B"_s;
    QTest::newRow("U+2029") << u"A\u2029B"_s;
    QTest::newRow("U+FFFC") << u"A\uFFFCB"_s;
}

void TestEditBox::lonelyBreaksShowAsMarksInTheLine()
{
    QFETCH(QString, text);
    auto box = shownBox();
    box->setText(text);
    // This is a copy, so moving it leaves the box's caret alone. Each row has three single-unit
    // characters, and document positions 1 and 2 therefore enclose the mark.
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(1);
    const QRect before = box->cursorRect(cursor);
    cursor.setPosition(2);
    const QRect after = box->cursorRect(cursor);
    QCOMPARE(after.top(), before.top());       // one line
    QVERIFY(after.left() > before.left() + 4); // the mark takes room
    // The measured area stays two pixels inside the caret positions, to keep the ink of the
    // letters on either side out of the count. With the positions at 10 and 24, it covers x from
    // 12 to 22. The check above guarantees a width of at least two pixels.
    QVERIFY(inkIn(*box,
                  QRect(before.left() + 2,
                        before.top(),
                        after.left() - before.left() - 3,
                        before.height()))
            > 0);
}

void TestEditBox::typedKeysGoInAtTheCaret()
{
    auto box = shownBox();
    QSignalSpy changes(box.get(), &EditBox::Change);
    QTest::keyClicks(box.get(), u"ab"_s);
    QTest::keyClick(box.get(), Qt::Key_Return);
    QTest::keyClick(box.get(), Qt::Key_Return, Qt::ShiftModifier); // a line break, not U+2028
    QTest::keyClicks(box.get(), u"c"_s);
    QCOMPARE(visible(box->Text()), visible(u"ab\r\n\r\nc"_s));
    // Two letters, two breaks of two units each and one letter make 7. Change came once for each
    // of the five keys, Enter included, although Enter adds two units.
    QCOMPARE(box->SelStart(), 7);
    QCOMPARE(changes.count(), 5);
}

void TestEditBox::typingNextToAMarkTypesPlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    QTest::newRow("after a lone LF") << u"a\n"_s << 2 << u"a\nxy"_s;
    QTest::newRow("before a lone LF at the start") << u"\na"_s << 0 << u"xy\na"_s;
    QTest::newRow("between two marks") << u"\r\r"_s << 1 << u"\rxy\r"_s;
    QTest::newRow("after U+FFFC") << u"\uFFFC"_s << 1 << u"\uFFFCxy"_s;
}

// A typed character that took over the neighbouring mark's format would read back as a mark.
void TestEditBox::typingNextToAMarkTypesPlainText()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    auto box = shownBox();
    box->setText(text);
    box->setSelStart(caret);
    QTest::keyClicks(box.get(), u"xy"_s);
    QCOMPARE(visible(box->Text()), visible(expected));
    QTest::keyClick(box.get(), Qt::Key_Return);
    QTest::keyClicks(box.get(), u"z"_s);
    // The caret stood right after "xy", at caret + 2, when Enter was pressed. For "\r\r" with the
    // caret at 1, "\rxy\r" becomes "\rxy\r\nz\r". The z checks that the new line does not take
    // over a mark's format either.
    expected.insert(caret + 2, u"\r\nz"_s);
    QCOMPARE(visible(box->Text()), visible(expected));
}

void TestEditBox::backspaceRemovesWholePairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    QTest::newRow("line break") << u"a\r\nb"_s << 3 << u"ab"_s;
    QTest::newRow("surrogate pair") << u"a\U0001F600b"_s << 3 << u"ab"_s;
    QTest::newRow("lone LF") << u"a\nb"_s << 2 << u"ab"_s;
}

void TestEditBox::backspaceRemovesWholePairs()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    auto box = shownBox();
    box->setText(text);
    box->setSelStart(caret);
    QTest::keyClick(box.get(), Qt::Key_Backspace);
    QCOMPARE(visible(box->Text()), visible(expected));
    // Each row deletes what follows the "a", so the caret ends at 1 whether one unit or two were
    // removed.
    QCOMPARE(box->SelStart(), 1);
}

// Text from other programs has each CR LF, lone CR and lone LF turned into one CR LF. In the mixed
// row, "\r\n\n\r\r" is a pair and three lone breaks and becomes four breaks. LF CR is not a pair
// and gives two. U+2028 is not treated as a break and stays.
void TestEditBox::pasteMakesEveryForeignBreakCrLf_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("pasted");
    // clang-format off
    QTest::newRow("LF")              << u"a\nb"_s           << u"a\r\nb"_s;
    QTest::newRow("CR")              << u"a\rb"_s           << u"a\r\nb"_s;
    QTest::newRow("CR LF")           << u"a\r\nb"_s         << u"a\r\nb"_s;
    QTest::newRow("mixed")           << u"a\r\n\n\r\rb\n"_s << u"a\r\n\r\n\r\n\r\nb\r\n"_s;
    QTest::newRow("LF CR")           << u"a\n\rb"_s         << u"a\r\n\r\nb"_s;
    QTest::newRow("Japanese, emoji") << u"日本\U0001F600"_s << u"日本\U0001F600"_s;
    QTest::newRow("U+2028 kept")     << u"a\u2028b"_s       << u"a\u2028b"_s;
    // clang-format on
}

void TestEditBox::pasteMakesEveryForeignBreakCrLf()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, pasted);
    auto box = shownBox();
    box->setText(u"<>"_s);
    box->setSelStart(1);
    QGuiApplication::clipboard()->setText(clipboard);
    QSignalSpy changes(box.get(), &EditBox::Change);
    typeShortcut(*box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(visible(box->Text()), visible(u"<"_s + pasted + u">"_s));
    // The caret is counted in converted units: "a\nb" has three on the clipboard but four in the
    // box, so it ends at 5.
    QCOMPARE(box->SelStart(), 1 + int(pasted.size()));
    QCOMPARE(changes.count(), 1);
    box->Undo();
    QCOMPARE(box->Text(), u"<>"_s);
}

// Text copied from an EditBox is pasted unchanged, unlike plain text from the clipboard, whose
// lone LF and CR would become CR LF. The second paste goes in behind the first, as that is where
// the caret was left.
void TestEditBox::copyAndPasteInsideTheProgramAreExact()
{
    const QString text = u"a\nb\rc\r\nd\u2028\uFFFC"_s;
    auto from = shownBox();
    auto to = shownBox(EditBox::Wrap::None);
    from->setText(text);
    from->SelectAll();
    from->Copy();
    to->Paste();
    QCOMPARE(visible(to->Text()), visible(text));
    to->Paste();
    QCOMPARE(visible(to->Text()), visible(text + text));
}

void TestEditBox::pasteIgnoresAListOfFiles()
{
    auto box = shownBox();
    box->setText(u"x"_s);
    auto *files = new QMimeData;
    // QMimeData offers a list of URLs as text too, so a paste that merely asked for text would
    // insert the address of the file.
    files->setUrls({QUrl::fromLocalFile(u"/tmp/a.txt"_s)});
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(files);
    QSignalSpy changes(box.get(), &EditBox::Change);
    box->Paste();
    QCOMPARE(box->Text(), u"x"_s);
    QCOMPARE(changes.count(), 0);
}

void TestEditBox::clipboardGetsRealLineBreaks()
{
    const QString text = u"A\r\nB\nC\rD\u2028E\r\n"_s;
    auto box = shownBox();
    box->setText(u"<"_s + text + u">"_s);
    select(*box, 1, int(text.size()));
    box->Copy();
    // A QTextCursor gives U+2029 for the end of a block. The clipboard must hold CR LF there, and
    // the original characters in place of the marks shown for lone breaks.
    QCOMPARE(visible(QGuiApplication::clipboard()->text()), visible(text));
}

void TestEditBox::cutMovesTheSelectionToTheClipboard()
{
    auto box = shownBox();
    box->setText(u"ab\r\ncd"_s);
    // From 1, three units are "b\r\n". Cutting them joins the two lines into "acd".
    select(*box, 1, 3);
    QSignalSpy changes(box.get(), &EditBox::Change);
    box->Cut();
    QCOMPARE(visible(QGuiApplication::clipboard()->text()), visible(u"b\r\n"_s));
    QCOMPARE(box->Text(), u"acd"_s);
    QCOMPARE(changes.count(), 1);
    box->Undo();
    QCOMPARE(visible(box->Text()), visible(u"ab\r\ncd"_s));
}

// Undo has one level and swaps the text before and after the last edit: a first call takes the
// edit back, a second restores it, a third takes it back again. That is why CanUndo stays true
// after an Undo. The letters typed in a row count as one edit.
void TestEditBox::undoTogglesTheLastEdit()
{
    auto box = shownBox();
    QVERIFY(!box->CanUndo());
    QTest::keyClicks(box.get(), u"hello world"_s);
    QVERIFY(box->CanUndo());
    box->Undo();
    QCOMPARE(box->Text(), QString());
    QVERIFY(box->CanUndo());
    box->Undo();
    QCOMPARE(box->Text(), u"hello world"_s);
    QCOMPARE(box->SelStart(), 11);
    box->Undo();
    QCOMPARE(box->Text(), QString());
}

void TestEditBox::ctrlZTogglesLikeUndo()
{
    auto box = shownBox();
    QTest::keyClicks(box.get(), u"ab"_s);
    typeShortcut(*box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->Text(), QString());
    typeShortcut(*box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->Text(), u"ab"_s);
    // The key and the method share one state: after two presses the text is back, so this call
    // removes it again.
    box->Undo();
    QCOMPARE(box->Text(), QString());
}

// Ctrl+Shift+Z does not toggle. It restores an edit that was undone and does nothing when there is
// none, as before the Undo and on the second press at the end.
void TestEditBox::redoKeyOnlyRedoesWhatWasUndone()
{
    auto box = shownBox();
    QTest::keyClicks(box.get(), u"ab"_s);
    typeShortcut(*box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(box->Text(), u"ab"_s);
    box->Undo();
    QCOMPARE(box->Text(), QString());
    typeShortcut(*box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(box->Text(), u"ab"_s);
    typeShortcut(*box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(box->Text(), u"ab"_s);
}

void TestEditBox::deeperHistoryStaysOutOfReach()
{
    auto box = shownBox();
    QTest::keyClicks(box.get(), u"ab"_s);
    // Moving the caret makes the next letter an edit of its own. The document now has two steps
    // behind it, and the loop shows that repeated undoing swaps "ab" and "Xab" without getting
    // back to the empty text.
    box->setSelStart(0);
    QTest::keyClicks(box.get(), u"X"_s);
    for (int i = 0; i < 3; ++i) {
        box->Undo();
        QCOMPARE(box->Text(), u"ab"_s);
        typeShortcut(*box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->Text(), u"Xab"_s);
    }
}

void TestEditBox::setTextClearsTheUndo()
{
    auto box = shownBox();
    QTest::keyClicks(box.get(), u"ab"_s);
    box->setText(u"x"_s);
    QVERIFY(!box->CanUndo());
    // With the undo state cleared by setText, both ways to undo must leave the text alone and stay
    // silent as well.
    QSignalSpy changes(box.get(), &EditBox::Change);
    box->Undo();
    typeShortcut(*box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->Text(), u"x"_s);
    QCOMPARE(changes.count(), 0);
}

void TestEditBox::programEditsAreUndoneOnTheirOwn_data()
{
    QTest::addColumn<BoxAction>("edit");
    QTest::newRow("SelText") << BoxAction([](EditBox &box) { box.setSelText(u"P"_s); });
    QTest::newRow("paste") << BoxAction([](EditBox &box) {
        QGuiApplication::clipboard()->setText(u"P"_s);
        box.Paste();
    });
}

// Typing merges into the edit before it when that edit ends where the typing starts.
void TestEditBox::programEditsAreUndoneOnTheirOwn()
{
    QFETCH(BoxAction, edit);
    auto box = shownBox();
    QTest::keyClicks(box.get(), u"ab"_s);
    edit(*box);
    QCOMPARE(box->Text(), u"abP"_s);
    // If the edit had merged with the letters typed before it, this would go back to the empty
    // text and not to "ab".
    box->Undo();
    QCOMPARE(box->Text(), u"ab"_s);
    box->Undo();
    QCOMPARE(box->Text(), u"abP"_s);
    // The caret is right behind the P, where merging is possible. The undo that follows must take
    // away "cd" and leave the P.
    QTest::keyClicks(box.get(), u"cd"_s);
    box->Undo();
    QCOMPARE(box->Text(), u"abP"_s);
}

void TestEditBox::contextMenuUndoGoesThroughTheToggle()
{
    auto box = shownBox();
    QTest::keyClicks(box.get(), u"ab"_s);
    QMenu *menu = openContextMenu(*box);
    QVERIFY(menu);
    QAction *undo = actionNamed(menu, u"edit-undo"_s);
    QVERIFY(undo);
    QVERIFY(undo->isEnabled());
    // The menu shows undo and redo as two separate actions, so just one of them is enabled here,
    // although both lead to the same single-level state.
    QVERIFY(!actionNamed(menu, u"edit-redo"_s)->isEnabled());
    undo->trigger();
    menu->close();
    QCOMPARE(box->Text(), QString());

    menu = openContextMenu(*box);
    QVERIFY(menu);
    // CanUndo would still be true at this point, because another Undo brings the edit back. In the
    // menu that step belongs to redo.
    QVERIFY(!actionNamed(menu, u"edit-undo"_s)->isEnabled());
    QAction *redo = actionNamed(menu, u"edit-redo"_s);
    QVERIFY(redo->isEnabled());
    redo->trigger();
    menu->close();
    QCOMPARE(box->Text(), u"ab"_s);
    box->Undo();
    QCOMPARE(box->Text(), QString());
}

void TestEditBox::changeIsRaisedOncePerChange_data()
{
    QTest::addColumn<BoxAction>("action");
    QTest::addColumn<int>("changes");
    // The values are captured by copy because the table runs the action after this function has
    // returned.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return BoxAction([k, modifiers](EditBox &box) { QTest::keyClick(&box, k, modifiers); });
    };
    // clang-format off
    QTest::newRow("typed key")      << key(Qt::Key_X) << 1;
    QTest::newRow("Enter")          << key(Qt::Key_Return) << 1;
    // One Change comes from setText and one from Enter. Position 3 is the end of "a\r\n", on the
    // empty second line.
    QTest::newRow("Enter on an empty line") << BoxAction([](EditBox &b) {
        b.setText(u"a\r\n"_s); b.setSelStart(3); QTest::keyClick(&b, Qt::Key_Return); }) << 2;
    QTest::newRow("Backspace")      << key(Qt::Key_Backspace) << 1;
    QTest::newRow("Tab")            << key(Qt::Key_Tab) << 1;
    QTest::newRow("Ctrl+V")         << key(Qt::Key_V, Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+X")         << key(Qt::Key_X, Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+C")         << key(Qt::Key_C, Qt::ControlModifier) << 0;
    QTest::newRow("arrow key")      << key(Qt::Key_Left) << 0;
    QTest::newRow("Paste")          << BoxAction([](EditBox &b) { b.Paste(); }) << 1;
    QTest::newRow("Cut")            << BoxAction([](EditBox &b) { b.Cut(); }) << 1;
    QTest::newRow("Copy")           << BoxAction([](EditBox &b) { b.Copy(); }) << 0;
    QTest::newRow("Clear")          << BoxAction([](EditBox &b) { b.Clear(); }) << 1;
    QTest::newRow("SelectAll")      << BoxAction([](EditBox &b) { b.SelectAll(); }) << 0;
    QTest::newRow("Text")           << BoxAction([](EditBox &b) { b.setText(u"new"_s); }) << 1;
    // Change reports the assignment, not a difference, so setting the same text again counts as
    // well.
    QTest::newRow("same Text")      << BoxAction([](EditBox &b) { b.setText(b.Text()); }) << 1;
    QTest::newRow("empty Text on empty box") << BoxAction([](EditBox &b) {
        b.setText(QString()); b.setText(QString()); }) << 2;
    QTest::newRow("SelText")        << BoxAction([](EditBox &b) { b.setSelText(u"s"_s); }) << 1;
    QTest::newRow("empty SelText over a selection")
                                    << BoxAction([](EditBox &b) { b.setSelText(QString()); }) << 1;
    // With no selection and nothing to insert, the text is untouched and there is no Change. The
    // row above has a selection to delete and gets one.
    QTest::newRow("empty SelText with nothing selected") << BoxAction([](EditBox &b) {
        b.setSelLength(0); b.setSelText(QString()); }) << 0;
    // One for the insertion and one for each of the two Undo calls makes 3.
    QTest::newRow("Undo and redo")  << BoxAction([](EditBox &b) {
        b.setSelText(u"s"_s); b.Undo(); b.Undo(); }) << 3;
    QTest::newRow("font and colours") << BoxAction([](EditBox &b) {
        b.setFontName(u"IPAGothic"_s); b.setFontSize(14.5); b.setFontBold(true);
        b.setFontItalic(true); b.setFontUnderline(true); b.setFontStrikethru(true);
        b.setForeColor(0x0000FF); b.setBackColor(0xEEEEEE); }) << 0;
    QTest::newRow("selection moves") << BoxAction([](EditBox &b) {
        b.setSelStart(0); b.setSelLength(3); b.setSelStart(5); }) << 0;
    // clang-format on
}

void TestEditBox::changeIsRaisedOncePerChange()
{
    QFETCH(BoxAction, action);
    QFETCH(int, changes);
    auto box = shownBox();
    box->setText(u"abc\r\ndef"_s);
    // The end at 4 lies between CR and LF and moves to 5, so every action starts with "bc\r\n"
    // selected. Typing, Tab, Enter and pasting therefore remove and insert at once, and still
    // count as one change.
    select(*box, 1, 3);
    QGuiApplication::clipboard()->setText(u"pq"_s);
    QSignalSpy spy(box.get(), &EditBox::Change);
    action(*box);
    QCOMPARE(spy.count(), changes);
}

void TestEditBox::preeditIsNotText()
{
    auto box = shownBox();
    box->setText(u"ab"_s);
    box->setSelStart(1);
    QSignalSpy changes(box.get(), &EditBox::Change);
    // Two updates of the same composition follow each other. Neither may show in the text, caret,
    // undo state or Change count, though the box displays them.
    sendInputMethod(*box, u"にほん"_s);
    sendInputMethod(*box, u"日本"_s);
    QCOMPARE(box->Text(), u"ab"_s);
    QCOMPARE(box->SelStart(), 1);
    QVERIFY(!box->CanUndo());
    QCOMPARE(changes.count(), 0);

    // The commit enters two characters at 1 as ordinary text, which puts the caret at 3 and raises
    // one Change.
    sendInputMethod(*box, QString(), u"日本"_s);
    QCOMPARE(box->Text(), u"a日本b"_s);
    QCOMPARE(box->SelStart(), 3);
    QCOMPARE(changes.count(), 1);

    select(*box, 0, 3);
    sendInputMethod(*box, u"か"_s); // a composition over a selection removes it at once
    QCOMPARE(box->Text(), u"b"_s);
    QCOMPARE(changes.count(), 2);
}

// The expected key code is 9 for every form of Tab and the capital letter with or without Shift;
// Enter keeps Qt's own value. The modifiers come separately as a mask. Tab types a TAB whatever
// modifiers are held here, and Shift+Enter types the same CR LF as Enter.
void TestEditBox::keyDownComesBeforeTheKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("keyText"); // as a keyboard sends it
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("typed");
    // The table compares the type of each value with that of its column. The plain enumerators are
    // not of the flags type, so they are converted here first.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const int shiftMask = EditBox::ShiftMask;
    // clang-format off
    QTest::newRow("Tab")         << int(Qt::Key_Tab) << none << u"\t"_s
                                 << 9 << 0 << u"\t"_s;
    QTest::newRow("Shift+Tab as QTest sends it")
                                 << int(Qt::Key_Tab) << shift << u"\t"_s
                                 << 9 << shiftMask << u"\t"_s;
    // For Shift+Tab a keyboard sends Key_Backtab and no text, so the box has to supply both the
    // code 9 and the TAB itself.
    QTest::newRow("Shift+Tab as a keyboard sends it")
                                 << int(Qt::Key_Backtab) << shift << QString()
                                 << 9 << shiftMask << u"\t"_s;
    QTest::newRow("Ctrl+Tab")    << int(Qt::Key_Tab) << ctrl << u"\t"_s
                                 << 9 << int(EditBox::CtrlMask) << u"\t"_s;
    QTest::newRow("letter")      << int(Qt::Key_A) << none << u"a"_s
                                 << int('A') << 0 << u"a"_s;
    QTest::newRow("Shift+letter") << int(Qt::Key_A) << shift << u"A"_s
                                 << int('A') << shiftMask << u"A"_s;
    QTest::newRow("digit")       << int(Qt::Key_7) << none << u"7"_s
                                 << int('7') << 0 << u"7"_s;
    QTest::newRow("Enter")       << int(Qt::Key_Return) << none << u"\r"_s
                                 << int(Qt::Key_Return) << 0 << u"\r\n"_s;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << shift << u"\r"_s
                                 << int(Qt::Key_Return) << shiftMask << u"\r\n"_s;
    // clang-format on
}

void TestEditBox::keyDownComesBeforeTheKey()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, keyText);
    QFETCH(int, keyCode);
    QFETCH(int, shift);
    QFETCH(QString, typed);
    auto box = shownBox();
    box->setText(u"<>"_s);
    box->setSelStart(1);
    QList<std::pair<int, int>> keyDowns;
    QStringList textAtKeyDown;
    connect(box.get(), &EditBox::KeyDown, box.get(), [&](int code, int state) {
        if (isModifierKey(code))
            return;
        keyDowns.append({code, state});
        // Taken inside the handler, this shows that KeyDown comes before the key changes the text:
        // it must still be "<>".
        textAtKeyDown.append(box->Text());
    });
    // Used in place of keyClick because it takes the key's text from the row, which matters for
    // Backtab without any.
    QTest::sendKeyEvent(QTest::Click, box.get(), Qt::Key(key), keyText, modifiers);
    QCOMPARE(keyDowns, (QList<std::pair<int, int>>{{keyCode, shift}}));
    QCOMPARE(textAtKeyDown, QStringList{u"<>"_s});
    QCOMPARE(visible(box->Text()), visible(u"<"_s + typed + u">"_s));
}

void TestEditBox::tabIndentFromKeyDownActsAtTheNewCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // clang-format off
    QTest::newRow("three whole lines")
        << u"a\r\nb\r\nc"_s << 0 << 7 << none << u"\ta\r\n\tb\r\n\tc"_s << 1;
    // The selection is "bc\r\n". The handler turns it into "bc\r\n\t" and goes back to 1, where
    // the key adds its TAB, giving "a\tbc\r\n\tdef" with the caret at 2.
    QTest::newRow("middle of a line to the middle of the next")
        << u"abc\r\ndef"_s << 1 << 4 << none << u"a\tbc\r\n\tdef"_s << 2;
    QTest::newRow("selection ending after a break indents the next line")
        << u"a\r\nb"_s << 0 << 3 << none << u"\ta\r\n\tb"_s << 1;
    QTest::newRow("Shift+Tab indents the same way")
        << u"a\r\nb\r\nc"_s << 0 << 7 << shift << u"\ta\r\n\tb\r\n\tc"_s << 1;
    QTest::newRow("caret only types one TAB")
        << u"ab"_s << 1 << 0 << none << u"a\tb"_s << 2;
    // clang-format on
}

void TestEditBox::tabIndentFromKeyDownActsAtTheNewCaret()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    auto box = shownBox();
    // Connected before the key is sent, so the handler changes text and caret while the box is
    // still about to act on the Tab. The box must use the caret the handler left, not the one from
    // when the key arrived.
    indentOnTab(*box);
    box->setText(text);
    select(*box, start, length);
    QTest::keyClick(box.get(), Qt::Key_Tab, modifiers);
    QCOMPARE(visible(box->Text()), visible(expected));
    QCOMPARE(box->SelStart(), caret);
    QCOMPARE(box->SelLength(), 0);
    box->Undo(); // the indent and its TAB are one step
    QCOMPARE(visible(box->Text()), visible(text));
    box->Undo();
    QCOMPARE(visible(box->Text()), visible(expected));
    // Without a selection the Tab was plain typing, and a letter typed after it may merge into
    // that step, so the check applies to real indents.
    if (length > 0) {
        QTest::keyClicks(box.get(), u"x"_s); // typing after the indent is a step of its own
        box->Undo();
        QCOMPARE(visible(box->Text()), visible(expected));
    }
}

void TestEditBox::windowShortcutsDoNotTakeTheBoxKeys()
{
    QWidget window;
    // The window is the parent and deletes the box. It stands before the box in the stack of
    // ownership, so no smart pointer is used here.
    auto *box = new EditBox(EditBox::Wrap::AtRightEdge, &window);
    (new QVBoxLayout(&window))->addWidget(box);
    QStringList triggered;
    const auto shortcut = [&](const QKeySequence &keys) {
        auto *action = new QAction(&window);
        action->setShortcut(keys);
        // The key sequence is captured by copy, because the parameter refers to an object that may
        // be gone when the action fires.
        connect(action, &QAction::triggered, &window, [&triggered, keys] {
            triggered << keys.toString();
        });
        window.addAction(action);
    };
    // Qt offers a key to the focused widget before it looks for a matching shortcut. The box has
    // to claim these keys, or the window's actions would take them and neither KeyDown nor the
    // typing would happen.
    const QList<QKeySequence> boxKeys = {
        QKeySequence(Qt::Key_Tab),
        QKeySequence(Qt::SHIFT | Qt::Key_Tab),
        QKeySequence(Qt::SHIFT | Qt::Key_Backtab),
        QKeySequence(Qt::CTRL | Qt::Key_Tab),
        QKeySequence(Qt::CTRL | Qt::Key_Z),
        QKeySequence(Qt::SHIFT | Qt::Key_Return),
    };
    for (const QKeySequence &keys : boxKeys)
        shortcut(keys);
    shortcut(QKeySequence(Qt::Key_F5));
    window.show();
    window.activateWindow();
    // Shortcuts of a window match while it is active, so without this wait the test could pass
    // with no shortcut able to fire.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QList<int> keyDowns;
    connect(box, &EditBox::KeyDown, box, [&keyDowns](int code, int) {
        if (!isModifierKey(code))
            keyDowns << code;
    });

    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClick(box, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(visible(box->Text()), visible(u"\t\t\t\t"_s));
    // The TABs were typed in a row and form one edit, so a single Ctrl+Z removes all four.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->Text(), QString());
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(visible(box->Text()), visible(u"\r\n"_s));
    QCOMPARE(triggered, QStringList());
    QCOMPARE(keyDowns, (QList<int>{9, 9, 9, 9, 'Z', Qt::Key_Return}));

    QTest::keyClick(box, Qt::Key_F5); // a key the box does not need stays the window's
    QCOMPARE(triggered, QStringList{u"F5"_s});
}

void TestEditBox::dropsFromOutsideAreReportedNotInserted_data()
{
    QTest::addColumn<MimeMaker>("data");
    QTest::addColumn<QStringList>("paths");
    // Makes a function and not the data itself, so each call gives a fresh object that the caller
    // owns. Text is added only when there is some, which keeps the file rows free of it.
    const auto files = [](const QList<QUrl> &urls, const QString &text = {}) {
        return MimeMaker([urls, text] {
            auto *data = new QMimeData;
            data->setUrls(urls);
            if (!text.isEmpty())
                data->setText(text);
            return data;
        });
    };
    // clang-format off
    QTest::newRow("one file")
        << files({QUrl::fromLocalFile(u"/tmp/日本語.txt"_s)}) << QStringList{u"/tmp/日本語.txt"_s};
    QTest::newRow("two files")
        << files({QUrl::fromLocalFile(u"/tmp/a b.txt"_s), QUrl::fromLocalFile(u"/tmp/c.txt"_s)})
        << QStringList{u"/tmp/a b.txt"_s, u"/tmp/c.txt"_s};
    // The drop is still reported, with an empty list, because the address does not name a local
    // file.
    QTest::newRow("a web address is no file")
        << files({QUrl(u"https://example.com/x.txt"_s)}) << QStringList();
    QTest::newRow("text from another program")
        << files({}, u"dragged text"_s) << QStringList();
    // The other box is destroyed before the drop happens, so the data has to stand on its own.
    QTest::newRow("text dragged from another edit box") << MimeMaker([] {
        DraggingBox other;
        other.setText(u"other box"_s);
        other.SelectAll();
        return other.dragData();
    }) << QStringList();
    // clang-format on
}

void TestEditBox::dropsFromOutsideAreReportedNotInserted()
{
    QFETCH(MimeMaker, data);
    QFETCH(QStringList, paths);
    auto box = shownBox();
    box->setText(u"kept"_s);
    QSignalSpy dropped(box.get(), &EditBox::FileDropped);
    QSignalSpy changes(box.get(), &EditBox::Change);
    std::unique_ptr<QMimeData> mime(data());
    const DropResult result = dropOn(*box,
                                     mime.get(),
                                     endOfText(*box),
                                     Qt::CopyAction | Qt::MoveAction);
    QVERIFY(result.enterAccepted);
    QVERIFY(result.dropAccepted);
    QCOMPARE(result.action, Qt::CopyAction); // the source must not delete what it dragged
    QCOMPARE(dropped.count(), 1);
    // The list is the first argument of the first signal. A drop without any local file also
    // raises the signal once, with nothing in the list.
    QCOMPARE(dropped.first().first().toStringList(), paths);
    QCOMPARE(box->Text(), u"kept"_s);
    QCOMPARE(changes.count(), 0);
}

void TestEditBox::textDraggedInsideTheBoxIsInserted()
{
    // Built by hand because shownBox makes a plain EditBox, which has no dragData.
    DraggingBox box;
    box.resize(400, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setText(u"a\nb and "_s);
    // The first three units are "a\nb", including a lone LF that has to arrive as it is and not as
    // CR LF.
    select(box, 0, 3);
    std::unique_ptr<QMimeData> mime(box.dragData());
    QSignalSpy dropped(&box, &EditBox::FileDropped);
    QSignalSpy changes(&box, &EditBox::Change);
    // The data comes from this very box, so it is inserted, whereas the same kind of data from
    // another box is reported through FileDropped. A copy leaves the original in place, and the
    // text then stands at both ends.
    const DropResult result = dropOn(box, mime.get(), endOfText(box), Qt::CopyAction);
    QVERIFY(result.dropAccepted);
    QCOMPARE(visible(box.Text()), visible(u"a\nb and a\nb"_s));
    QCOMPARE(dropped.count(), 0);
    QCOMPARE(changes.count(), 1);
    box.Undo();
    QCOMPARE(visible(box.Text()), visible(u"a\nb and "_s));
}

void TestEditBox::fontReportsWhatWasSet()
{
    auto box = shownBox();
    // The name comes back exactly as it was set, even where the system has no such face and draws
    // with another.
    for (const QString &name : {u"ＭＳ ゴシック"_s, u"No Such Face, Really"_s, u"IPAGothic"_s}) {
        box->setFontName(name);
        QCOMPARE(box->FontName(), name);
    }
    box->setFontSize(10.5);
    QCOMPARE(box->FontSize(), 10.5);
    // Sizes of zero and below are ignored, and the earlier 10.5 stays.
    box->setFontSize(0);
    box->setFontSize(-3);
    QCOMPARE(box->FontSize(), 10.5);
    QVERIFY(!box->FontBold() && !box->FontItalic() && !box->FontUnderline()
            && !box->FontStrikethru());
    box->setFontBold(true);
    box->setFontItalic(true);
    box->setFontUnderline(true);
    box->setFontStrikethru(true);
    QVERIFY(box->FontBold() && box->FontItalic() && box->FontUnderline() && box->FontStrikethru());
    // The document's default font is what the text is drawn with, so this checks that the settings
    // reach the display and not just the properties.
    const QFont shown = box->document()->defaultFont();
    QVERIFY(shown.bold() && shown.italic() && shown.underline() && shown.strikeOut());
    QCOMPARE(shown.pointSizeF(), 10.5);
    box->setFontItalic(false);
    QVERIFY(box->FontBold() && !box->FontItalic());
    QCOMPARE(box->FontName(), u"IPAGothic"_s);
}

// A TAB reaches as far as eight spaces, whatever the font.
void TestEditBox::tabStopsFollowTheFont()
{
    // Without wrapping, both strings stay on one line even at the large size, so their horizontal
    // positions can be compared.
    auto box = shownBox(EditBox::Wrap::None);
    const auto xAfter = [&box](const QString &text, int position) {
        box->setText(text);
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(position);
        return box->cursorRect(cursor).left();
    };
    // Two sizes are needed, as a fixed tab width could match eight spaces in one of them by
    // chance. One pixel of difference is allowed for rounding.
    for (double size : {9.0, 24.0}) {
        box->setFontSize(size);
        const int tab = xAfter(u"\tx"_s, 1);
        const int spaces = xAfter(u"        x"_s, 8);
        QVERIFY2(qAbs(tab - spaces) <= 1,
                 qPrintable(u"%1 pt: %2 vs %3"_s.arg(size).arg(tab).arg(spaces)));
    }
}

void TestEditBox::coloursRoundTripIncludingSystemValues()
{
    auto box = shownBox();
    QCOMPARE(box->ForeColor(), EditBox::SystemWindowText);
    QCOMPARE(box->BackColor(), EditBox::SystemWindow);
    // The lowest byte is red and the third is blue: 0x00332211 becomes red 0x11, green 0x22, blue
    // 0x33.
    box->setForeColor(0x00332211);
    box->setBackColor(0x00CCBBAA);
    QCOMPARE(box->ForeColor(), 0x00332211u);
    QCOMPARE(box->BackColor(), 0x00CCBBAAu);
    QCOMPARE(box->palette().color(QPalette::Text), QColor(0x11, 0x22, 0x33));
    QCOMPARE(box->palette().color(QPalette::Base), QColor(0xAA, 0xBB, 0xCC));
    box->setForeColor(EditBox::SystemWindowText);
    box->setBackColor(EditBox::SystemWindow);
    QCOMPARE(box->ForeColor(), EditBox::SystemWindowText);
    QCOMPARE(box->BackColor(), EditBox::SystemWindow);
    // The system values have to come back unchanged from the properties, while the palette shows
    // the colour the theme gives to this widget.
    const QPalette theme = QApplication::palette(box.get());
    QCOMPARE(box->palette().color(QPalette::Text), theme.color(QPalette::Text));
    QCOMPARE(box->palette().color(QPalette::Base), theme.color(QPalette::Base));
    // A system value names a colour of the theme and not a role, so the window colour can be used
    // for text, which then gets the theme's Base.
    box->setForeColor(EditBox::SystemWindow); // text in the window colour
    QCOMPARE(box->ForeColor(), EditBox::SystemWindow);
    QCOMPARE(box->palette().color(QPalette::Text), theme.color(QPalette::Base));
}

void TestEditBox::systemColoursFollowThePalette()
{
    const QPalette original = QApplication::palette();
    // The palette belongs to the whole application. The guard restores it even when a failed check
    // leaves the test early, so later tests do not see these colours.
    const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
    auto box = shownBox();
    box->setForeColor(0x000000FF);
    auto other = shownBox();
    other->setForeColor(EditBox::SystemWindow);
    QPalette changed = original;
    changed.setColor(QPalette::Base, QColor(1, 2, 3));
    changed.setColor(QPalette::Text, QColor(4, 5, 6));
    QApplication::setPalette(changed);
    // The new palette may reach the widget a little later, so the check is repeated until it holds
    // or time runs out.
    QTRY_COMPARE(box->palette().color(QPalette::Base), QColor(1, 2, 3));
    // A colour that was set explicitly stays: 0x000000FF is pure red, and the new theme's text
    // colour must not replace it.
    QCOMPARE(box->palette().color(QPalette::Text), QColor(0xFF, 0, 0));
    QCOMPARE(box->ForeColor(), 0x000000FFu);
    QCOMPARE(box->BackColor(), EditBox::SystemWindow);
    // The text of this box was set to the window colour, so it follows the new Base of 1, 2, 3 and
    // not the new Text.
    QTRY_COMPARE(other->palette().color(QPalette::Text), QColor(1, 2, 3));
}

void TestEditBox::wrappingBoxBreaksLongWords()
{
    // A single word of 300 letters has no space to break at, so wrapping has to split the word
    // itself.
    const QString word(300, u'w');
    for (const auto wrap : {EditBox::Wrap::AtRightEdge, EditBox::Wrap::None}) {
        auto box = shownBox(wrap);
        box->setText(word);
        QTextCursor cursor = box->textCursor();
        const int firstLine = box->cursorRect(cursor).top();
        cursor.setPosition(300);
        // The caret after the last letter is lower than the first line exactly when the word was
        // split.
        const bool wrapped = box->cursorRect(cursor).top() > firstLine;
        QCOMPARE(wrapped, wrap == EditBox::Wrap::AtRightEdge);
        // The scroll bar may be updated only after a later layout pass, hence the repeated check.
        // With wrapping there is nothing to scroll to sideways.
        QTRY_COMPARE(box->horizontalScrollBar()->isVisible(), wrap == EditBox::Wrap::None);
    }
}

// Supplies main with a QApplication, which widgets need, and runs the slots. The moc output is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestEditBox)
#include "test_editbox.moc"
