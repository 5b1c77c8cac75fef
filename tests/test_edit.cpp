/*
 * Drives the editor's form through its menus, keys and dialogs, and checks the resulting text,
 * selection, clipboard, fonts and colours. A typical test starts an AppFixture, loads a text drawn
 * with | for the caret or [ ] for the selection, triggers an action and compares the box drawn the
 * same way. Answers to dialogs and messages are given to the scripted platform before the action
 * that asks for them, and its list of shown dialogs is read afterwards. The tests at the end use
 * the real QtPlatform instead: a callback registered beforehand works the FontDialog while
 * showFont waits for it to close.
 */
#include "support/appfixture.h"
#include "support/drawnstate.h"
#include "support/filebytes.h"
#include "ui/editbox.h"
#include "ui/fontdialog.h"
#include "ui/qtplatform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Opens a file holding text through the File menu, so the document is loaded and unchanged and
// there is no snapshot; then makes the drawn selection. The text is ASCII. A changed document
// before it is not saved.
void load(AppFixture &app, const QString &drawing)
{
    // Separates the marks from the text: "a[bc]d" gives the text "abcd" and a selection of two
    // characters starting at 1.
    const DrawnState state = readDrawn(drawing);
    // The answer must be in place before the menu action, which asks its question while it runs.
    // It is given only for a changed document, so that no unused answer waits for a later
    // question.
    if (app.form.ChgFlg())
        app.platform.answerMessage(MsgAnswer::No);
    const QString path = app.path(u"doc.txt"_s);
    // The file ends with a line break that the box is not expected to show: "ab" is written as
    // "ab\r\n" and must come back as "ab". The conversion to Latin-1 is why the drawn text has to
    // stay within ASCII.
    QVERIFY(writeBytes(path, state.text.toLatin1() + "\r\n"));
    app.openThroughMenu(path);
    // A failed check here returns from this helper alone. The test is then already marked as
    // failed, but its remaining steps still run.
    QCOMPARE(app.box().Text(), state.text);
    QVERIFY(!app.form.ChgFlg());
    // Done last, because opening the file replaces the text and with it the old selection.
    selectDrawn(app.box(), state);
}

// Sends the signal of an opening menu without showing it. The form brings the enabled state of the
// items up to date in response, so a test has to call this before it reads isEnabled().
void openEditMenu(AppFixture &app)
{
    emit app.form.menHenshu->aboutToShow();
}

// Undo as the user reaches it: through the Edit menu, which must offer it.
void undo(AppFixture &app)
{
    openEditMenu(app);
    // A disabled QAction ignores trigger(), so without this check a missing undo would look like
    // an undo that changed nothing.
    QVERIFY(app.form.menHenshuUndo->isEnabled());
    app.form.menHenshuUndo->trigger();
}

// Finds the menu item for the command name in a data row. Selfro selects from the start of the
// text to the caret, Selbac from the caret to the end. A name that is not in the table gives a
// null pointer, which the callers would dereference.
QAction *editItem(const Form1 &form, const QString &name)
{
    const QHash<QString, QAction *> items = {
        {u"Cut"_s, form.menHenshuCut},
        {u"Copy"_s, form.menHenshuCopy},
        {u"Paste"_s, form.menHenshuPaste},
        {u"Delete"_s, form.menHenshuDelete},
        {u"Selall"_s, form.menHenshuSelall},
        {u"Selfro"_s, form.menHenshuSelfro},
        {u"Selbac"_s, form.menHenshuSelbac},
    };
    return items.value(name);
}

// Everything the Format menu sets on an edit box.
struct Look
{
    // The order of the fields matters: of() and lookOf() fill them by position, so two exchanged
    // bools would still compile and make the comparison wrong.
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    // Both colours hold red in the lowest byte, then green, then blue: pure red is 0x000000FF.
    quint32 fore = 0;
    quint32 back = 0;

    static Look of(const EditBox &box)
    {
        return {box.FontName(),
                box.FontSize(),
                box.FontBold(),
                box.FontItalic(),
                box.FontUnderline(),
                box.FontStrikethru(),
                box.ForeColor(),
                box.BackColor()};
    }
    // Compares the size exactly as well. The sizes used here, such as 10.5 and 12, have exact
    // binary values, so no tolerance is needed.
    bool operator==(const Look &) const = default;
};

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print both looks in full instead of only saying that they differ. The
// specialization has to be in namespace QTest and before the first comparison of two looks, which
// is why the unnamed namespace is closed around it.
template<>
char *toString(const Look &look)
{
    // The string is allocated here and released by QTest. Colours are padded to eight hex digits,
    // so red is printed as 000000ff.
    return QTest::toString(
        u"%1 %2pt bold=%3 italic=%4 underline=%5 strike=%6 fore=%7 back=%8"_s.arg(look.name)
            .arg(look.size)
            .arg(look.bold)
            .arg(look.italic)
            .arg(look.underline)
            .arg(look.strikethru)
            .arg(look.fore, 8, 16, QChar(u'0'))
            .arg(look.back, 8, 16, QChar(u'0')));
}
} // namespace QTest

namespace {

// A choice in which every attribute differs from Look's defaults, so that one which is not passed
// on to the boxes shows up in the comparison.
ScriptedPlatform::FontChoice boldItalicRed()
{
    ScriptedPlatform::FontChoice choice;
    choice.name = u"IPAPGothic"_s;
    choice.size = 10.5;
    choice.bold = true;
    choice.italic = true;
    choice.underline = true;
    choice.strikethru = true;
    choice.color = 0x000000FF;
    return choice;
}

// The look the boxes must have after this choice. A font choice has a text colour but no
// background, so the caller passes the background it expects.
Look lookOf(const ScriptedPlatform::FontChoice &choice, quint32 back)
{
    return {choice.name,
            choice.size,
            choice.bold,
            choice.italic,
            choice.underline,
            choice.strikethru,
            choice.color,
            back};
}

// Finds a widget of the dialog by type and object name. The names are a contract with FontDialog:
// renaming a widget there stops the test at the assertion in a debug build. The reference is valid
// only while the dialog exists.
template<typename T>
T &control(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    Q_ASSERT(widget);
    return *widget;
}

// Takes the first button box found in the dialog, which must contain the requested standard
// button.
QPushButton &dialogButton(QWidget &dialog, QDialogButtonBox::StandardButton which)
{
    return *dialog.findChild<QDialogButtonBox *>()->button(which);
}

} // namespace

// Data columns carry their values through Qt's meta type system, and this registers the type for
// the clipboard rows. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestEdit : public QObject
{
    Q_OBJECT

private slots:
    // Undo and the Edit menu.
    void undoTwiceUndoesAndRedoesTyping();
    void undoTwiceAfterAWholeTextChangeSwapsTheTexts();
    void undoAfterNewBringsBackTheSnapshot();
    void undoOfASnapshotOfAnEmptyTextEmptiesTheDocument();
    void undoWithNothingToUndoLeavesTheDocument();
    void undoItemFollowsTheBoxAndTheSnapshot();
    // QtTest runs the slot ending in _data first and then the test once for each row. The two are
    // tied together by name alone, so they have to be renamed together.
    void cutCopyDeleteFollowTheFocusedSelection_data();
    void cutCopyDeleteFollowTheFocusedSelection();
    void pasteFollowsTheClipboardAlone_data();
    void pasteFollowsTheClipboardAlone();

    // Clipboard, selection and Tab indent.
    void clipboardCommandsWorkOnTheDocument_data();
    void clipboardCommandsWorkOnTheDocument();
    void partialSelectionsMeasureFromTheSelectionStart_data();
    void partialSelectionsMeasureFromTheSelectionStart();
    void partialSelectionsWithoutAFocusedBoxDoNothing();
    void tabIndentsEveryLineOfTheSelection_data();
    void tabIndentsEveryLineOfTheSelection();
    void tabIndentsAWrappedLongLineOnce();
    void tabWithoutAFocusedBoxReportsIt();

    // Word wrap.
    void wrapSwitchCarriesTheDocumentBothWays();
    void wrapSwitchTurnsASelectionIntoACaretAtItsStart();
    void undoAfterAWrapSwitchGivesBackTheMovedText();
    void wrapSwitchFitsTheShownBoxToTheWindow();
    void typingAfterAWrapSwitchGoesIntoTheShownBox();

    // Font and background colour.
    void fontChoiceGoesToBothBoxes();
    void cancelledDialogsLeaveBothBoxes();
    void secondFontDialogOpensOnTheFirstChoice();
    void fontDialogOpensOnCommonDialog1NotOnTheBoxes();
    void backgroundColourGoesToBothBoxesAndKeepsTheTextColour();
    void backgroundDialogOpensOnTheLastChosenColour_data();
    void backgroundDialogOpensOnTheLastChosenColour();
    void restartKeepsFontAndColoursAndStartsWrapping();

    // The font dialog of the running program.
    void fontDialogOpensOnTheSettingsAndWritesTheChoiceBack();
    void cancelledFontDialogLeavesTheSettings();
    void fontDialogBeforeAnyChoiceOpensOnTheProgramsFont();
    void fontDialogOffersTheUsualSizesAndTakesATypedOne_data();
    void fontDialogOffersTheUsualSizesAndTakesATypedOne();
};

void TestEdit::undoTwiceUndoesAndRedoesTyping()
{
    AppFixture app;
    app.start();
    QTest::keyClicks(&app.box(), u"word"_s);
    // The four typed letters are one undo step. The second undo brings them back instead of going
    // further into the past, so Undo works as a switch between two states.
    undo(app);
    QCOMPARE(app.box().Text(), QString());
    undo(app);
    QCOMPARE(app.box().Text(), u"word"_s);
    // Having undone and redone the typing, the document still counts as changed.
    QVERIFY(app.form.ChgFlg());
}

// Each undo exchanges the snapshot with the current text, caret included. The first gives "one two
// one" with the caret at 7 and keeps "1 two 1" with the caret at 4; the second gives that back,
// and the third returns to the first text.
void TestEdit::undoTwiceAfterAWholeTextChangeSwapsTheTexts()
{
    AppFixture app;
    app.start();
    load(app, u"one two| one"_s);
    // What Replace all does: the snapshot, then the new text set as a whole.
    app.form.takeSnapshot();
    app.box().setText(u"1 two 1"_s);
    // Puts the caret somewhere other than the 7 held in the snapshot, so that the drawings also
    // show whether the caret is exchanged.
    app.box().setSelStart(4);

    undo(app);
    QCOMPARE(visible(drawn(app.box())), u"one two| one"_s);
    undo(app);
    QCOMPARE(visible(drawn(app.box())), u"1 tw|o 1"_s);
    undo(app);
    QCOMPARE(visible(drawn(app.box())), u"one two| one"_s);
    QVERIFY(app.form.ChgFlg());
}

// The snapshot outlives the New command. Undo therefore gives back "kept", the text when the
// snapshot was taken, and not "changed", which was in the box when New emptied it.
void TestEdit::undoAfterNewBringsBackTheSnapshot()
{
    AppFixture app;
    app.start();
    load(app, u"kept|"_s);
    app.form.takeSnapshot();
    app.box().setText(u"changed"_s);
    app.platform.answerMessage(MsgAnswer::No); // do not save the changed document
    app.form.menFileSinki->trigger();
    QCOMPARE(app.box().Text(), QString());

    undo(app);
    QCOMPARE(visible(drawn(app.box())), u"kept|"_s);
    QVERIFY(app.form.ChgFlg());
}

// An empty snapshot is still a snapshot and must not be taken for having none, or undo would leave
// the dropped text where it is.
void TestEdit::undoOfASnapshotOfAnEmptyTextEmptiesTheDocument()
{
    AppFixture app;
    app.start();
    app.form.takeSnapshot(); // of the empty document
    // A dropped file replaces the text and keeps the snapshot.
    const QString path = app.path(u"dropped.txt"_s);
    QVERIFY(writeBytes(path, "dropped\r\n"));
    // Emits the box's signal directly, in place of a real drag and drop.
    emit app.box().FileDropped({path});
    // Delivers the queued call that opens the file. Without it the box would still be empty at the
    // next comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // a drop is opened after it
    QCOMPARE(app.box().Text(), u"dropped"_s);
    // The box has no undo of its own at this point, so the undo below can only come from the
    // snapshot.
    QVERIFY(!app.box().CanUndo());

    undo(app);
    QCOMPARE(app.box().Text(), QString());
    undo(app);
    QCOMPARE(app.box().Text(), u"dropped"_s);
}

void TestEdit::undoWithNothingToUndoLeavesTheDocument()
{
    AppFixture app;
    app.start();
    load(app, u"text|"_s);
    // The item is only disabled once the menu has opened; triggered before that, with no snapshot
    // and nothing for the box to undo, it must not empty the document.
    app.form.menHenshuUndo->trigger();
    QCOMPARE(visible(drawn(app.box())), u"text|"_s);
    QVERIFY(!app.form.ChgFlg());
    // An undo that had nothing to do must not store a snapshot either, since a held snapshot
    // enables the menu item.
    QVERIFY(!app.form.tmptxt);
}

void TestEdit::undoItemFollowsTheBoxAndTheSnapshot()
{
    AppFixture app;
    app.start();
    // Opens the menu anew for each question, because the enabled state is that of the last
    // opening.
    const auto undoEnabled = [&app] {
        openEditMenu(app);
        return app.form.menHenshuUndo->isEnabled();
    };
    QVERIFY2(!undoEnabled(), "just started");
    QTest::keyClicks(&app.box(), u"a"_s);
    QVERIFY2(undoEnabled(), "typed: the box can undo");
    // The typed letter has left the document changed, so load answers the question about saving
    // with No. Opening also ends the box's own undo, which leaves the item with nothing to offer.
    load(app, u"b|"_s);
    QVERIFY2(!undoEnabled(), "opened: no snapshot, nothing for the box to undo");
    app.form.takeSnapshot();
    QVERIFY2(undoEnabled(), "a snapshot is held");
    app.platform.answerSave(app.path(u"saved.txt"_s));
    app.form.menFileSave->trigger();
    QVERIFY2(undoEnabled(), "saving keeps the snapshot");
}

void TestEdit::cutCopyDeleteFollowTheFocusedSelection_data()
{
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("enabled");
    // clang-format off
    QTest::newRow("a selection enables them")      << u"a[bc]d"_s << true  << true;
    QTest::newRow("a caret alone disables them")   << u"ab|cd"_s  << true  << false;
    // Has the same selection as the first row: clearing the focus leaves it in place, so the focus
    // alone makes the difference.
    QTest::newRow("no focused control disables them") << u"a[bc]d"_s << false << false;
    // clang-format on
}

void TestEdit::cutCopyDeleteFollowTheFocusedSelection()
{
    QFETCH(QString, drawn);
    QFETCH(bool, focused);
    QFETCH(bool, enabled);
    AppFixture app;
    app.start();
    load(app, drawn);
    if (!focused)
        app.box().clearFocus();
    openEditMenu(app);
    QCOMPARE(app.form.menHenshuCut->isEnabled(), enabled);
    QCOMPARE(app.form.menHenshuCopy->isEnabled(), enabled);
    QCOMPARE(app.form.menHenshuDelete->isEnabled(), enabled);
}

void TestEdit::pasteFollowsTheClipboardAlone_data()
{
    // A set value is the platform's answer to whether the clipboard holds text. An empty optional
    // lets the real clipboard decide.
    QTest::addColumn<std::optional<bool>>("answer");
    QTest::addColumn<bool>("queryFails");
    QTest::addColumn<QString>("realClipboard");
    QTest::addColumn<bool>("enabled");
    const std::optional<bool> ask;
    // clang-format off
    QTest::newRow("text on the clipboard")         << std::optional(true)  << false << QString() << true;
    QTest::newRow("no text on the clipboard")      << std::optional(false) << false << QString() << false;
    // The clipboard does hold text here, yet Paste must be off: a failed query counts as having
    // nothing to paste.
    QTest::newRow("a clipboard that cannot be asked") << ask               << true  << u"x"_s    << false;
    QTest::newRow("the real clipboard with text")  << ask                  << false << u"x"_s    << true;
    QTest::newRow("the real clipboard emptied")    << ask                  << false << QString() << false;
    // clang-format on
}

void TestEdit::pasteFollowsTheClipboardAlone()
{
    QFETCH(std::optional<bool>, answer);
    QFETCH(bool, queryFails);
    QFETCH(QString, realClipboard);
    QFETCH(bool, enabled);
    AppFixture app;
    app.start();
    // The clipboard is shared by the rows of this process, so each row sets or clears it instead
    // of relying on what the row before left.
    if (realClipboard.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(realClipboard);
    app.platform.clipboardAnswer = answer;
    app.platform.clipboardQueryFails = queryFails;
    load(app, u"a[b]c"_s); // a selection, so that only the clipboard decides
    openEditMenu(app);
    QCOMPARE(app.form.menHenshuPaste->isEnabled(), enabled);
    // Cut stays enabled in every row, which shows that the answer about the clipboard affects
    // Paste and not the items that depend on the selection.
    QVERIFY(app.form.menHenshuCut->isEnabled());
}

void TestEdit::clipboardCommandsWorkOnTheDocument_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboardBefore");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::addColumn<bool>("modified");
    // clang-format off
    QTest::newRow("Copy leaves text and modified state") << u"Copy"_s   << u"ab[cd]ef"_s   << u"z"_s  << u"ab[cd]ef"_s   << u"cd"_s << false;
    QTest::newRow("Cut moves the selection")             << u"Cut"_s    << u"ab[cd]ef"_s   << u"z"_s  << u"ab|ef"_s      << u"cd"_s << true;
    // The line break is two characters in the drawing and on the clipboard, and both go: "a" and
    // "c" end up on one line, and the clipboard holds "b\r\n" without a stray half.
    QTest::newRow("Cut takes a line break whole")        << u"Cut"_s    << u"a[b\r\n]c"_s  << u"z"_s  << u"a|c"_s        << u"b\r\n"_s << true;
    QTest::newRow("Paste replaces the selection")        << u"Paste"_s  << u"ab[cd]ef"_s   << u"XY"_s << u"abXY|ef"_s    << u"XY"_s << true;
    QTest::newRow("Delete keeps the clipboard")          << u"Delete"_s << u"ab[cd]ef"_s   << u"z"_s  << u"ab|ef"_s      << u"z"_s  << true;
    QTest::newRow("Select all selects every line")       << u"Selall"_s << u"ab|c\r\nd"_s  << u"z"_s  << u"[abc\r\nd]"_s << u"z"_s  << false;
    // clang-format on
}

void TestEdit::clipboardCommandsWorkOnTheDocument()
{
    QFETCH(QString, command);
    QFETCH(QString, before);
    QFETCH(QString, clipboardBefore);
    QFETCH(QString, after);
    QFETCH(QString, clipboardAfter);
    QFETCH(bool, modified);
    AppFixture app;
    app.start();
    load(app, before);
    QGuiApplication::clipboard()->setText(clipboardBefore);
    editItem(app.form, command)->trigger();
    QCOMPARE(visible(drawn(app.box())), visible(after));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    QCOMPARE(app.form.ChgFlg(), modified);
    QVERIFY2(!app.form.tmptxt, "the clipboard commands take no snapshot");
    // The rows that change nothing are left out, because undo() insists on an enabled item and
    // they have neither a change nor a snapshot to undo.
    if (modified) { // the edit box's own undo gives the text back
        undo(app);
        // Compares the text alone, without its marks: the selection after the undo is not part of
        // the check.
        QCOMPARE(visible(app.box().Text()), visible(readDrawn(before).text));
    }
}

void TestEdit::partialSelectionsMeasureFromTheSelectionStart_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // clang-format off
    QTest::newRow("to the caret from its middle")          << u"Selfro"_s << u"abc|def"_s     << u"[abc]def"_s;
    // A stretch of no length leaves a plain caret, and the command is not an error.
    QTest::newRow("to the caret at the start: nothing")    << u"Selfro"_s << u"|abc"_s        << u"|abc"_s;
    // With "ab[cd]ef" the selection starts at 2, so the command selects 0 to 2, "ab". Measuring
    // from the selection's end would give "abcd".
    QTest::newRow("to the caret: up to a selection")       << u"Selfro"_s << u"ab[cd]ef"_s    << u"[ab]cdef"_s;
    QTest::newRow("to the caret over a line break")        << u"Selfro"_s << u"a\r\nb|c"_s    << u"[a\r\nb]c"_s;
    QTest::newRow("from the caret to the end")             << u"Selbac"_s << u"abc|def"_s     << u"abc[def]"_s;
    QTest::newRow("from the caret at the end: nothing")    << u"Selbac"_s << u"abc|"_s        << u"abc|"_s;
    // The same start of 2 counts here: the selection grows to the end of the text at 6 and still
    // includes "cd".
    QTest::newRow("from a selection's start to the end")   << u"Selbac"_s << u"ab[cd]ef"_s    << u"ab[cdef]"_s;
    QTest::newRow("from the caret over a line break")      << u"Selbac"_s << u"a|b\r\nc"_s    << u"a[b\r\nc]"_s;
    // clang-format on
}

void TestEdit::partialSelectionsMeasureFromTheSelectionStart()
{
    QFETCH(QString, command);
    QFETCH(QString, before);
    QFETCH(QString, after);
    AppFixture app;
    app.start();
    load(app, before);
    editItem(app.form, command)->trigger();
    QCOMPARE(visible(drawn(app.box())), visible(after));
    QVERIFY(!app.form.ChgFlg());
}

// Without a focused box both commands leave the selection alone and stay silent, unlike the Tab
// key, which reports the missing focus.
void TestEdit::partialSelectionsWithoutAFocusedBoxDoNothing()
{
    AppFixture app;
    app.start();
    load(app, u"ab[cd]ef"_s);
    app.box().clearFocus();
    app.form.menHenshuSelfro->trigger();
    app.form.menHenshuSelbac->trigger();
    QCOMPARE(visible(drawn(app.box())), u"ab[cd]ef"_s);
    QCOMPARE(app.platform.shown.size(), qsizetype(1)); // the open dialog only: nothing reported
}

void TestEdit::tabIndentsEveryLineOfTheSelection_data()
{
    QTest::addColumn<QString>("before");
    // The key travels as an int and is turned back into a Qt::Key when it is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("wrapping");
    QTest::addColumn<QString>("after");
    const Qt::KeyboardModifiers none;
    // clang-format off
    QTest::newRow("three whole lines")                 << u"[a\r\nb\r\nc]"_s << int(Qt::Key_Tab) << none << true  << u"\t|a\r\n\tb\r\n\tc"_s;
    // The first TAB goes in where the selection starts, not at the start of that line, and every
    // further line gets its TAB at the front. The selected text stays, and the caret ends behind
    // the first TAB with nothing selected.
    QTest::newRow("mid-line to mid-line")              << u"a[b\r\nc]d"_s    << int(Qt::Key_Tab) << none << true  << u"a\t|b\r\n\tcd"_s;
    // The selection ends at the very start of the line "b". That line is indented too, although
    // none of its characters are selected.
    QTest::newRow("ending after a line break")         << u"[a\r\n]b"_s      << int(Qt::Key_Tab) << none << true  << u"\t|a\r\n\tb"_s;
    QTest::newRow("one line keeps its selected text")  << u"a[bc]d"_s        << int(Qt::Key_Tab) << none << true  << u"a\t|bcd"_s;
    QTest::newRow("Shift+Tab indents as well")         << u"[a\r\nb]"_s      << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << u"\t|a\r\n\tb"_s;
    // Without a selection Tab is ordinary typing, and the following line is left alone.
    QTest::newRow("a caret alone types one TAB")       << u"a|b\r\nc"_s      << int(Qt::Key_Tab) << none << true  << u"a\t|b\r\nc"_s;
    QTest::newRow("in the non-wrapping box")           << u"[a\r\nb]"_s      << int(Qt::Key_Tab) << none << false << u"\t|a\r\n\tb"_s;
    // An ordinary key replaces the selection, line break included, with the typed letter.
    QTest::newRow("another key does not indent")       << u"[a\r\nb]"_s      << int(Qt::Key_X)   << none << true  << u"x|"_s;
    // clang-format on
}

void TestEdit::tabIndentsEveryLineOfTheSelection()
{
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, wrapping);
    QFETCH(QString, after);
    AppFixture app;
    app.start();
    // Switched before loading, because the switch turns a selection into a caret and would lose
    // the one the row has drawn.
    if (!wrapping)
        app.form.menHenshuWrap->trigger();
    load(app, before);
    // Counted after load, which has itself shown the dialog for opening the file.
    const qsizetype dialogs = app.platform.shown.size();
    QTest::keyClick(&app.box(), Qt::Key(key), modifiers);
    QCOMPARE(visible(drawn(app.box())), visible(after));
    QVERIFY(app.form.ChgFlg());
    QCOMPARE(app.platform.shown.size(), dialogs); // nothing reported
    QVERIFY2(!app.form.tmptxt, "the Tab indent takes no snapshot");
    undo(app); // the indent and its TAB are one step of the edit box's own undo
    QCOMPARE(visible(app.box().Text()), visible(readDrawn(before).text));
}

void TestEdit::tabIndentsAWrappedLongLineOnce()
{
    AppFixture app;
    app.start();
    // Twenty times 21 characters less the trailing space: 419 characters without a line break.
    const QString line = u"a long line of words "_s.repeated(20).trimmed();
    load(app, u"["_s + line + u"]"_s);
    // A text block is one line of the document, however many rows the layout splits it into. The
    // indent must count blocks: counting rows would put further TABs inside the sentence.
    const QTextBlock block = app.box().document()->firstBlock();
    // Guards the precondition: if the line fitted on one row, the test would pass without proving
    // anything.
    QVERIFY2(block.layout()->lineCount() > 1, "the line is shown on several rows");
    QTest::keyClick(&app.box(), Qt::Key_Tab);
    QCOMPARE(visible(drawn(app.box())), visible(u"\t|"_s + line));
}

void TestEdit::tabWithoutAFocusedBoxReportsIt()
{
    AppFixture app;
    app.start();
    load(app, u"[a\r\nb]"_s);
    app.box().clearFocus();
    app.platform.answerMessage(MsgAnswer::Ok);
    // The key event is sent straight to the box, so it arrives there although the box has no
    // focus.
    QTest::keyClick(&app.box(), Qt::Key_Tab);
    const ScriptedPlatform::Shown &shown = app.platform.shown.constLast();
    QCOMPARE(shown.kind, ScriptedPlatform::Kind::Message);
    QCOMPARE(shown.prompt, u"入力先のテキストボックスにフォーカスがありません。"_s);
    QCOMPARE(shown.buttons, MsgButtons::Ok);
    QCOMPARE(shown.title, programTitle());
    // Looks for a TAB at the front of the second line only. Whether the key itself still typed a
    // TAB is left open.
    QVERIFY2(!app.box().Text().contains(u"\n\t"_s), "no line was indented");
}

void TestEdit::wrapSwitchCarriesTheDocumentBothWays()
{
    AppFixture app;
    app.start();
    load(app, u"abc\r\nd|ef"_s);
    const QString path = app.form.NowFile();

    app.form.menHenshuWrap->trigger();
    // Text1 is the wrapping box and Text2 the one without wrapping. NowTextBox points to the one
    // in use, and exactly one of the two is visible.
    QCOMPARE(app.form.NowTextBox, app.form.Text2);
    QVERIFY(!app.form.menHenshuWrap->isChecked());
    QVERIFY(app.form.Text2->isVisible());
    QVERIFY(!app.form.Text1->isVisible());
    QCOMPARE(visible(drawn(*app.form.Text2)), visible(u"abc\r\nd|ef"_s));
    // The switch marks the document as changed although its text is the same, and the title shows
    // this with its leading asterisk.
    QVERIFY(app.form.ChgFlg());
    QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s + path);

    app.form.menHenshuWrap->trigger();
    QCOMPARE(app.form.NowTextBox, app.form.Text1);
    QVERIFY(app.form.menHenshuWrap->isChecked());
    QVERIFY(app.form.Text1->isVisible());
    QVERIFY(!app.form.Text2->isVisible());
    QCOMPARE(visible(drawn(*app.form.Text1)), visible(u"abc\r\nd|ef"_s));
}

void TestEdit::wrapSwitchTurnsASelectionIntoACaretAtItsStart()
{
    AppFixture app;
    app.start();
    load(app, u"ab[c\r\nd]ef"_s);
    app.form.menHenshuWrap->trigger();
    QCOMPARE(visible(drawn(app.box())), visible(u"ab|c\r\ndef"_s));
}

// After the typing the snapshot holds "old" and the box "older". Undo gives back "older", so the
// snapshot in use is the one the switch took of the text it moved.
void TestEdit::undoAfterAWrapSwitchGivesBackTheMovedText()
{
    AppFixture app;
    app.start();
    load(app, u"old|"_s);
    app.form.takeSnapshot(); // a snapshot the switch replaces
    QTest::keyClicks(&app.box(), u"er"_s);
    app.form.menHenshuWrap->trigger();
    undo(app);
    QCOMPARE(visible(drawn(app.box())), u"older|"_s);
}

void TestEdit::wrapSwitchFitsTheShownBoxToTheWindow()
{
    AppFixture app;
    app.start();
    const QWidget *client = app.form.centralWidget();
    app.form.menHenshuWrap->trigger();
    QCOMPARE(app.form.Text2->geometry(), client->rect());

    // Remembered before the window grows, to show later that the hidden box was not resized with
    // it.
    const QRect wrappingPlace = app.form.Text1->geometry();
    const QSize before = client->size();
    app.form.resize(app.form.size() + QSize(120, 80));
    // The new size may reach the central widget only after events have run, so this waits for it
    // instead of checking once.
    QTRY_VERIFY(client->size() != before);
    QCOMPARE(app.form.Text2->geometry(), client->rect());
    QCOMPARE(app.form.Text1->geometry(), wrappingPlace); // the hidden box is left in place

    app.form.menHenshuWrap->trigger();
    // The box is fitted when it is shown again, which makes up for the resize it missed while
    // hidden.
    QCOMPARE(app.form.Text1->geometry(), client->rect());
}

void TestEdit::typingAfterAWrapSwitchGoesIntoTheShownBox()
{
    AppFixture app;
    app.start();
    load(app, u"ab|"_s);
    app.form.menHenshuWrap->trigger();
    // Asks the application where the user's keys would go. Typing into app.box() directly would
    // pass even if the focus had stayed on the hidden box.
    QWidget *typedInto = QApplication::focusWidget();
    QCOMPARE(typedInto, app.form.Text2);
    QTest::keyClicks(typedInto, u"c"_s);
    QCOMPARE(app.box().Text(), u"abc"_s);
}

void TestEdit::fontChoiceGoesToBothBoxes()
{
    AppFixture app;
    app.start();
    load(app, u"text|"_s);
    // Read before the dialog, since the font choice must leave the background as it was.
    const quint32 back = app.box().BackColor();
    const ScriptedPlatform::FontChoice choice = boldItalicRed();
    app.platform.answerFont(choice);
    app.form.menShosikiFont->trigger();

    const CommonDialogSettings &shown = app.platform.shown.constLast().dialog;
    QVERIFY(shown.CancelError);
    QCOMPARE(shown.Flags, 259);
    // Both boxes must take the choice at once, the hidden one too, so that a later wrap switch
    // does not change the look.
    QCOMPARE(Look::of(*app.form.Text1), lookOf(choice, back));
    QCOMPARE(Look::of(*app.form.Text2), lookOf(choice, back));
    // Fonts and colours are not part of the document, so changing them must not lead to a question
    // about saving.
    QVERIFY(!app.form.ChgFlg());
    QCOMPARE(app.box().Text(), u"text"_s);
}

void TestEdit::cancelledDialogsLeaveBothBoxes()
{
    AppFixture app;
    app.start();
    // Both boxes first get a look of their own, so that a cancel which put back the defaults would
    // be noticed as well.
    app.platform.answerFont(boldItalicRed());
    app.form.menShosikiFont->trigger();
    app.platform.answerColor(0x00336699);
    app.form.menShosikiBack->trigger();
    const Look text1 = Look::of(*app.form.Text1);
    const Look text2 = Look::of(*app.form.Text2);

    app.platform.cancel(ScriptedPlatform::Kind::Font);
    app.form.menShosikiFont->trigger();
    app.platform.cancel(ScriptedPlatform::Kind::Color);
    app.form.menShosikiBack->trigger();
    QCOMPARE(Look::of(*app.form.Text1), text1);
    QCOMPARE(Look::of(*app.form.Text2), text2);
    QCOMPARE(app.platform.shown.size(), 4); // the four dialogs, no message
}

void TestEdit::secondFontDialogOpensOnTheFirstChoice()
{
    AppFixture app;
    app.start();
    const ScriptedPlatform::FontChoice first = boldItalicRed();
    app.platform.answerFont(first);
    app.form.menShosikiFont->trigger();
    app.platform.cancel(ScriptedPlatform::Kind::Font);
    app.form.menShosikiFont->trigger();

    // The first choice must come back in the settings handed to the second dialog, so every field
    // of it is compared.
    const CommonDialogSettings &second = app.platform.shown.constLast().dialog;
    QCOMPARE(second.FontName, first.name);
    QCOMPARE(second.FontSize, first.size);
    QCOMPARE(second.FontBold, first.bold);
    QCOMPARE(second.FontItalic, first.italic);
    QCOMPARE(second.FontUnderline, first.underline);
    QCOMPARE(second.FontStrikethru, first.strikethru);
    QCOMPARE(second.Color, first.color);
}

void TestEdit::fontDialogOpensOnCommonDialog1NotOnTheBoxes()
{
    AppFixture app;
    app.start();
    const Look atStart = Look::of(app.box());
    app.platform.cancel(ScriptedPlatform::Kind::Font);
    app.form.menShosikiFont->trigger();
    const CommonDialogSettings first = app.platform.shown.constLast().dialog;
    QVERIFY2(first.FontName.isEmpty() && first.FontSize == 0,
             "the first use shows the dialog's own initial values, not the boxes' font");

    const quint32 background = 0x00336699;
    app.platform.answerColor(background);
    app.form.menShosikiBack->trigger();
    app.platform.cancel(ScriptedPlatform::Kind::Font);
    app.form.menShosikiFont->trigger();
    // The font and colour dialogs share one Color, so a chosen background appears as the proposed
    // text colour the next time the font dialog opens.
    QCOMPARE(app.platform.shown.constLast().dialog.Color, background);
    QCOMPARE(app.box().ForeColor(), atStart.fore); // the boxes kept their text colour
}

void TestEdit::backgroundColourGoesToBothBoxesAndKeepsTheTextColour()
{
    AppFixture app;
    app.start();
    load(app, u"text|"_s);
    // Starts from the present look and changes the background alone, so the comparison also
    // catches a change to the font or the text colour.
    Look expected = Look::of(*app.form.Text1);
    expected.back = 0x00336699;
    app.platform.answerColor(expected.back);
    app.form.menShosikiBack->trigger();

    const CommonDialogSettings &shown = app.platform.shown.constLast().dialog;
    QVERIFY(shown.CancelError);
    QCOMPARE(shown.Flags, 3);
    QCOMPARE(Look::of(*app.form.Text1), expected);
    QCOMPARE(Look::of(*app.form.Text2), expected);
    QVERIFY(!app.form.ChgFlg());
}

void TestEdit::backgroundDialogOpensOnTheLastChosenColour_data()
{
    QTest::addColumn<bool>("chosenAsTextColour");
    QTest::newRow("a text colour of the font dialog") << true;
    QTest::newRow("an earlier background colour") << false;
}

void TestEdit::backgroundDialogOpensOnTheLastChosenColour()
{
    QFETCH(bool, chosenAsTextColour);
    AppFixture app;
    app.start();
    const quint32 chosen = 0x00204080;
    // Either dialog leaves its colour in the shared settings, and the background dialog opened
    // next must propose it, whichever of them it came from.
    if (chosenAsTextColour) {
        ScriptedPlatform::FontChoice choice = boldItalicRed();
        choice.color = chosen;
        app.platform.answerFont(choice);
        app.form.menShosikiFont->trigger();
    } else {
        app.platform.answerColor(chosen);
        app.form.menShosikiBack->trigger();
    }
    app.platform.cancel(ScriptedPlatform::Kind::Color);
    app.form.menShosikiBack->trigger();
    QCOMPARE(app.platform.shown.constLast().dialog.Color, chosen);
}

void TestEdit::restartKeepsFontAndColoursAndStartsWrapping()
{
    AppFixture first;
    first.start();
    ScriptedPlatform::FontChoice choice = boldItalicRed();
    choice.size = 12; // the settings file keeps whole points
    first.platform.answerFont(choice);
    first.form.menShosikiFont->trigger();
    first.platform.answerColor(0x00336699);
    first.form.menShosikiBack->trigger();
    first.form.menHenshuWrap->trigger();         // exit from the non-wrapping box
    first.platform.answerMessage(MsgAnswer::No); // the switch marked the document changed
    first.form.menFileClose->trigger();
    // Makes sure that the program has really ended before the second start reads the settings.
    QVERIFY(first.platform.ended);

    // A second program in the folder of the first, which is how the settings carry over.
    AppFixture restart(first.platform.programFolder());
    restart.start();
    QCOMPARE(Look::of(*restart.form.Text1), lookOf(choice, 0x00336699));
    QCOMPARE(Look::of(*restart.form.Text2), lookOf(choice, 0x00336699));
    // The wrap setting is not carried over: the first run ended in the box without wrapping, the
    // second starts with wrapping on.
    QVERIFY(restart.form.menHenshuWrap->isChecked());
    QCOMPARE(restart.form.NowTextBox, restart.form.Text1);
    QVERIFY(restart.form.Text1->isVisible());
    QVERIFY(!restart.form.Text2->isVisible());
}

void TestEdit::fontDialogOpensOnTheSettingsAndWritesTheChoiceBack()
{
    CommonDialogSettings settings;
    settings.FontName = u"IPAGothic"_s;
    settings.FontSize = 10.5;
    settings.FontBold = true;
    settings.FontUnderline = true;
    settings.Color = 0x00123456;

    struct Seen
    {
        QString face, style;
        double size = 0;
        bool underline = false, strikethru = false;
    } seen;
    // Registered before showFont, which does not return until the dialog is closed. The callback
    // only collects values in seen, and they are checked afterwards, because a failing QCOMPARE
    // inside it would leave the callback and not the test.
    whenModalShown<FontDialog>([&seen](FontDialog &dialog) {
        auto &face = control<QComboBox>(dialog, "face");
        auto &style = control<QComboBox>(dialog, "style");
        auto &size = control<QComboBox>(dialog, "size");
        auto &underline = control<QCheckBox>(dialog, "underline");
        auto &strikethru = control<QCheckBox>(dialog, "strikethru");
        // Read before anything is changed below, so these are the values the dialog opened with.
        seen = {face.currentText(),
                style.currentText(),
                size.currentText().toDouble(),
                underline.isChecked(),
                strikethru.isChecked()};

        face.setEditText(u"ＭＳ ゴシック"_s); // missing on this system: kept by its name
        // One list covers bold and italic together. The dialog opens on the bold entry, and
        // picking the italic one turns bold off and italic on.
        style.setCurrentText(u"斜体"_s);
        size.setEditText(u"14.5"_s); // not in the list: typed
        // A click toggles: underline was on and goes off, strikethru was off and goes on.
        underline.click();
        strikethru.click();
        // Registered before the click on the colour button, which opens the colour dialog on top
        // of this one and waits for it.
        whenModalShown<QColorDialog>([](QColorDialog &colors) {
            colors.setCurrentColor(QColor(0x11, 0x22, 0x33));
            colors.accept();
        });
        control<QPushButton>(dialog, "color").click();
        dialogButton(dialog, QDialogButtonBox::Ok).click();
    });
    QtPlatform platform;
    QVERIFY(platform.showFont(settings));

    QCOMPARE(seen.face, u"IPAGothic"_s);
    QCOMPARE(seen.style, u"太字"_s);
    QCOMPARE(seen.size, 10.5);
    QVERIFY(seen.underline);
    QVERIFY(!seen.strikethru);

    QCOMPARE(settings.FontName, u"ＭＳ ゴシック"_s);
    QCOMPARE(settings.FontSize, 14.5);
    QVERIFY(!settings.FontBold);
    QVERIFY(settings.FontItalic);
    QVERIFY(!settings.FontUnderline);
    QVERIFY(settings.FontStrikethru);
    // The colour 0x11, 0x22, 0x33 in red, green and blue is stored with red lowest, as 0x00332211.
    QCOMPARE(settings.Color, 0x00332211u);
}

void TestEdit::cancelledFontDialogLeavesTheSettings()
{
    CommonDialogSettings settings;
    settings.FontName = u"IPAGothic"_s;
    settings.FontSize = 9;
    settings.Color = 0x00123456;
    // Changes two controls and then cancels. The settings must be written on OK alone, so neither
    // change may reach them, and showFont returns false.
    whenModalShown<FontDialog>([](FontDialog &dialog) {
        control<QComboBox>(dialog, "size").setCurrentText(u"20"_s);
        control<QCheckBox>(dialog, "underline").click();
        dialogButton(dialog, QDialogButtonBox::Cancel).click();
    });
    QtPlatform platform;
    QVERIFY(!platform.showFont(settings));
    QCOMPARE(settings.FontSize, 9.0);
    QVERIFY(!settings.FontUnderline);
    QCOMPARE(settings.Color, 0x00123456u);
}

void TestEdit::fontDialogBeforeAnyChoiceOpensOnTheProgramsFont()
{
    CommonDialogSettings settings; // no name, no size: nothing chosen yet
    QString face;
    QString size;
    // Starts as true, so the check at the end also fails if the callback never ran.
    bool okWithoutFace = true;
    whenModalShown<FontDialog>([&](FontDialog &dialog) {
        auto &faces = control<QComboBox>(dialog, "face");
        QPushButton &ok = dialogButton(dialog, QDialogButtonBox::Ok);
        face = faces.currentText();
        size = control<QComboBox>(dialog, "size").currentText();
        faces.setEditText(QString());
        okWithoutFace = ok.isEnabled();
        // The name has to be put back before the click: a disabled OK button ignores it, and the
        // dialog would stay open with showFont still waiting.
        faces.setEditText(face);
        ok.click();
    });
    QtPlatform platform;
    QVERIFY(platform.showFont(settings));
    QCOMPARE(face, u"ＭＳ ゴシック"_s);
    QCOMPARE(size, u"9"_s);
    QVERIFY2(!okWithoutFace, "a choice without a face name cannot be confirmed");
    QCOMPARE(settings.FontName, u"ＭＳ ゴシック"_s);
    QCOMPARE(settings.FontSize, 9.0);
}

void TestEdit::fontDialogOffersTheUsualSizesAndTakesATypedOne_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("chosen"); // 0: the OK button is off
    // clang-format off
    QTest::newRow("a size of the list")      << u"10.5"_s << 10.5;
    QTest::newRow("a whole size not listed") << u"13"_s   << 13.0;
    QTest::newRow("a fraction not listed")   << u"7.25"_s << 7.25;
    QTest::newRow("a large size")            << u"200"_s  << 200.0;
    QTest::newRow("no size")                 << QString() << 0.0;
    QTest::newRow("not a number")            << u"x"_s    << 0.0;
    QTest::newRow("zero")                    << u"0"_s    << 0.0;
    // clang-format on
}

void TestEdit::fontDialogOffersTheUsualSizesAndTakesATypedOne()
{
    QFETCH(QString, typed);
    QFETCH(double, chosen);
    CommonDialogSettings settings;
    settings.FontName = u"IPAGothic"_s;
    // A size from the list, so that the dialog can show it both as text and as the current entry.
    settings.FontSize = 14;
    QStringList offered;
    QString shown;
    QString listed; // the list's current entry
    bool okEnabled = false;
    whenModalShown<FontDialog>([&](FontDialog &dialog) {
        auto &size = control<QComboBox>(dialog, "size");
        for (int i = 0; i < size.count(); ++i)
            offered << size.itemText(i);
        shown = size.currentText();
        // An editable combo box can show a text that is no entry of its list, with an index of -1.
        // Reading the entry separately shows that the list follows the text.
        listed = size.currentIndex() >= 0 ? size.itemText(size.currentIndex()) : QString();
        size.lineEdit()->clear();
        // Typed key by key instead of set as a text, so that the field handles the input as it
        // does for a user, for example the letter x.
        QTest::keyClicks(size.lineEdit(), typed);
        QPushButton &ok = dialogButton(dialog, QDialogButtonBox::Ok);
        okEnabled = ok.isEnabled();
        // With OK disabled a click would do nothing and showFont would never return, so the dialog
        // is rejected instead.
        if (okEnabled)
            ok.click();
        else
            dialog.reject();
    });
    QtPlatform platform;
    QCOMPARE(platform.showFont(settings), chosen > 0);

    const QStringList usual = u"8 9 10 10.5 11 12 14 16 18 20 22 24 26 28 36 48 72"_s.split(u' ');
    QCOMPARE(offered, usual);
    QCOMPARE(shown, u"14"_s);
    QCOMPARE(listed, u"14"_s);
    QCOMPARE(okEnabled, chosen > 0);
    // A refused size leaves the original 14 in the settings; an accepted one is stored with its
    // fraction, such as 7.25.
    QCOMPARE(settings.FontSize, chosen > 0 ? chosen : 14.0);
}

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestEdit)
#include "test_edit.moc"
