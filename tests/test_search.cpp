/*
 * Drives the editor's find, replace, go to line, counting and date stamp commands through menu
 * actions and dialog buttons, and checks what they leave behind. Texts are written as drawn
 * states, where | is the caret and [ ] the selection, so one string fixes text and position
 * together. The rows of a _data slot feed the test of the same name, which builds a fresh Editor,
 * queues the answers to the boxes it expects, triggers the command and then reads box(),
 * platform.shown and the form's fields. A few tests need no window and call readLineNumber,
 * lineCount, lineStart, FindFrom or dateStamp directly.
 */
#include "support/appfixture.h"
#include "support/drawnstate.h"
#include "text/tool.h"
#include "tools/datestamp.h"
#include "tools/frmreplace.h"
#include "tools/linenumber.h"
#include "tools/textlines.h"
#include "ui/editbox.h"
#include "ui/qtplatform.h"
#include "ui/twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#ifdef Q_OS_WIN
#    include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// A started editor whose document holds the drawn state and counts as unchanged.
class Editor : public AppFixture
{
public:
    explicit Editor(const QString &state)
    {
        // The order matters: the box is filled once the editor has started, and the document is
        // marked unchanged last. Otherwise putting the state in could itself count as a change,
        // and the tests could not read ChgFlg() as the effect of the command alone.
        start();
        setDrawn(box(), state);
        form.document().cleared();
    }

    // The find and replace dialog that is open, or nullptr.
    frmReplace *replaceDialog() const
    {
        // The dialog has no parent widget, so it is looked up among the top-level windows. Hidden
        // ones are passed over, because a cancelled dialog can still exist for a moment before it
        // is deleted.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<frmReplace *>(window); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Opens the dialog through the menu, as a user would, and fills both fields. Returns nullptr
    // if no dialog became visible.
    frmReplace *openReplace(const QString &sought, const QString &replacement = {})
    {
        form.menToolReplace->trigger();
        frmReplace *dialog = replaceDialog();
        if (dialog) {
            // Overwrites whatever the dialog loaded from the selection, so a state like a[b]c can
            // still be searched for xyz. An empty sought clears the field.
            dialog->before->setText(sought);
            dialog->after->setText(replacement);
        }
        return dialog;
    }
};

// Every string of up to maxLength characters drawn from alphabet, shortest first.
QStringList allStrings(QStringView alphabet, int maxLength)
{
    // The list is also its own work queue: each string of length n appends its extensions of
    // length n + 1 at the end, which keeps the lengths in ascending order.
    QStringList strings{QString()};
    // Stops at the first string of full length, since those after it are just as long. For the
    // alphabet ab and maxLength 2 the list grows from "" to a, b, aa, ab, ba, bb and the loop ends
    // at aa. The alphabet must not be empty unless maxLength is 0, or i would run past the end of
    // the list.
    for (qsizetype i = 0; strings[i].size() < maxLength; ++i) {
        for (const QChar c : alphabet)
            strings.append(strings[i] + c);
    }
    return strings;
}

// The commands that change the text, run with the search string and replacement where they use them.
enum class TextCommand { ReplaceAll, ReplaceAndNext, DateStamp };

// Builds the long texts of the counting tests: x, CR, LF taken 40000 times is 120000 characters,
// well past what a 16-bit position can hold.
QString repeated(QStringView piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

// Qt Test calls the private slots one after another and runs a test once for each row of its _data
// slot. The class has no fields, so the tests share nothing through it.
class TestSearch : public QObject
{
    Q_OBJECT
private slots:
    void findNextSelectsTheNextOccurrenceAndWraps_data();
    void findNextSelectsTheNextOccurrenceAndWraps();
    void findNextWithoutOccurrenceShowsTheMessage_data();
    void findNextWithoutOccurrenceShowsTheMessage();
    void replaceAndNextEitherReplacesOrSearches_data();
    void replaceAndNextEitherReplacesOrSearches();
    void replaceAndNextTakesTheSnapshotFirst_data();
    void replaceAndNextTakesTheSnapshotFirst();
    void replaceAllSetsTheReplacedText_data();
    void replaceAllSetsTheReplacedText();
    void undoRightAfterACommandTogglesItsChange_data();
    void undoRightAfterACommandTogglesItsChange();
    void findNextAndReplaceAllBringTheMainWindowToTheFront();
    void dialogFollowsItsDesign();
    void tabMovesThroughTheDialogFromBefore();
    void enterAndEscPressNoButton();
    void searchStringComesFromTheSelectionOnlyWhenLoaded();
    void selectionWithLineBreaksIsKeptWhole();

    void readLineNumber_data();
    void readLineNumber();
    void goToLinePutsTheCaretAtTheLineStart_data();
    void goToLinePutsTheCaretAtTheLineStart();
    void goToMissingLineShowsTheMessage_data();
    void goToMissingLineShowsTheMessage();
    void linesAreThoseTheLineBreakSearchFinds();
    void lineCountCountsLogicalLines_data();
    void lineCountCountsLogicalLines();
    void characterCountsLeaveLineBreaksOut_data();
    void characterCountsLeaveLineBreaksOut();
    void dateStampReplacesTheSelection_data();
    void dateStampReplacesTheSelection();
    void dateStampFollowsTheLocale_data();
    void dateStampFollowsTheLocale();
    void dateStampOnWindowsIsTheSystemsOwnRendering_data();
    void dateStampOnWindowsIsTheSystemsOwnRendering();
    void commandsWithoutFocusedEditBoxReportIt();
};

void TestSearch::findNextSelectsTheNextOccurrenceAndWraps_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("sought");
    // One drawn state per click. A click starts from the state the previous one left, so the order
    // within the list is part of the expectation.
    QTest::addColumn<QStringList>("afterEachClick");

    // Puts the matches at 40000 and 40103 (40000 + 3 + 100), both above 32767, the largest signed
    // 16-bit number. The caret at 35000 is above it too.
    const QString as = QString(40000, u'a');
    const QString bs = QString(100, u'b');
    // clang-format off
    QTest::newRow("abcabc from the caret, then wrapping to the top")
        << u"|abcabc"_s << u"abc"_s << QStringList{u"abc[abc]"_s, u"[abc]abc"_s, u"abc[abc]"_s};
    // The search resumes one character after the start of the selection, not after its end: from
    // [aa]aa it starts at offset 1 and finds a[aa]a. From aa[aa] it starts at 3, finds nothing
    // there and wraps to 0. The same rule makes the row above skip the abc right at the caret.
    QTest::newRow("overlapping occurrences one character apart")
        << u"[aa]aa"_s << u"aa"_s << QStringList{u"a[aa]a"_s, u"aa[aa]"_s, u"[aa]aa"_s};
    // The search from offset 2 finds nothing, and the wrap comes back to the occurrence at 1 that
    // is already selected. That counts as found, so no message is shown.
    QTest::newRow("the only occurrence, selected, is found again by the wrap")
        << u"x[ab]x"_s << u"ab"_s << QStringList{u"x[ab]x"_s};
    // Of the four candidates just those at offsets 4 and 12 match. ABC differs in case and the one
    // at 8 in character width, so the third click wraps back to 4.
    QTest::newRow("case and width count")
        << u"|ABC abc ａｂｃ abc"_s << u"abc"_s
        << QStringList{u"ABC [abc] ａｂｃ abc"_s, u"ABC abc ａｂｃ [abc]"_s, u"ABC [abc] ａｂｃ abc"_s};
    // An empty string matches at each caret position, the end of the text included, so the caret
    // goes 1, 2, 3 and then wraps to 0.
    QTest::newRow("empty search string: one to the right, from the end to the start")
        << u"a|bc"_s << QString() << QStringList{u"ab|c"_s, u"abc|"_s, u"|abc"_s};
    // CR LF is passed in one step, since there is no caret position between the two: the offsets
    // are 1, 3, 5, 6 and then 0.
    QTest::newRow("empty search string: past a line break, never stuck at the line end")
        << u"a|\r\n\r\nb"_s << QString()
        << QStringList{u"a\r\n|\r\nb"_s, u"a\r\n\r\n|b"_s, u"a\r\n\r\nb|"_s, u"|a\r\n\r\nb"_s};
    QTest::newRow("empty search string: past a line break at the end of the text")
        << u"ab|\r\n"_s << QString() << QStringList{u"ab\r\n|"_s, u"|ab\r\n"_s};
    // The emoji takes two UTF-16 units, so the first click moves the caret from 0 to 2 and does
    // not split the pair.
    QTest::newRow("empty search string: past a surrogate pair")
        << u"|😀x"_s << QString() << QStringList{u"😀|x"_s, u"😀x|"_s};
    // Only CR directly followed by LF is one step. Here the caret goes 0, 2, 3, 4, 5, with the LF
    // at 3 and the CR at 4 passed one at a time because they stand in the opposite order.
    QTest::newRow("empty search string: a lone CR and a lone LF are characters of their own")
        << u"|\r\na\n\r"_s << QString()
        << QStringList{u"\r\n|a\n\r"_s, u"\r\na|\n\r"_s, u"\r\na\n|\r"_s, u"\r\na\n\r|"_s};
    QTest::newRow("search string with a line break")
        << u"|a\r\nb a\r\nb"_s << u"a\r\nb"_s << QStringList{u"a\r\nb [a\r\nb]"_s, u"[a\r\nb] a\r\nb"_s};
    QTest::newRow("positions beyond 16 bits")
        << as.left(35000) + u'|' + as.mid(35000) + u"xyz"_s + bs + u"xyz"_s << u"xyz"_s
        << QStringList{as + u"[xyz]"_s + bs + u"xyz"_s, as + u"xyz"_s + bs + u"[xyz]"_s,
                       as + u"[xyz]"_s + bs + u"xyz"_s};
    // clang-format on
}

void TestSearch::findNextSelectsTheNextOccurrenceAndWraps()
{
    QFETCH(QString, state);
    QFETCH(QString, sought);
    QFETCH(QStringList, afterEachClick);
    Editor app(state);
    frmReplace *dialog = app.openReplace(sought);
    QVERIFY(dialog);

    for (const QString &expected : afterEachClick) {
        dialog->btnSearch->click();
        QCOMPARE(visible(drawn(app.box())), visible(expected));
    }
    // Wrapping past the end is silent, and moving the selection does not mark the document as
    // changed.
    QVERIFY(app.platform.shown.isEmpty());
    QVERIFY(!app.form.ChgFlg());
}

void TestSearch::findNextWithoutOccurrenceShowsTheMessage_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("search string not in the text")  << u"a[b]c"_s << u"xyz"_s << u"検索文字列｢xyz｣が見つかりません"_s;
    QTest::newRow("empty document")                 << u"|"_s     << u"abc"_s << u"検索文字列｢abc｣が見つかりません"_s;
    // In a text with characters an empty search just moves the caret on. Here there is no other
    // position to go to, so it counts as not found and the brackets in the message stay empty.
    QTest::newRow("empty search in empty document") << u"|"_s     << QString() << u"検索文字列｢｣が見つかりません"_s;
    // Guards the way the message is put together: a further arg() call after the search string had
    // been inserted would take this %1 for a place marker and replace it.
    QTest::newRow("a %1 in the string stays as it is") << u"|abc"_s << u"%1"_s << u"検索文字列｢%1｣が見つかりません"_s;
    // clang-format on
}

void TestSearch::findNextWithoutOccurrenceShowsTheMessage()
{
    QFETCH(QString, state);
    QFETCH(QString, sought);
    QFETCH(QString, message);
    Editor app(state);
    // The answer is queued before the click because the message box asks for it while the click is
    // still being handled.
    app.platform.answerMessage(MsgAnswer::Ok);
    frmReplace *dialog = app.openReplace(sought);
    dialog->btnSearch->click();

    // The message speaks for the dialog, not for the main window that Find next brought forward.
    QCOMPARE(app.onlyMessage({}, dialog), message);
    // A failed search leaves text, caret and selection as they were, so a[b]c keeps its b
    // selected.
    QCOMPARE(drawn(app.box()), state);
}

// A click does one of two things. If the selection equals the search string it is replaced and the
// caret lands behind the replacement, with no search afterwards; otherwise the click searches just
// as Find next does. That is why the first row alternates: select at 3, replace, wrap to 0,
// replace.
void TestSearch::replaceAndNextEitherReplacesOrSearches_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("afterEachClick");
    // clang-format off
    QTest::newRow("search, replace, search wrapping, replace")
        << u"|abcabc"_s << u"abc"_s << u"X"_s
        << QStringList{u"abc[abc]"_s, u"abcX|"_s, u"[abc]X"_s, u"X|X"_s};
    // After the first replacement the caret is at 1, directly before the next ab. The search
    // starts one further on, at 2, and so selects the ab at 3. The one at 1 is reached by the wrap
    // on the fourth click.
    QTest::newRow("an occurrence right after the replacement waits for the wrap")
        << u"[ab]abab"_s << u"ab"_s << u"X"_s
        << QStringList{u"X|abab"_s, u"Xab[ab]"_s, u"XabX|"_s, u"X[ab]X"_s};
    // The comparison with the selection is case-sensitive like the search, so ABC is left alone
    // and the first click moves on to abc.
    QTest::newRow("selection ABC is no abc: it searches instead")
        << u"[ABC] abc"_s << u"abc"_s << u"X"_s << QStringList{u"ABC [abc]"_s, u"ABC X|"_s};
    // An empty selection equals an empty search string, so the replace branch runs on each click
    // and inserts at the caret. It does not reach the search.
    QTest::newRow("empty search string inserts at the caret")
        << u"ab|c"_s << QString() << u"X"_s << QStringList{u"abX|c"_s, u"abXX|c"_s};
    // CR and LF have to survive the one-line search field. If the field changed them, the
    // selection would no longer equal the search string and the click would search instead of
    // replacing.
    QTest::newRow("selection holding a line break is replaced whole")
        << u"a[\r\n]b"_s << u"\r\n"_s << u"<BR>"_s << QStringList{u"a<BR>|b"_s};
    // clang-format on
}

void TestSearch::replaceAndNextEitherReplacesOrSearches()
{
    QFETCH(QString, state);
    QFETCH(QString, sought);
    QFETCH(QString, replacement);
    QFETCH(QStringList, afterEachClick);
    Editor app(state);
    frmReplace *dialog = app.openReplace(sought, replacement);

    for (const QString &expected : afterEachClick) {
        dialog->btnNext->click();
        QCOMPARE(visible(drawn(app.box())), visible(expected));
    }
    QVERIFY(app.platform.shown.isEmpty());
}

// The rows cover the three outcomes of the button: replaced, found, not found. In all three the
// undo snapshot must hold the text and caret from before the click, even when the text stays the
// same.
void TestSearch::replaceAndNextTakesTheSnapshotFirst_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<QString>("afterClick");
    QTest::addColumn<bool>("notFound");
    QTest::addColumn<bool>("changed");
    // clang-format off
    QTest::newRow("replacing")     << u"a[bc]d"_s  << u"bc"_s  << u"aX|d"_s    << false << true;
    // The caret stands right before the bc at offset 1. The search starts at 2 and selects the one
    // at 4.
    QTest::newRow("only searching") << u"a|bcabc"_s << u"bc"_s  << u"abca[bc]"_s << false << false;
    QTest::newRow("finding nothing") << u"ab|c"_s   << u"xyz"_s << u"ab|c"_s    << true  << false;
    // clang-format on
}

void TestSearch::replaceAndNextTakesTheSnapshotFirst()
{
    QFETCH(QString, state);
    QFETCH(QString, sought);
    QFETCH(QString, afterClick);
    QFETCH(bool, notFound);
    QFETCH(bool, changed);
    Editor app(state);
    // Read before the click, because the click may change both. For a[bc]d the snapshot must be
    // abcd with the caret at 1, the start of the selection.
    const QString text = app.box().Text();
    const int caret = app.box().SelStart();
    // An answer is queued only for the row that expects a message; the count of shown boxes below
    // checks both cases.
    if (notFound)
        app.platform.answerMessage(MsgAnswer::Ok);
    app.openReplace(sought, u"X"_s)->btnNext->click();

    QCOMPARE(drawn(app.box()), afterClick);
    QCOMPARE(app.form.tmptxt, std::optional(text));
    QCOMPARE(app.form.tmpcur, caret);
    QCOMPARE(app.platform.shown.size(), notFound ? 1 : 0);
    // Taking the snapshot and being changed are separate things: only a real replacement sets the
    // flag.
    QCOMPARE(app.form.ChgFlg(), changed);
}

// Replace all goes through the text once from left to right and continues behind each occurrence
// it replaced. So aaaa with aa to b gives bb, from the matches at 0 and 2, and the match at 1 does
// not count.
void TestSearch::replaceAllSetsTheReplacedText_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("replaced");
    // clang-format off
    QTest::newRow("overlapping occurrences replaced once each") << u"aa[a]a"_s      << u"aa"_s   << u"b"_s    << u"bb"_s;
    // The inserted text is not searched again. Otherwise the ab inside xaby would match without
    // end.
    QTest::newRow("replacement holding the search string")      << u"ab|ab"_s       << u"ab"_s   << u"xaby"_s << u"xabyxaby"_s;
    QTest::newRow("case counts")                                << u"Abc abc|"_s    << u"a"_s    << u"X"_s    << u"Abc Xbc"_s;
    // The text comes out the same, but the command still sets it, so the shared checks for the
    // caret at the start, the snapshot and the changed flag hold for this row too.
    QTest::newRow("no occurrence: the same text, set again")    << u"ab|c"_s        << u"xyz"_s  << u"X"_s    << u"abc"_s;
    // Unlike Replace and next, which inserts at the caret for an empty search string, Replace all
    // leaves the text as it is.
    QTest::newRow("empty search string: the same text")         << u"ab|c"_s        << QString() << u"X"_s    << u"abc"_s;
    QTest::newRow("line breaks replaced")                       << u"a\r\nb\r\nc|"_s << u"\r\n"_s << u"<BR>"_s << u"a<BR>b<BR>c"_s;
    QTest::newRow("empty document")                             << u"|"_s           << u"a"_s    << u"b"_s    << QString();
    // clang-format on
}

void TestSearch::replaceAllSetsTheReplacedText()
{
    QFETCH(QString, state);
    QFETCH(QString, sought);
    QFETCH(QString, replacement);
    QFETCH(QString, replaced);
    Editor app(state);
    const QString text = app.box().Text();
    const int caret = app.box().SelStart();
    app.openReplace(sought, replacement)->btnAll->click();

    // The caret goes to the start of the text wherever it was before, and no selection remains.
    QCOMPARE(visible(drawn(app.box())), visible(u'|' + replaced));
    QCOMPARE(app.form.tmptxt, std::optional(text));
    QCOMPARE(app.form.tmpcur, caret);
    // Holds for each row, also for those whose text comes out identical: setting the text counts
    // as a change, and the title shows it with the leading asterisk.
    QVERIFY(app.form.ChgFlg());
    QVERIFY(app.form.windowTitle().startsWith(u"* "_s));
    // Replace all reports neither success nor a missing occurrence, while Find next shows a
    // message when it finds nothing.
    QVERIFY(app.platform.shown.isEmpty());
}

// The three commands put their change into the box in different ways, as a whole text or over the
// selection. Undo has to work the same after each.
void TestSearch::undoRightAfterACommandTogglesItsChange_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<TextCommand>("command");
    // clang-format off
    QTest::newRow("Replace all, set as a whole text")      << u"ab|ab"_s  << TextCommand::ReplaceAll;
    QTest::newRow("Replace and next over the selection")   << u"a[ab]b"_s << TextCommand::ReplaceAndNext;
    QTest::newRow("date stamp over the selection")         << u"a[ab]b"_s << TextCommand::DateStamp;
    // clang-format on
}

void TestSearch::undoRightAfterACommandTogglesItsChange()
{
    QFETCH(QString, state);
    QFETCH(TextCommand, command);
    Editor app(state);
    const QString original = app.box().Text();
    switch (command) {
    case TextCommand::ReplaceAll:
        app.openReplace(u"ab"_s, u"X"_s)->btnAll->click();
        break;
    case TextCommand::ReplaceAndNext:
        app.openReplace(u"ab"_s, u"X"_s)->btnNext->click();
        break;
    case TextCommand::DateStamp:
        app.form.menToolDate->trigger();
        break;
    }
    const QString changed = app.box().Text();
    // Without this check a command that did nothing would pass, since all the texts compared below
    // would be equal.
    QVERIFY(changed != original);

    // The first undo brings back the original and the second one brings back the change, so undo
    // serves as its own redo.
    app.form.menHenshuUndo->trigger();
    QCOMPARE(visible(app.box().Text()), visible(original));
    app.form.menHenshuUndo->trigger();
    QCOMPARE(visible(app.box().Text()), visible(changed));
    QVERIFY(app.platform.shown.isEmpty());
}

void TestSearch::findNextAndReplaceAllBringTheMainWindowToTheFront()
{
    Editor app(u"|abc abc"_s);
    frmReplace *dialog = app.openReplace(u"abc"_s, u"X"_s);
    // The dialog must really have the activation first. If the main window were still active, the
    // check after the click would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    dialog->btnSearch->click();
    // Activation can arrive later through the event loop, so this waits for it instead of testing
    // once.
    QTRY_VERIFY(app.form.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), app.form.NowTextBox);

    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    dialog->btnAll->click();
    QTRY_VERIFY(app.form.isActiveWindow());
    QCOMPARE(app.box().Text(), u"X X"_s);

    // Also when nothing is found: the main window is active before the message shows, as the
    // window the message belongs to and the one that has the activation after it.
    dialog->before->setText(u"xyz"_s);
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    app.platform.answerMessage(MsgAnswer::Ok);
    dialog->btnSearch->click();
    // Counts over the whole test: the successful search and Replace all before this showed
    // nothing, so the single box is the one for xyz.
    QCOMPARE(app.platform.shown.size(), 1);
    // Tested at once and without waiting, because the activation has to be complete by the time
    // the message is up, not some time after the click.
    QCOMPARE(QApplication::activeWindow(), &app.form);
    QCOMPARE(QApplication::focusWidget(), app.form.NowTextBox);
}

void TestSearch::dialogFollowsItsDesign()
{
    Editor app(u"|"_s);
    frmReplace *dialog = app.openReplace({});
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"置換"_s);
    QCOMPARE(dialog->parentWidget(), nullptr); // no owner window
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowType(), Qt::Tool); // not in the taskbar
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Sizes are given in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, which
    // makes the client area 478 by 111 pixels.
    const QSize client(twipsToPixels(7170), twipsToPixels(1665));
    QCOMPARE(dialog->size(), client);
    // Minimum and maximum equal to the size mean the user cannot resize the dialog.
    QCOMPARE(dialog->minimumSize(), client);
    QCOMPARE(dialog->maximumSize(), client);

    // One row of the layout table. The rectangle holds left, top, width and height in twips; the
    // caption includes the & that marks the shortcut letter.
    struct Control
    {
        QWidget *widget;
        QString caption;
        QRect twips;
    };
    // Tries label, then button, and takes what is left for a line edit without checking the cast.
    // A row with any other kind of widget would dereference nullptr here.
    const auto caption = [](QWidget *widget) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            return label->text();
        if (auto *button = qobject_cast<QPushButton *>(widget))
            return button->text();
        return qobject_cast<QLineEdit *>(widget)->text();
    };
    // clang-format off
    const Control controls[] = {
        {dialog->Label1,    u"検索する文字列"_s,   {120, 180, 1575, 255}},
        {dialog->before,    QString(),             {1800, 120, 3495, 270}},
        {dialog->Label2,    u"置換後の文字列"_s,   {120, 540, 1575, 255}},
        {dialog->after,     QString(),             {1800, 480, 3495, 270}},
        {dialog->btnSearch, u"次を検索(&F)"_s,     {5400, 120, 1695, 315}},
        {dialog->btnNext,   u"置換して次に(&R)"_s, {5400, 480, 1695, 315}},
        {dialog->btnAll,    u"全て置換(&A)"_s,     {5400, 840, 1695, 315}},
        {dialog->btnCancel, u"キャンセル"_s,       {5400, 1200, 1695, 315}},
    };
    // clang-format on
    for (const Control &control : controls) {
        // Converts the four values one by one and takes width() and height(), because
        // QRect::right() and bottom() lie one less than left + width and top + height. For Label1
        // at 15 twips to the pixel this gives 8, 12, 105, 17.
        const QRect pixels(twipsToPixels(control.twips.left()),
                           twipsToPixels(control.twips.top()),
                           twipsToPixels(control.twips.width()),
                           twipsToPixels(control.twips.height()));
        QCOMPARE(caption(control.widget), control.caption);
        QCOMPARE(control.widget->geometry(), pixels);
    }
}

void TestSearch::tabMovesThroughTheDialogFromBefore()
{
    Editor app(u"|"_s);
    frmReplace *dialog = app.openReplace({});
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // The field before stands at both ends: the first entry checks where the focus is when the
    // dialog opens, the last that Tab on the Cancel button leads back round to the start.
    const QList<QWidget *> order{dialog->before,
                                 dialog->after,
                                 dialog->btnSearch,
                                 dialog->btnNext,
                                 dialog->btnAll,
                                 dialog->btnCancel,
                                 dialog->before};
    for (QWidget *expected : order) {
        // The focus is checked before the key is sent, so each Tab is judged by the next pass.
        QCOMPARE(QApplication::focusWidget(), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

void TestSearch::enterAndEscPressNoButton()
{
    Editor app(u"|abc"_s);
    // Text and strings are chosen so that a pressed button would leave a trace: either search
    // would select the b, Replace all would turn the text into aXc, and Cancel would close the
    // dialog.
    frmReplace *dialog = app.openReplace(u"b"_s, u"X"_s);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    const QList<QWidget *> controls{dialog->before,
                                    dialog->after,
                                    dialog->btnSearch,
                                    dialog->btnNext,
                                    dialog->btnAll,
                                    dialog->btnCancel};
    // The buttons take a turn as well, since a focused push button could react to Enter by itself.
    // Key_Return is the main key, Key_Enter the one on the keypad.
    for (QWidget *control : controls) {
        control->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(control, key);
    }
    QCOMPARE(app.replaceDialog(), dialog);
    QCOMPARE(drawn(app.box()), u"|abc"_s);
    QVERIFY(!app.form.ChgFlg());
}

void TestSearch::searchStringComesFromTheSelectionOnlyWhenLoaded()
{
    Editor app(u"abc [def]"_s);
    app.form.menToolReplace->trigger();
    // A QPointer turns null when its object is deleted, so the test can watch the dialog being
    // unloaded without touching a dangling pointer.
    QPointer<frmReplace> first = app.replaceDialog();
    QVERIFY(first);
    QCOMPARE(first->before->text(), u"def"_s);
    QCOMPARE(first->after->text(), QString());

    // Opened again: brought to the front as it is.
    first->after->setText(u"X"_s);
    setDrawn(app.box(), u"[abc] def"_s);
    app.form.menToolReplace->trigger();
    // The same object must still be there, with def and X in its fields, although the selection is
    // now abc. Opening it again reloads nothing.
    QCOMPARE(app.replaceDialog(), first.data());
    QCOMPARE(first->before->text(), u"def"_s);
    QCOMPARE(first->after->text(), u"X"_s);

    // Cancel unloads it: the next opening starts from the selection and an empty after.
    first->btnCancel->click();
    // Cancel hides the dialog at once, but the deletion may come later from the event loop. That
    // is why the next line waits.
    QCOMPARE(app.replaceDialog(), nullptr);
    QTRY_VERIFY(first.isNull());
    app.form.menToolReplace->trigger();
    QPointer<frmReplace> second = app.replaceDialog();
    QVERIFY(second);
    QCOMPARE(second->before->text(), u"abc"_s);
    QCOMPARE(second->after->text(), QString());

    // So does the close box.
    second->after->setText(u"Y"_s);
    // Leaves nothing selected, so the third opening must show an empty search field and not the
    // abc of the second.
    setDrawn(app.box(), u"abc|"_s);
    second->close();
    second->close(); // a second close of the unloaded dialog changes nothing
    QTRY_VERIFY(second.isNull());
    app.form.menToolReplace->trigger();
    QVERIFY(app.replaceDialog());
    QCOMPARE(app.replaceDialog()->before->text(), QString());
    QCOMPARE(app.replaceDialog()->after->text(), QString());
}

void TestSearch::selectionWithLineBreaksIsKeptWhole()
{
    // Longer than 32767 characters, the default maximum length of a QLineEdit. Without a raised
    // limit the search field would cut it.
    const QString longLine = QString(40000, u'x');
    Editor app(u"[a\r\nb] a\r\nb "_s + longLine);
    app.form.menToolReplace->trigger();
    frmReplace *dialog = app.replaceDialog();
    QCOMPARE(visible(dialog->before->text()), visible(u"a\r\nb"_s));
    dialog->btnSearch->click();
    // The search starts at offset 1 and finds the second a, CR, LF, b at offset 5.
    QCOMPARE(visible(drawn(app.box())), visible(u"a\r\nb [a\r\nb] "_s + longLine));
    // The dialog must be unloaded here, because one that is still open would keep its old search
    // string and not load the long selection.
    dialog->btnCancel->click();

    // A selection beyond the usual length limit of a one-line box is kept whole too.
    setDrawn(app.box(), u"a\r\nb a\r\nb ["_s + longLine + u']');
    app.form.menToolReplace->trigger();
    QCOMPARE(app.replaceDialog()->before->text(), longLine);
}

void TestSearch::readLineNumber_data()
{
    QTest::addColumn<QString>("answer");
    // The number is returned as decimal text, not as an integer, so answers larger than an integer
    // type can hold come through exactly.
    QTest::addColumn<QString>("number");
    // clang-format off
    QTest::newRow("digits")                      << u"12"_s        << u"12"_s;
    // Blanks, tabs and LF are dropped wherever they stand, even between digits: 1, tab, 2 reads as
    // 12. A CR is not, and ends the number; see its own row below.
    QTest::newRow("blanks, tabs, LF anywhere")   << u" 1\t2\n"_s   << u"12"_s;
    QTest::newRow("blank between sign and digits") << u"- 3"_s     << u"-3"_s;
    QTest::newRow("text after the number")       << u"3行"_s       << u"3"_s;
    QTest::newRow("no leading number")           << u"abc"_s       << u"0"_s;
    QTest::newRow("empty answer")                << QString()      << u"0"_s;
    QTest::newRow("sign alone")                  << u"-"_s         << u"0"_s;
    QTest::newRow("two signs")                   << u"--3"_s       << u"0"_s;
    QTest::newRow("plus sign")                   << u"+5"_s        << u"5"_s;
    QTest::newRow("leading zeros")               << u"007"_s       << u"7"_s;
    // A fraction of exactly one half goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
    // Anything beyond the half, as in 2.5000001, rounds up, and trailing zeros as in 2.500 leave
    // it a half.
    QTest::newRow("2.5 halves to even 2")        << u"2.5"_s       << u"2"_s;
    QTest::newRow("3.5 halves to even 4")        << u"3.5"_s       << u"4"_s;
    QTest::newRow("1.5 halves to even 2")        << u"1.5"_s       << u"2"_s;
    QTest::newRow("0.5 halves to even 0")        << u".5"_s        << u"0"_s;
    QTest::newRow("trailing zeros keep a half")  << u"2.500"_s     << u"2"_s;
    QTest::newRow("just above a half")           << u"2.5000001"_s << u"3"_s;
    QTest::newRow("below a half")                << u"2.49999"_s   << u"2"_s;
    QTest::newRow("-2.5 to -2")                  << u"-2.5"_s      << u"-2"_s;
    // Rounds to zero and drops the sign, so the result is 0 and not -0.
    QTest::newRow("-0.4 is zero without sign")   << u"-0.4"_s      << u"0"_s;
    QTest::newRow("-0.6 to -1")                  << u"-0.6"_s      << u"-1"_s;
    // Reading stops at the first character that cannot continue the number. Here 1.2 is read and
    // rounds to 1; in the same way 1E2 stops at the E and &H10 before any digit, which gives 0.
    QTest::newRow("point ends at a second point") << u"1.2.9"_s    << u"1"_s;
    QTest::newRow("point with no fraction")      << u"2."_s        << u"2"_s;
    QTest::newRow("no exponent")                 << u"1E2"_s       << u"1"_s;
    QTest::newRow("no radix prefix")             << u"&H10"_s      << u"0"_s;
    QTest::newRow("full-width digits")           << u"１２"_s      << u"12"_s;
    QTest::newRow("full-width minus")            << u"－３"_s      << u"-3"_s;
    QTest::newRow("full-width plus")             << u"＋４"_s      << u"4"_s;
    QTest::newRow("full-width point")            << u"２．５"_s    << u"2"_s;
    QTest::newRow("full-width blank")            << u"１\u3000２"_s << u"12"_s;
    QTest::newRow("CR is no blank")              << u"1\r2"_s      << u"1"_s;
    QTest::newRow("beyond every integer type")   << u"99999999999999999999"_s << u"99999999999999999999"_s;
    // The whole part is odd, so the half rounds up, and the carry runs through all the nines and
    // adds a digit.
    QTest::newRow("rounding carries into a new digit") << u"999999999999999999999.5"_s << u"1000000000000000000000"_s;
    QTest::newRow("far below zero")              << u"-99999999999999999999"_s << u"-99999999999999999999"_s;
    // clang-format on
}

void TestSearch::readLineNumber()
{
    QFETCH(QString, answer);
    QFETCH(QString, number);
    // The :: is needed: inside the class the plain name means this test slot, which hides the
    // function being tested.
    QCOMPARE(::readLineNumber(answer), number);
}

void TestSearch::goToLinePutsTheCaretAtTheLineStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    // Expected caret as a zero-based offset, with CR and LF counting as a character each.
    QTest::addColumn<int>("caret");

    // Here the lines start at 0, 4 and 8, in the four-line text below at 0, 3, 6 and 9.
    const QString three = u"ab\r\ncd\r\nef"_s;
    const QString four = u"a\r\nb\r\nc\r\nd"_s;
    // clang-format off
    QTest::newRow("line 2")                      << three << u"2"_s    << 4;
    QTest::newRow("line 3")                      << three << u"3"_s    << 8;
    QTest::newRow("line 1")                      << three << u"1"_s    << 0;
    // Zero, negative numbers and answers without a number all go to the start of the text, and no
    // message is shown for them.
    QTest::newRow("0")                           << three << u"0"_s    << 0;
    QTest::newRow("negative")                    << three << u"-3"_s   << 0;
    QTest::newRow("empty answer, as from Cancel") << three << QString() << 0;
    QTest::newRow("no leading number")           << three << u"abc"_s  << 0;
    QTest::newRow("line 1 of the empty text")    << QString() << u"1"_s << 0;
    QTest::newRow("the empty last line")         << u"ab\r\n"_s << u"2"_s << 4;
    QTest::newRow("2.5 goes to line 2")          << four << u"2.5"_s   << 3;
    QTest::newRow("3.5 goes to line 4")          << four << u"3.5"_s   << 9;
    QTest::newRow("1.5 goes to line 2")          << four << u"1.5"_s   << 3;
    QTest::newRow("full-width digit")            << four << u"３"_s    << 6;
    QTest::newRow("number before other text")    << four << u"3行"_s   << 6;
    QTest::newRow("far below line 1")            << four << u"-99999999999999999999"_s << 0;
    QTest::newRow("lone CR and LF end no line")  << u"a\rb\nc\r\nd"_s << u"2"_s << 7;
    QTest::newRow("a wrapped line is one line")  << QString(3000, u'x') + u"\r\nb"_s << u"2"_s << 3002;
    // clang-format on
}

void TestSearch::goToLinePutsTheCaretAtTheLineStart()
{
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(int, caret);
    Editor app(u"|"_s);
    app.box().setText(text);
    // Starts with a selection away from the start of the text, so that a caret at 0 and an empty
    // selection afterwards are the work of the command.
    app.box().setSelStart(1);
    app.box().setSelLength(2);
    app.platform.answerInput(answer);
    app.form.menToolGyou->trigger();

    // Exactly one box, the question for the line. A message about a missing line would be a second
    // one.
    QCOMPARE(app.platform.shown.size(), 1);
    QCOMPARE(app.platform.shown[0].kind, ScriptedPlatform::Kind::Input);
    QCOMPARE(app.platform.shown[0].prompt, u"行を指定してください"_s);
    QCOMPARE(app.platform.shown[0].title, u"行へ移動"_s);
    QCOMPARE(app.box().SelStart(), caret);
    QCOMPARE(app.box().SelLength(), 0);
}

void TestSearch::goToMissingLineShowsTheMessage_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("one beyond the last line")  << u"a[b]\r\ncd\r\nef"_s << u"4"_s   << u"4行目は存在しません"_s;
    QTest::newRow("beyond the empty last line") << u"ab\r\n|"_s        << u"3"_s   << u"3行目は存在しません"_s;
    QTest::newRow("empty text")                << u"|"_s               << u"2"_s   << u"2行目は存在しません"_s;
    // The text has three lines and 3.5 rounds to 4. The message names the rounded number, not the
    // answer as typed.
    QTest::newRow("the rounded number is shown") << u"a|b\r\ncd\r\nef"_s << u"3.5"_s << u"4行目は存在しません"_s;
    QTest::newRow("full-width digits as read")  << u"|ab"_s            << u"１２"_s << u"12行目は存在しません"_s;
    QTest::newRow("the largest int")           << u"|ab"_s             << u"2147483647"_s << u"2147483647行目は存在しません"_s;
    // One more than the largest 32-bit int. The number has to be found missing without wrapping
    // round to a negative one, which would move the caret to the start.
    QTest::newRow("just beyond the int range") << u"|ab"_s             << u"2147483648"_s << u"2147483648行目は存在しません"_s;
    QTest::newRow("beyond every integer type") << u"|ab"_s             << u"99999999999999999999"_s << u"99999999999999999999行目は存在しません"_s;
    // clang-format on
}

void TestSearch::goToMissingLineShowsTheMessage()
{
    QFETCH(QString, state);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    Editor app(state);
    app.platform.answerInput(answer);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menToolGyou->trigger();

    // The question comes first and the message second, hence index 1 below.
    QCOMPARE(app.platform.shown.size(), 2);
    const ScriptedPlatform::Shown &shown = app.platform.shown[1];
    QCOMPARE(shown.prompt, message);
    QCOMPARE(shown.title, app.platform.title());
    QCOMPARE(shown.buttons, MsgButtons::Ok);
    QCOMPARE(visible(drawn(app.box())), visible(state));
}

void TestSearch::linesAreThoseTheLineBreakSearchFinds()
{
    // The oracle: line breaks found by FindFrom one after another, each search from the LF.
    for (const QString &text : allStrings(u"a\r\n", 7)) {
        // Zero-based offsets of the line starts. The first line starts at 0 whatever the text
        // holds, even when it is empty.
        QList<int> starts{0};
        for (int q = FindFrom(text, u"\r\n", 1); q != 0; q = FindFrom(text, u"\r\n", q + 1))
            starts.append(q + 1);
        const auto lines = int(starts.size());
        QCOMPARE(lineCount(text), text.isEmpty() ? 0 : lines);
        for (int line = 1; line <= lines; ++line)
            QCOMPARE(lineStart(text, line), std::optional(starts[line - 1]));
        // One past the last line gives no value, which sets a missing line apart from a line at
        // offset 0.
        QCOMPARE(lineStart(text, lines + 1), std::optional<int>());
    }
}

void TestSearch::lineCountCountsLogicalLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("empty text")                << QString()                 << u"0行"_s;
    QTest::newRow("one line")                  << u"abc"_s                  << u"1行"_s;
    QTest::newRow("ending with a line break")  << u"abc\r\n"_s              << u"2行"_s;
    QTest::newRow("a line break alone")        << u"\r\n"_s                 << u"2行"_s;
    QTest::newRow("lone LF ends no line")      << u"a\nb"_s                 << u"1行"_s;
    // Of the line ends in this text only the final CR LF pair counts, and the empty line after it
    // makes the second.
    QTest::newRow("lone CR ends no line")      << u"a\rb\n\r\n"_s           << u"2行"_s;
    QTest::newRow("a wrapped line is one line") << QString(3000, u'x')      << u"1行"_s;
    // 40000 line breaks make 40001 lines, because the empty piece after the last break is a line
    // as well.
    QTest::newRow("beyond 16-bit positions")   << repeated(u"x\r\n", 40000) << u"40001行"_s;
    // clang-format on
}

void TestSearch::lineCountCountsLogicalLines()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Editor app(u"|"_s);
    app.box().setText(text);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menToolCountGyou->trigger();
    QCOMPARE(app.onlyMessage(u"行数"_s), message);
}

void TestSearch::characterCountsLeaveLineBreaksOut_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("selectionOnly");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("whole text without its line breaks") << u"ab\r\ncd|"_s   << false << u"4文字"_s;
    QTest::newRow("whole text, not the selection")      << u"a[b]c"_s       << false << u"3文字"_s;
    // Only CR LF pairs are left out of the count. A CR or LF on its own is counted, so a, CR, b,
    // LF, c gives 5.
    QTest::newRow("lone CR and LF count as characters") << u"a\rb\nc|"_s    << false << u"5文字"_s;
    QTest::newRow("empty text")                         << u"|"_s           << false << u"0文字"_s;
    // The text is 60000 characters long. Without its 20000 pairs of CR and LF, 20000 remain.
    QTest::newRow("beyond 16-bit positions")            << repeated(u"あ\r\n", 20000) + u'|' << false << u"20000文字"_s;
    QTest::newRow("nothing selected")                   << u"ab|c"_s        << true  << u"0文字"_s;
    // The selection is four characters long, b, CR, LF, c, and two of them count.
    QTest::newRow("selection across a line break")      << u"a[b\r\nc]d"_s  << true  << u"2文字"_s;
    // clang-format on
}

void TestSearch::characterCountsLeaveLineBreaksOut()
{
    QFETCH(QString, state);
    QFETCH(bool, selectionOnly);
    QFETCH(QString, message);
    Editor app(state);
    app.platform.answerMessage(MsgAnswer::Ok);
    (selectionOnly ? app.form.menToolCountSelect : app.form.menToolCountAll)->trigger();
    QCOMPARE(app.onlyMessage(selectionOnly ? u"文字数[選択範囲]"_s : u"文字数[全体]"_s), message);
    // Counting only reads: text, caret and selection stay as they were.
    QCOMPARE(visible(drawn(app.box())), visible(state));
}

void TestSearch::dateStampReplacesTheSelection_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("stamped");
    // clang-format off
    QTest::newRow("inserted at the caret")      << u"C"_s     << u"ab|"_s    << u"ab2002/05/03 (金) 9:05:07|"_s;
    QTest::newRow("replacing the selection")    << u"C"_s     << u"a[bc]d"_s << u"a2002/05/03 (金) 9:05:07|d"_s;
    QTest::newRow("in the system's own locale") << u"de_DE"_s << u"ab|"_s    << u"ab03.05.02 (金) 09:05:07|"_s;
    // clang-format on
}

void TestSearch::dateStampReplacesTheSelection()
{
    QFETCH(QString, locale);
    QFETCH(QString, state);
    QFETCH(QString, stamped);
    Editor app(state);
    // Has to be set before the command is triggered, since the stamp is rendered in the platform's
    // locale at that moment.
    app.platform.systemLocale = QLocale(locale);
    const QString text = app.box().Text();
    const int caret = app.box().SelStart();
    app.form.menToolDate->trigger();

    QCOMPARE(drawn(app.box()), stamped);
    // As with the replace commands, the snapshot holds the text and the start of the selection
    // from before the stamp, ready for undo.
    QCOMPARE(app.form.tmptxt, std::optional(text));
    QCOMPARE(app.form.tmpcur, caret);
    QVERIFY(app.form.ChgFlg());
    QVERIFY(app.platform.shown.isEmpty());
}

void TestSearch::dateStampFollowsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("stamp");

    // A Friday with one-digit month, day, hour, minute and second, so the rows show which fields
    // each locale pads with zeros.
    const QDateTime friday(QDate(2002, 5, 3), QTime(9, 5, 7));
    // clang-format off
    QTest::newRow("C locale: the Japanese formats") << u"C"_s     << friday << u"2002/05/03 (金) 9:05:07"_s;
    QTest::newRow("Japanese")                       << u"ja_JP"_s << friday << u"2002/05/03 (金) 9:05:07"_s;
    // The short time format of this locale has no seconds, so the stamp adds them, before the AM.
    // The weekday stays Japanese in all the locales tested.
    QTest::newRow("US English, seconds added")      << u"en_US"_s << friday << u"5/3/02 (金) 9:05:07 AM"_s;
    QTest::newRow("German")                         << u"de_DE"_s << friday << u"03.05.02 (金) 09:05:07"_s;
    QTest::newRow("Finnish, points between fields") << u"fi_FI"_s << friday << u"3.5.2002 (金) 9.05.07"_s;
    // Sunday is 7 in QDate::dayOfWeek(), the one day whose number has to be wrapped when the week
    // is counted from Sunday.
    QTest::newRow("Sunday, afternoon")              << u"C"_s     << QDateTime(QDate(2002, 5, 5), QTime(21, 0, 59)) << u"2002/05/05 (日) 21:00:59"_s;
    QTest::newRow("Saturday, midnight")             << u"C"_s     << QDateTime(QDate(2002, 5, 4), QTime(0, 0))      << u"2002/05/04 (土) 0:00:00"_s;
    // clang-format on
}

void TestSearch::dateStampFollowsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, moment);
    QFETCH(QString, stamp);
    QCOMPARE(dateStamp(moment, QLocale(locale)), stamp);
}

void TestSearch::dateStampOnWindowsIsTheSystemsOwnRendering_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::newRow("Friday morning") << QDateTime(QDate(2002, 5, 3), QTime(9, 5, 7));
    QTest::newRow("Sunday afternoon") << QDateTime(QDate(2002, 5, 5), QTime(21, 0, 59));
}

void TestSearch::dateStampOnWindowsIsTheSystemsOwnRendering()
{
#ifdef Q_OS_WIN
    // The real platform's stamp against the system's own short date and time, in the user's
    // formats as set in the control panel.
    QFETCH(QDateTime, moment);
    const QDate date = moment.date();
    const QTime time = moment.time();
    // The fields must stand in the order SYSTEMTIME declares them, with the weekday between month
    // and day. It counts from Sunday as 0 while QDate counts Monday as 1 up to Sunday as 7, so % 7
    // turns 7 into 0 and leaves Friday at 5.
    const SYSTEMTIME system = {WORD(date.year()),
                               WORD(date.month()),
                               WORD(date.dayOfWeek() % 7),
                               WORD(date.day()),
                               WORD(time.hour()),
                               WORD(time.minute()),
                               WORD(time.second()),
                               0};
    wchar_t shortDate[100];
    wchar_t timeOfDay[100];
    // A null locale name means the user's default locale, and a null format string its own format.
    // Both functions return 0 on failure, which fails the check before an unfilled buffer is read.
    QVERIFY(GetDateFormatEx(nullptr, DATE_SHORTDATE, &system, nullptr, shortDate, 100, nullptr));
    QVERIFY(GetTimeFormatEx(nullptr, 0, &system, nullptr, timeOfDay, 100));
    // YoubiStr counts from Sunday as 1, hence the + 1: Sunday gives 7 % 7 + 1 = 1 and Friday 5 % 7
    // + 1 = 6.
    QCOMPARE(dateStamp(moment, QtPlatform().locale()),
             QString::fromWCharArray(shortDate) + u" ("_s + YoubiStr(date.dayOfWeek() % 7 + 1)
                 + u") "_s + QString::fromWCharArray(timeOfDay));
#else
    QSKIP("Windows only: the system's own rendering is GetDateFormatEx and GetTimeFormatEx");
#endif
}

void TestSearch::commandsWithoutFocusedEditBoxReportIt()
{
    // With the dialog active, no edit box has the focus in the active window.
    Editor app(u"a[b]c"_s);
    frmReplace *dialog = app.openReplace({});
    // The case under test exists only once the dialog is the active window. Until then the edit
    // box could still have the focus and the commands would simply run.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    const QString noFocus = u"入力先のテキストボックスにフォーカスがありません。"_s;
    for (QAction *command : {app.form.menToolGyou,
                             app.form.menToolCountAll,
                             app.form.menToolCountSelect,
                             app.form.menToolDate}) {
        // Empties the record for each command, since onlyMessage() expects a single box. For go to
        // line this also shows that the report comes instead of the question for the line.
        app.platform.shown.clear();
        app.platform.answerMessage(MsgAnswer::Ok);
        command->trigger();
        QCOMPARE(app.onlyMessage(), noFocus);
    }
    // The date stamp ran its other steps: the snapshot was taken.
    QCOMPARE(app.form.tmptxt, std::optional(u"abc"_s));
    // The stamp itself was not inserted, so the b is still there and still selected.
    QCOMPARE(drawn(app.box()), u"a[b]c"_s);
}

// Supplies main() with an application object and runs the slots. The .moc include below brings in
// the generated meta-object code, which a Q_OBJECT class defined in a .cpp file needs in order to
// link.
QTEST_MAIN(TestSearch)
#include "test_search.moc"
