/*
 * Checks the HTML tools: colour codes, gradient markup and its dialog, the line break and BR
 * conversions, the page in the browser, and the snippet file with its dialog. Functions such as
 * MakeGrade and snippetBody are tested by tables of input and result. Most commands and dialogs
 * run through Editor, a started program whose text, caret and selection are given as one string
 * such as "ab[cd]e", and are read back in the same form with drawn(). Answers have to be queued
 * before the click or trigger that asks for them; afterwards the platform's shown and urls tell
 * what happened. Commands that change the text are also checked for their snapshot: form.tmptxt
 * and form.tmpcur must hold the text and caret position from just before the command.
 */
#include "core/failures.h"
#include "support/appfixture.h"
#include "support/darktheme.h"
#include "support/drawnstate.h"
#include "support/filebytes.h"
#include "text/cp932.h"
#include "tools/frmgrade.h"
#include "tools/frmhtmluser.h"
#include "tools/htmlcolorcode.h"
#include "tools/makegrade.h"
#include "tools/snippetfile.h"
#include "ui/colorref.h"
#include "ui/editbox.h"
#include "ui/editboxmarks.h"
#include "ui/qtplatform.h"
#include "ui/twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include <cmath>

#ifdef Q_OS_UNIX
#    include <sys/stat.h>
#endif
#ifdef Q_OS_WIN
#    include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The first file belongs to the tests, which expect its exact names and bodies; the second is the
// one delivered with the program and is held only to general rules, so its snippets can be edited
// without changing the tests.
const QString kWorkedExample = QStringLiteral(KTPON_FIXTURES "/html/worked-example.txt");
const QString kShippedSnippets = QStringLiteral(KTPON_DATA "/InstDat.txt");

// Places something that is not a regular file at path: a "folder", or a named "pipe" that nothing
// writes to.
bool placeNonFile(const QString &path, const QString &kind)
{
    // An unknown kind, or a pipe where the system has none, gives false. Callers check this, so a
    // test cannot go on with nothing placed.
    if (kind == u"folder")
        return QDir().mkdir(path);
#ifdef Q_OS_UNIX
    if (kind == u"pipe")
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
    return false;
}

// The number of file descriptors the test process holds open; on Windows, of its handles.
int openFileCount()
{
#ifdef Q_OS_WIN
    // The call reports failure by returning zero, which is passed on as -1 so that it cannot be
    // taken for a real count.
    DWORD handles = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &handles) ? int(handles) : -1;
#else
    // The entries are links to whatever is open. QDir::System is needed to count those that lead
    // to sockets, pipes and the like, which QDir::Files alone leaves out. Listing the folder opens
    // a descriptor of its own, but it does so at each call, so a comparison of two counts is not
    // disturbed.
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System).size());
#endif
}

// One element of gradient markup: the character and the colour code it carries.
struct MarkupElement
{
    // A string and not a QChar, because one element may carry a surrogate pair, which is two
    // UTF-16 units.
    QString character;
    QString code;
};

// The elements of gradient markup, or an empty list when the markup is not made of elements of
// the form <FONT COLOR="#RRGGBB">c</FONT> from start to end.
QList<MarkupElement> markupElements(const QString &markup)
{
    // The lazy (.+?) ends at the nearest </FONT>, so neighbouring elements are not joined, and the
    // option lets the character be a CR or LF. Hex digits in lower case do not match, so they are
    // rejected too.
    static const QRegularExpression element(u"<FONT COLOR=\"(#[0-9A-F]{6})\">(.+?)</FONT>"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    QList<MarkupElement> elements;
    qsizetype next = 0;
    for (const QRegularExpressionMatch &match : element.globalMatch(markup)) {
        // Each match must begin where the one before ended. Stray text between elements would
        // otherwise be skipped silently by the search.
        if (match.capturedStart() != next)
            return {};
        elements.append({match.captured(2), match.captured(1)});
        next = match.capturedEnd();
    }
    // The same test for the end: text after the last element makes the whole markup invalid. Empty
    // markup passes and also gives an empty list, so callers that need elements must check for
    // that.
    return next == markup.size() ? elements : QList<MarkupElement>();
}

// Keeps the colours alone, so that a whole row of the table can be compared in one step and the
// failure names the first differing index.
QStringList codesOf(const QList<MarkupElement> &elements)
{
    QStringList codes;
    for (const MarkupElement &element : elements)
        codes.append(element.code);
    return codes;
}

// What the preview draws: the characters it stands for (a mark of the edit box as the character
// it marks), the colour of each, and the number of lines of the preview's document.
struct DrawnPreview
{
    // characters counts UTF-16 units while colors has one entry per character. For "a😀b" the sizes
    // are 4 and 3, so the two cannot be walked with the same index.
    QString characters;
    QList<QColor> colors;
    int blocks = 0;
};

// Walks the document block by block and, inside a block, fragment by fragment, a fragment being a
// run of text with one format. The colour is therefore read once per fragment format but recorded
// for each character in it.
DrawnPreview previewOf(const QTextEdit &preview)
{
    DrawnPreview drawnPreview;
    const QTextDocument *document = preview.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        ++drawnPreview.blocks;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            for (qsizetype i = 0; i < text.size(); ++i) {
                // The edit box puts U+FFFC in the document where it draws a mark and keeps the
                // marked character in the text format. Without this step each mark would read as
                // the same replacement character.
                const bool mark = text[i] == QChar::ObjectReplacementCharacter;
                drawnPreview.characters += mark ? EditBoxMarks::characterOf(fragment.charFormat())
                                                : text[i];
                // The second half of a surrogate pair adds to the text but not to the colours, so
                // that a pair counts once, as it does in the markup. A lone low surrogate still
                // gets its own entry.
                if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
                    continue;
                drawnPreview.colors.append(fragment.charFormat().foreground().color());
            }
        }
    }
    return drawnPreview;
}

// A started editor whose document holds the drawn state and counts as unchanged.
class Editor : public AppFixture
{
public:
    // The order counts: the document exists after start(), and placing the text makes it changed,
    // so cleared() comes last. A later ChgFlg() then speaks for the tested command alone.
    explicit Editor(const QString &state = u"|"_s)
    {
        start();
        setDrawn(box(), state);
        form.document().cleared();
    }

    // The open (shown) dialog of type Dialog, or nullptr.
    template<class Dialog>
    Dialog *openDialog() const
    {
        // Closed dialogs can linger among the top-level windows until the event loop deletes them;
        // the visibility test passes over them, so a reopened dialog is found and not its
        // predecessor.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<Dialog *>(window); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // With the dialog already open the command shows that same one, so a second call returns the
    // same pointer and keeps what was typed.
    frmGrade *openGrade()
    {
        form.menToolHtmlGrade->trigger();
        return openDialog<frmGrade>();
    }

    // Opening the dialog reads the default snippet file at once. Where that file is not there a
    // message comes during this call, and its answer must be queued first.
    frmHtmlUser *openSnippets()
    {
        form.menToolInsert->trigger();
        return openDialog<frmHtmlUser>();
    }

    // Makes another window the active one, so that no edit box has the focus in the active window.
    bool activateAnotherWindow(QWidget &other)
    {
        // The caller owns the window and must keep it alive through the command under test. The
        // result has to be checked: if the activation fails, the edit box may still have the focus
        // and the test would examine the wrong case.
        other.show();
        other.activateWindow();
        return QTest::qWaitForWindowActive(&other);
    }

    // Copies a snippet file to the program's folder as its default snippet file.
    bool installSnippets(const QString &source)
    {
        // QFile::copy does not replace an existing file but returns false, so this works once per
        // fixture. It has to come before openSnippets(), which reads the file.
        return QFile::copy(source, path(u"InstDat.txt"_s));
    }
};

// Reads the name through snippetName() and not from the item's text, because the text shown for a
// long name is shortened.
QStringList listedNames(const QListWidget &list)
{
    QStringList names;
    for (int row = 0; row < list.count(); ++row)
        names.append(frmHtmlUser::snippetName(*list.item(row)));
    return names;
}

// Selects a name of the list as a user does, by clicking it.
void clickName(QListWidget &list, int row)
{
    // visualItemRect() is in the viewport's coordinates, and the viewport is the widget that
    // receives the mouse, so the click is sent there and not to the list.
    const QRect place = list.visualItemRect(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place.center());
}

// Double-clicks a name of the list with the events a real double click gives: a click, then a
// second press that comes with the double-click event.
void doubleClickName(QListWidget &list, int row)
{
    QWidget *viewport = list.viewport();
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // sendEvent() delivers the event before it returns, so the dialog has already reacted when the
    // release follows. The event states the left button both as its cause and as held down.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick,
                            at,
                            viewport->mapToGlobal(at),
                            Qt::LeftButton,
                            Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(viewport, &doubleClick);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

} // namespace

// A slot that needs the program builds its own Editor or AppFixture, so no document, dialog,
// colour or queued answer is carried from one test or row to the next.
class TestHtml : public QObject
{
    Q_OBJECT
private slots:
    void htmlColorCodeIsRedGreenBlueInUpperCase_data();
    void htmlColorCodeIsRedGreenBlueInUpperCase();
    void colorCommandPutsTheCodeInPlaceOfTheSelection_data();
    void colorCommandPutsTheCodeInPlaceOfTheSelection();
    void colorCommandCancelledChangesNothing();
    void colorCommandWithoutFocusedBoxReportsItAfterTheSnapshot();

    void makeGradeColoursEveryCharacterInEvenSteps_data();
    void makeGradeColoursEveryCharacterInEvenSteps();
    void makeGradeWritesThirtyCharacterElementsUnescaped_data();
    void makeGradeWritesThirtyCharacterElementsUnescaped();
    void gradeDialogFollowsItsDesignWithThePreviewBelow();
    void gradeDialogTakesTheSelectionOnlyWhenLoaded();
    void gradeColourButtonsShareTheDialogsOwnColourDialog();
    void gradeRandomColoursReseedAndStayBelowFF();
    void platformReseedsWithinOneTickStillDiffer();
    void gradeOkInsertsAtTheSelectionAndStaysOpen();
    void gradeOkWithEmptyTextDeletesTheSelection();
    void gradePreviewDrawsTheColoursOkInserts_data();
    void gradePreviewDrawsTheColoursOkInserts();
    void gradeEscPressesOkAndCancelUnloads();
    void gradePreviewIsReadableUnderADarkTheme();

    void brConversionsActOnSelectionOrWholeText_data();
    void brConversionsActOnSelectionOrWholeText();
    void brConversionWithoutFocusedBoxConvertsTheWholeTextAndReportsIt();

    void browseShowsTheSavedPageByItsAbsoluteUrl_data();
    void browseShowsTheSavedPageByItsAbsoluteUrl();
    void browseAsksToSaveAChangedOrNewPageFirst_data();
    void browseAsksToSaveAChangedOrNewPageFirst();
    void browseOfASavedPageThatCannotBeShownSaysWhy_data();
    void browseOfASavedPageThatCannotBeShownSaysWhy();

    void workedExampleListsNamesAndBodies_data();
    void workedExampleListsNamesAndBodies();
    void snippetFileRules_data();
    void snippetFileRules();
    void snippetDialogShowsTheWorkedExample();
    void missingDefaultSnippetFileIsReportedAndBrowseStillWorks();
    void defaultSnippetFileThatIsNoFileIsReported_data();
    void defaultSnippetFileThatIsNoFileIsReported();
    void unreadableBrowsedFileGivesAnEmptyListWithoutMessage_data();
    void unreadableBrowsedFileGivesAnEmptyListWithoutMessage();
    void snippetOkInsertsTheEditedPreviewAndStaysOpen();
    void snippetDoubleClickAndEscInsert();
    void snippetListShowsALongNameWholeAsItsTooltip();
    void snippetFileGoneAfterTheListEmptiesThePreview();
    void snippetFileWrittenInUtf8ShowsItsNamesAndBodies();
    void badSnippetFilesNeitherCrashNorLeakTheFile_data();
    void badSnippetFilesNeitherCrashNorLeakTheFile();
    void shippedSnippetFileIsCp932WithCrLf();
    void shippedSnippetsAreBalancedHtml();
};

// Colour codes ------------------------------------------------------------------------------

void TestHtml::htmlColorCodeIsRedGreenBlueInUpperCase_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QString>("code");
    // clang-format off
    QTest::newRow("black")              << 0x000000u << u"#000000"_s;
    QTest::newRow("red 255")            << 0x0000FFu << u"#FF0000"_s;
    QTest::newRow("green 255")          << 0x00FF00u << u"#00FF00"_s;
    QTest::newRow("blue 255")           << 0xFF0000u << u"#0000FF"_s;
    QTest::newRow("red 1")              << 0x000001u << u"#010000"_s;
    QTest::newRow("blue 1")             << 0x010000u << u"#000001"_s;
    // The number holds red in its lowest byte: 0x563412 splits into 12, 34 and 56 for red, green
    // and blue and gives #123456. Colours answered by the platform in the later tests are to be
    // read in the same way.
    QTest::newRow("bytes in reverse")   << 0x563412u << u"#123456"_s;
    QTest::newRow("upper case, never lower") << 0x0F0F0Fu << u"#0F0F0F"_s;
    QTest::newRow("white")              << 0xFFFFFFu << u"#FFFFFF"_s;
    // clang-format on
}

void TestHtml::htmlColorCodeIsRedGreenBlueInUpperCase()
{
    QFETCH(quint32, color);
    QFETCH(QString, code);
    QCOMPARE(HtmlColorCode(color), code);
}

void TestHtml::colorCommandPutsTheCodeInPlaceOfTheSelection_data()
{
    // In state and after, | is the caret and [ ] enclose the selection. After the command the
    // caret stands behind the inserted code.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("after");
    // clang-format off
    QTest::newRow("three characters selected") << u"ab[cde]f"_s << u"ab#123456|f"_s;
    QTest::newRow("caret only")                << u"ab|c"_s     << u"ab#123456|c"_s;
    QTest::newRow("selection over a line break") << u"a[b\r\nc]d"_s << u"a#123456|d"_s;
    // clang-format on
}

void TestHtml::colorCommandPutsTheCodeInPlaceOfTheSelection()
{
    QFETCH(QString, state);
    QFETCH(QString, after);
    Editor app(state);
    // Taken before the command as the expected snapshot: for "ab[cde]f" that is the text abcdef
    // and position 2, the start of the selection.
    const QString before = app.box().Text();
    const int caret = app.box().SelStart();
    // Two answers for the two times the command is triggered; they are used up in this order.
    app.platform.answerColor(0x563412);
    app.platform.answerColor(0xABCDEF);
    app.form.menToolHtmlColor->trigger();

    QCOMPARE(visible(drawn(app.box())), visible(after));
    QCOMPARE(app.form.tmptxt, std::optional<QString>(before));
    QCOMPARE(app.form.tmpcur, caret);
    QVERIFY(app.form.ChgFlg());
    const CommonDialogSettings &shown = app.platform.shown.constFirst().dialog;
    QVERIFY(shown.CancelError);
    QCOMPARE(shown.Flags, 3);
    QCOMPARE(shown.Color, 0u);

    // The main window's dialog object opens on the colour last chosen through it.
    app.form.menToolHtmlColor->trigger();
    QCOMPARE(app.platform.shown.size(), 2);
    QCOMPARE(app.platform.shown[1].dialog.Color, 0x563412u);
    // The second code lands right behind the first, because the caret was left there. 0xABCDEF has
    // EF in its lowest byte, so it is written as #EFCDAB.
    QVERIFY(app.box().Text().contains(u"#123456#EFCDAB"_s));
}

void TestHtml::colorCommandCancelledChangesNothing()
{
    Editor app(u"ab[cd]e"_s);
    // Values that the command could not produce itself: its own snapshot would be abcde and 2. If
    // they survive, no snapshot was taken.
    app.form.tmptxt = u"older"_s;
    app.form.tmpcur = 3;
    app.platform.cancel(ScriptedPlatform::Kind::Color);
    app.form.menToolHtmlColor->trigger();

    QCOMPARE(drawn(app.box()), u"ab[cd]e"_s);
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"older"_s));
    QCOMPARE(app.form.tmpcur, 3);
    QVERIFY(!app.form.ChgFlg());
    QCOMPARE(app.platform.shown.size(), 1);
}

void TestHtml::colorCommandWithoutFocusedBoxReportsItAfterTheSnapshot()
{
    Editor app(u"ab|c"_s);
    QWidget elsewhere;
    QVERIFY(app.activateAnotherWindow(elsewhere));
    app.platform.answerColor(0x0000FF);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menToolHtmlColor->trigger();

    // The colour dialog is shown first and the message second, so the missing focus is noticed
    // only after a colour has been chosen.
    QCOMPARE(app.platform.shown.size(), 2);
    const ScriptedPlatform::Shown &message = app.platform.shown[1];
    QCOMPARE(message.kind, ScriptedPlatform::Kind::Message);
    QCOMPARE(message.prompt, describe(Failure::NoFocusedControl));
    QCOMPARE(message.buttons, MsgButtons::Ok);
    QCOMPARE(message.title, app.platform.title());
    // The snapshot is taken although nothing could be inserted afterwards, and the text itself
    // stays as it was.
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"abc"_s));
    QCOMPARE(app.box().Text(), u"abc"_s);
}

// MakeGrade ---------------------------------------------------------------------------------

void TestHtml::makeGradeColoursEveryCharacterInEvenSteps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("codes");

    // 7 - 0.28 u: 7, 6.72, 6.44, ... 0.28, and last a value just below 0.
    QStringList fading;
    // 26 characters make 25 steps, each 7 / 25 = 0.28. The nearest whole numbers form the runs in
    // this list: 6.72 still gives 7, 6.44 gives 6, 4.48 gives 4 and 0.28 gives 0. The last value
    // must not turn into a negative number when it is written in hex.
    for (int red : {7, 7, 6, 6, 6, 6, 5, 5, 5, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 1, 1, 1, 1, 0, 0})
        fading.append(u"#0%100000"_s.arg(red));
    // clang-format off
    QTest::newRow("two characters, black to white")
        << u"ab"_s << u"#000000"_s << u"#FFFFFF"_s << QStringList{u"#000000"_s, u"#FFFFFF"_s};
    QTest::newRow("127.5 becomes 128")
        << u"abc"_s << u"#000000"_s << u"#FFFFFF"_s << QStringList{u"#000000"_s, u"#808080"_s, u"#FFFFFF"_s};
    // Halves go to the even neighbour. FD is 253, and half of it, 126.5, becomes 126 or 7E, while
    // in the row above 255 / 2 = 127.5 becomes 128 or 80. Rounding halves up would give 7F here.
    QTest::newRow("126.5 becomes 126, not 127")
        << u"abc"_s << u"#000000"_s << u"#FD0000"_s << QStringList{u"#000000"_s, u"#7E0000"_s, u"#FD0000"_s};
    // 1F is 31, so the middle value is 15.5 and the even neighbour is 16, hex 10.
    QTest::newRow("15.5 becomes 16, written as two digits")
        << u"abc"_s << u"#000000"_s << u"#1F0000"_s << QStringList{u"#000000"_s, u"#100000"_s, u"#1F0000"_s};
    // Four steps of 63.75: red runs 255, 191.25, 127.5, 63.75, 0, written FF, BF, 80, 40, 00, and
    // blue runs the other way. Each channel is stepped and rounded on its own.
    QTest::newRow("red to blue in five steps")
        << u"abcde"_s << u"#FF0000"_s << u"#0000FF"_s
        << QStringList{u"#FF0000"_s, u"#BF0040"_s, u"#800080"_s, u"#4000BF"_s, u"#0000FF"_s};
    // With a single character there is no step between start and end, so the division by the
    // number of steps must not take place.
    QTest::newRow("one character takes the start colour")
        << u"x"_s << u"#123456"_s << u"#FFFFFF"_s << QStringList{u"#123456"_s};
    // CR and LF each get their own element, so there are four characters and three steps of 10
    // hex.
    QTest::newRow("CR and LF are coloured like any character")
        << u"a\r\nb"_s << u"#000000"_s << u"#303030"_s
        << QStringList{u"#000000"_s, u"#101010"_s, u"#202020"_s, u"#303030"_s};
    QTest::newRow("7 down to 0 over 26 characters: the last value, just below 0, is 00")
        << QString(26, u'z') << u"#070000"_s << u"#000000"_s << fading;
    // The pair takes two UTF-16 units but one place in the gradient, so the middle of three
    // characters is 80. Counting units would give four steps and cut the pair apart.
    QTest::newRow("a surrogate pair is one character, never split")
        << u"a😀b"_s << u"#000000"_s << u"#FFFFFF"_s << QStringList{u"#000000"_s, u"#808080"_s, u"#FFFFFF"_s};
    QTest::newRow("lower-case digits are read too")
        << u"ab"_s << u"#ff0000"_s << u"#00ff00"_s << QStringList{u"#FF0000"_s, u"#00FF00"_s};
    // The three fields are read by position. #12 fills red alone, and green and blue, lying past
    // the end of the string, are 0.
    QTest::newRow("short codes: a field beyond the end reads as 0")
        << u"ab"_s << u"#12"_s << u"#"_s << QStringList{u"#120000"_s, u"#000000"_s};
    // Each field is read on its own: GG is no number and gives 0 for red, while 12 and 34 are
    // still taken for green and blue.
    QTest::newRow("a field of non-digits reads as 0, the others are kept")
        << u"ab"_s << u"#GG1234"_s << u""_s << QStringList{u"#001234"_s, u"#000000"_s};
    QTest::newRow("empty text gives no element")
        << QString() << u"#000000"_s << u"#FFFFFF"_s << QStringList();
    // clang-format on
}

void TestHtml::makeGradeColoursEveryCharacterInEvenSteps()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, codes);
    const QString markup = MakeGrade(text, start, end);
    // markupElements() gives an empty list for anything out of shape, so comparing the codes also
    // checks the form of the whole markup.
    const QList<MarkupElement> elements = markupElements(markup);

    QCOMPARE(codesOf(elements), codes);
    // Joined again, the characters must give back the text, which shows that none was lost,
    // doubled or moved.
    QString characters;
    for (const MarkupElement &element : elements)
        characters += element.character;
    QCOMPARE(visible(characters), visible(text));
}

void TestHtml::makeGradeWritesThirtyCharacterElementsUnescaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("markup");
    // clang-format off
    QTest::newRow("a in pure red: one element of 30 characters")
        << u"a"_s << u"#FF0000"_s << u"#0000FF"_s << u"<FONT COLOR=\"#FF0000\">a</FONT>"_s;
    QTest::newRow("ab from black to white")
        << u"ab"_s << u"#000000"_s << u"#FFFFFF"_s
        << u"<FONT COLOR=\"#000000\">a</FONT><FONT COLOR=\"#FFFFFF\">b</FONT>"_s;
    // Escaping would turn < and & into several characters, so the text would differ and the count
    // of 30 for each element would no longer hold.
    QTest::newRow("markup characters are copied unescaped, a blank gets its element")
        << u"< &"_s << u"#000000"_s << u"#000000"_s
        << u"<FONT COLOR=\"#000000\"><</FONT><FONT COLOR=\"#000000\"> </FONT><FONT COLOR=\"#000000\">&</FONT>"_s;
    QTest::newRow("empty text gives the empty string")
        << QString() << u"#000000"_s << u"#FFFFFF"_s << QString();
    // clang-format on
}

void TestHtml::makeGradeWritesThirtyCharacterElementsUnescaped()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, markup);
    QCOMPARE(MakeGrade(text, start, end), markup);
    // An element is 22 characters of opening tag, one of text and 7 of closing tag. The product
    // holds because the texts in this table have only characters of one UTF-16 unit; a surrogate
    // pair would make an element of 31.
    QCOMPARE(MakeGrade(text, start, end).size(), 30 * text.size());
}

// The gradient dialog -----------------------------------------------------------------------

void TestHtml::gradeDialogFollowsItsDesignWithThePreviewBelow()
{
    Editor app(u"x[abc]y"_s);
    frmGrade *dialog = app.openGrade();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));

    QCOMPARE(dialog->windowTitle(), u"ぐらでーしょん"_s);
    // Without a parent the dialog is a window in its own right that the main window can cover, and
    // it is not deleted along with a parent widget.
    QVERIFY(dialog->parentWidget() == nullptr);
    QVERIFY(!dialog->isModal());
    // The selection at the time of opening, without the text around it.
    QCOMPARE(dialog->txtStr->text(), u"abc"_s);
    QCOMPARE(dialog->cmdHajime->text(), u"はじめの色"_s);
    QCOMPARE(dialog->cmdRnd->text(), u"ランダム"_s);
    QCOMPARE(dialog->cmdOwari->text(), u"おわりの色"_s);
    QCOMPARE(dialog->cmdOK->text(), u"OK"_s);
    QCOMPARE(dialog->btnCancel->text(), u"キャンセル"_s);
    QCOMPARE(dialog->lblHajime->text(), u"#000000"_s);
    QCOMPARE(dialog->lblOwari->text(), u"#000000"_s);
    QCOMPARE(dialog->picHajime->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(dialog->picOwari->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(dialog->cmdOK->isDefault());

    // The places are given in twips as in the design and converted by the same functions as for
    // the other forms. At 96 dots to the inch 15 twips are one pixel, so 5355 by 270 is 357 by 18.
    QCOMPARE(dialog->txtStr->geometry(), twipsRect(60, 120, 5355, 270));
    QCOMPARE(dialog->picHajime->geometry(), twipsRect(60, 480, 495, 615));
    QCOMPARE(dialog->lblOwari->geometry(), twipsRect(3660, 840, 1215, 195));
    QCOMPARE(dialog->cmdOK->geometry(), twipsRect(2940, 1200, 1215, 315));
    QCOMPARE(dialog->btnCancel->geometry(), twipsRect(4200, 1200, 1215, 315));
    QCOMPARE(dialog->width(), twipsToPixels(5505));
    // The preview lies below the design's client area, which grows downwards to hold it.
    const QRect preview = dialog->preview()->geometry();
    // 1590 twips is where the design's client area ends, 106 pixels at 96 dots to the inch. The
    // preview may start there or lower, so that it covers none of the designed controls.
    QVERIFY(preview.top() >= twipsToPixels(1590));
    QVERIFY(dialog->rect().contains(preview));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
}

void TestHtml::gradeDialogTakesTheSelectionOnlyWhenLoaded()
{
    Editor app(u"[one] two"_s);
    frmGrade *dialog = app.openGrade();
    QCOMPARE(dialog->txtStr->text(), u"one"_s);
    dialog->txtStr->setText(u"typed"_s);

    // The selection is changed while the dialog is open. Had the second openGrade() read it, the
    // typed text would have been replaced by "two".
    setDrawn(app.box(), u"one [two]"_s);
    app.form.activateWindow();
    QCOMPARE(app.openGrade(), dialog);
    QCOMPARE(dialog->txtStr->text(), u"typed"_s);
    QVERIFY(QTest::qWaitForWindowActive(dialog));

    // A closed dialog is hidden at once but deleted later, so the plain pointer can still be asked
    // for its visibility right after the click, before any event loop runs. The QPointer is there
    // to see the deletion at the end.
    QPointer<frmGrade> closed(dialog);
    dialog->btnCancel->click();
    QVERIFY(!dialog->isVisible());
    frmGrade *fresh = app.openGrade();
    QVERIFY(fresh);
    QCOMPARE(fresh->txtStr->text(), u"two"_s);
    QTRY_VERIFY(closed.isNull());
}

void TestHtml::gradeColourButtonsShareTheDialogsOwnColourDialog()
{
    Editor app;
    // Green is set in the main window's dialog object as a tell-tale: it would turn up in the
    // first colour dialog if the object were shared, and would be overwritten by the later
    // choices.
    app.form.CommonDialog1.Color = 0x00FF00;
    frmGrade *dialog = app.openGrade();
    app.platform.answerColor(0x563412);
    app.platform.answerColor(0x0000FF);
    // The third use is cancelled, so the start colour must stay as the first answer set it.
    app.platform.cancel(ScriptedPlatform::Kind::Color);
    dialog->cmdHajime->click();
    dialog->cmdOwari->click();
    dialog->cmdHajime->click();

    QCOMPARE(dialog->lblHajime->text(), u"#123456"_s);
    QCOMPARE(dialog->picHajime->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    QCOMPARE(dialog->lblOwari->text(), u"#FF0000"_s);
    QCOMPARE(dialog->picOwari->palette().color(QPalette::Window), QColor(Qt::red));
    QCOMPARE(app.platform.shown.size(), 3);
    for (const ScriptedPlatform::Shown &shown : app.platform.shown) {
        QVERIFY(shown.dialog.CancelError);
        QCOMPARE(shown.dialog.Flags, 3);
    }
    // Its own object starts at black, and each button opens on the colour the other chose last.
    QCOMPARE(app.platform.shown[0].dialog.Color, 0u);
    QCOMPARE(app.platform.shown[1].dialog.Color, 0x563412u);
    QCOMPARE(app.platform.shown[2].dialog.Color, 0x0000FFu);
    QCOMPARE(app.form.CommonDialog1.Color, 0x00FF00u);
}

void TestHtml::gradeRandomColoursReseedAndStayBelowFF()
{
    Editor app;
    frmGrade *dialog = app.openGrade();
    app.form.CommonDialog1.Color = 0x00FF00;
    // The largest float below 1, the highest value a draw can take.
    const float highest = std::nextafter(1.0f, 0.0f);
    // Six draws are used in order: red, green and blue of the start colour, then of the end
    // colour. Each is multiplied by 255 and cut down to a whole number: the highest gives 254 or
    // FE, 0.5 gives 127 or 7F, 0.1 gives 25 or 19 and 0.2 gives 51 or 33. FF is therefore never
    // reached.
    app.platform.randomDraws = {highest, 0.0f, 0.5f, 0.1f, 0.2f, highest};
    dialog->cmdRnd->click();

    // One click seeds the generator twice for its two colours, which is why two seedings in quick
    // succession must not repeat, as the next test checks on the real platform.
    QCOMPARE(app.platform.randomizeCount, 2);
    QVERIFY(app.platform.randomDraws.isEmpty());
    QCOMPARE(dialog->lblHajime->text(), u"#FE007F"_s);
    QCOMPARE(dialog->picHajime->palette().color(QPalette::Window), QColor(254, 0, 127));
    QCOMPARE(dialog->lblOwari->text(), u"#1933FE"_s);
    QCOMPARE(dialog->picOwari->palette().color(QPalette::Window), QColor(25, 51, 254));
    QVERIFY(app.platform.shown.isEmpty());

    // The dialog's colour object is untouched: the colour dialog still opens on black.
    app.platform.cancel(ScriptedPlatform::Kind::Color);
    dialog->cmdHajime->click();
    QCOMPARE(app.platform.shown.constFirst().dialog.Color, 0u);
}

void TestHtml::platformReseedsWithinOneTickStillDiffer()
{
    // Uses the real platform and not the scripted one. The four rounds pass far faster than a
    // clock tick, so a seed made from the time alone could repeat and give both random colours the
    // same value.
    QtPlatform platform;
    QList<float> draws;
    for (int i = 0; i < 4; ++i) {
        platform.randomize();
        draws << platform.rnd();
    }
    // Neighbours alone are compared: a value may come back later by chance, but two seedings in a
    // row must not give the same draw.
    for (int i = 1; i < draws.size(); ++i)
        QVERIFY2(draws[i] != draws[i - 1], "two re-seeds in a row gave the same draw");
}

void TestHtml::gradeOkInsertsAtTheSelectionAndStaysOpen()
{
    Editor app(u"[ab] cd"_s);
    frmGrade *dialog = app.openGrade();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // Only the end colour is chosen; the start stays black as designed, so the two letters come
    // out as 000000 and FFFFFF.
    app.platform.answerColor(0xFFFFFF);
    dialog->cmdOwari->click();
    // OK inserts at the selection of the moment, not at the text that filled txtStr.
    setDrawn(app.box(), u"ab [cd]"_s);
    dialog->cmdOK->click();

    const QString markup = u"<FONT COLOR=\"#000000\">a</FONT><FONT COLOR=\"#FFFFFF\">b</FONT>"_s;
    // The caret ends behind the markup, and the first ab is untouched although the dialog's text
    // came from it.
    QCOMPARE(drawn(app.box()), u"ab "_s + markup + u'|');
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"ab cd"_s));
    QCOMPARE(app.form.tmpcur, 3);
    QVERIFY(app.form.ChgFlg());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->txtStr->text(), u"ab"_s);
    // A change of the active window takes effect through the event loop, so the comparison is
    // repeated until it holds.
    QTRY_COMPARE(QApplication::activeWindow(), &app.form);

    // Pressing OK again uses the dialog's text once more and inserts at the caret left by the
    // first time. The snapshot moves along: it now holds the text with the first markup.
    dialog->cmdOK->click();
    QCOMPARE(drawn(app.box()), u"ab "_s + markup + markup + u'|');
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"ab "_s + markup));
}

void TestHtml::gradeOkWithEmptyTextDeletesTheSelection()
{
    Editor app(u"a[bc]d"_s);
    frmGrade *dialog = app.openGrade();
    // Empty text gives empty markup, and putting that in place of the selection deletes bc. This
    // still counts as a change, with its own snapshot.
    dialog->txtStr->clear();
    dialog->cmdOK->click();

    QCOMPARE(drawn(app.box()), u"a|d"_s);
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"abcd"_s));
    QCOMPARE(app.form.tmpcur, 1);
}

void TestHtml::gradePreviewDrawsTheColoursOkInserts_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("typed");
    QString longText;
    // 400 lines of 98 letters and a line break make 40000 characters, well past 32767. The letter
    // changes from line to line, so a lost or repeated line would be noticed.
    for (int line = 0; line < 400; ++line)
        longText += QString(98, QChar(u'a' + line % 26)) + u"\r\n"_s;
    // clang-format off
    QTest::newRow("plain text")                      << u"Hello"_s            << u", world"_s;
    QTest::newRow("line breaks and a tab on one line") << u"a\r\nb\tc\r\n"_s  << u"d"_s;
    QTest::newRow("Japanese and a surrogate pair")   << u"ことぽん😀"_s        << u"!"_s;
    // QTextDocument gives these code points a meaning of its own: line and paragraph separator,
    // inline object, and the borders of a frame. Taken over as plain text they would change the
    // preview's structure, so they must come through as marks.
    QTest::newRow("characters the edit box marks")   << u"a\u2028b\u2029\uFFFC\uFDD0\uFDD1"_s << u"c"_s;
    QTest::newRow("a selection beyond 32767 characters is taken whole") << longText << u"z"_s;
    // clang-format on
}

void TestHtml::gradePreviewDrawsTheColoursOkInserts()
{
    QFETCH(QString, selection);
    QFETCH(QString, typed);
    Editor app;
    app.box().setText(selection);
    app.box().SelectAll();
    frmGrade *dialog = app.openGrade();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    app.platform.answerColor(0x00FFFF);
    app.platform.answerColor(0xFF8000);
    dialog->cmdHajime->click();
    dialog->cmdOwari->click();
    // Moves the caret to the end and drops any selection, so that the typed text is added and does
    // not replace what is there.
    dialog->txtStr->end(false);
    QTest::keyClicks(dialog->txtStr, typed);
    QCOMPARE(dialog->txtStr->text(), selection + typed);
    // The preview follows once typing pauses.
    QTRY_COMPARE(visible(previewOf(*dialog->preview()).characters), visible(selection + typed));

    // Read before OK is pressed, so the comparison is between what the user saw and what was then
    // inserted.
    const DrawnPreview preview = previewOf(*dialog->preview());
    dialog->cmdOK->click();
    const QList<MarkupElement> inserted = markupElements(app.box().Text());
    QVERIFY(!inserted.isEmpty());
    // Both sides count a surrogate pair once, so the lists can be compared index by index.
    QCOMPARE(preview.colors.size(), inserted.size());
    for (qsizetype i = 0; i < inserted.size(); ++i)
        QCOMPARE(preview.colors[i].name().toUpper(), inserted[i].code);
    // Every character is drawn as the document shows it, CR and LF as the edit box's marks, all
    // on one line.
    QCOMPARE(visible(preview.characters), visible(selection + typed));
    // One block means that the line breaks of the text were drawn as marks and started no new
    // paragraph.
    QCOMPARE(preview.blocks, 1);
    // The answers have red in the lowest byte: 0x00FFFF becomes #FFFF00 and 0xFF8000 becomes
    // #0080FF. The first and last characters carry exactly these colours, with no rounding.
    QCOMPARE(inserted.constFirst().code, u"#FFFF00"_s);
    QCOMPARE(inserted.constLast().code, u"#0080FF"_s);
}

void TestHtml::gradePreviewIsReadableUnderADarkTheme()
{
    // In place before the Editor, so that the dialog's palette is made under the dark theme.
    const DarkTheme theme;
    Editor app(u"[abc]"_s);
    frmGrade *dialog = app.openGrade();
    QVERIFY(dialog);
    // Both colours start black: the preview draws the text black, on white.
    QCOMPARE(previewOf(*dialog->preview()).colors, QList<QColor>(3, QColor(Qt::black)));
    // A QTextEdit paints its text in its viewport, so that is the widget whose pixels are
    // examined.
    QVERIFY2(drawnDarkOnLight(*dialog->preview()->viewport()),
             "the black text is not drawn on a light ground");
}

void TestHtml::gradeEscPressesOkAndCancelUnloads()
{
    Editor app(u"[ab]"_s);
    frmGrade *dialog = app.openGrade();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    app.platform.answerColor(0x0000FF);
    dialog->cmdHajime->click();
    QTest::keyClick(dialog->txtStr, Qt::Key_Escape);

    QVERIFY(dialog->isVisible());
    // One element for each letter. The caret is left behind the markup, so the next key adds two
    // more in place of overwriting them.
    QCOMPARE(markupElements(app.box().Text()).size(), 2);
    QTest::keyClick(dialog->txtStr, Qt::Key_Return);
    QCOMPARE(markupElements(app.box().Text()).size(), 4);

    // The close box unloads as Cancel does: the next opening starts from the design.
    dialog->close();
    QVERIFY(!dialog->isVisible());
    // Clears the selection's source, so that the fresh dialog has to start with no text.
    app.box().setText(QString());
    frmGrade *fresh = app.openGrade();
    QVERIFY(fresh && fresh != dialog);
    QCOMPARE(fresh->lblHajime->text(), u"#000000"_s);
    QCOMPARE(fresh->txtStr->text(), QString());
    app.platform.cancel(ScriptedPlatform::Kind::Color);
    fresh->cmdOwari->click();
    // Red was chosen in the closed dialog; black here shows that the colour object went away with
    // it.
    QCOMPARE(app.platform.shown.constLast().dialog.Color, 0u);
}

// Line break and BR conversion --------------------------------------------------------------

void TestHtml::brConversionsActOnSelectionOrWholeText_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("commands"); // L: 改行→<BR>, B: <BR>→改行, in order
    QTest::addColumn<QString>("after");
    // clang-format off
    QTest::newRow("nothing selected: the whole text, wherever the caret stands")
        << u"a\r\nb|"_s << u"L"_s << u"|a\r\n<BR>b"_s;
    // The tag goes behind each CR LF, so the first line gets none. When the whole text is
    // converted the caret moves to its start, whereas after converting a selection it stands at
    // the end of the converted part, as the fourth row shows.
    QTest::newRow("the tag starts the following line")
        << u"|a\r\nb\r\nc"_s << u"L"_s << u"|a\r\n<BR>b\r\n<BR>c"_s;
    QTest::newRow("twice: two tags after each line break")
        << u"|a\r\nb"_s << u"LL"_s << u"|a\r\n<BR><BR>b"_s;
    QTest::newRow("only the selection; the text around it stays")
        << u"q\r\n[a\r\nb]\r\nq"_s << u"L"_s << u"q\r\na\r\n<BR>b|\r\nq"_s;
    // Reverse of the first rows: the tag itself becomes a line break.
    QTest::newRow("a <BR> b selected")
        << u"[a<BR>b]"_s << u"B"_s << u"a\r\nb|"_s;
    // Line breaks are removed first: x, break, y<BR>z becomes xy<BR>z, and then the tag becomes
    // the break. In the other order the new break would be removed as well and leave xyz.
    QTest::newRow("the selection's own line breaks go before the tags become breaks")
        << u"[x\r\ny<BR>z]"_s << u"B"_s << u"xy\r\nz|"_s;
    // The tag is matched in upper case only, but the line break is removed all the same, so bc are
    // joined.
    QTest::newRow("lower-case tags are left alone")
        << u"|a<br>b\r\nc"_s << u"B"_s << u"|a<br>bc"_s;
    // L leaves a break and a tag at each line end; B then drops the breaks and turns the tags into
    // breaks. An empty line between two breaks survives this because each break has its own tag.
    QTest::newRow("there and back gives the text it started from")
        << u"|one\r\ntwo\r\n\r\nthree"_s << u"LB"_s << u"|one\r\ntwo\r\n\r\nthree"_s;
    // clang-format on
}

void TestHtml::brConversionsActOnSelectionOrWholeText()
{
    QFETCH(QString, state);
    QFETCH(QString, commands);
    QFETCH(QString, after);
    Editor app(state);
    QString before;
    int caret = -1;
    for (QChar command : commands) {
        // Taken again before each command, because the snapshot is replaced each time: after LL it
        // holds the text with one tag, not the original.
        before = app.box().Text();
        caret = app.box().SelStart();
        (command == u'L' ? app.form.menToolHtmlNtob : app.form.menToolHtmlBton)->trigger();
    }

    QCOMPARE(visible(drawn(app.box())), visible(after));
    QCOMPARE(visible(app.form.tmptxt.value_or(u"no snapshot"_s)), visible(before));
    QCOMPARE(app.form.tmpcur, caret);
    QVERIFY(app.form.ChgFlg());
    QVERIFY(app.platform.shown.isEmpty());
}

void TestHtml::brConversionWithoutFocusedBoxConvertsTheWholeTextAndReportsIt()
{
    // With the focus elsewhere the selection is not used. The expected result has a tag before b
    // too, which lies outside the selected text b, break, c and would be absent if only the
    // selection had been converted.
    Editor app(u"a\r\n[b\r\nc]"_s);
    QWidget elsewhere;
    QVERIFY(app.activateAnotherWindow(elsewhere));
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menToolHtmlNtob->trigger();

    QCOMPARE(visible(app.box().Text()), visible(u"a\r\n<BR>b\r\n<BR>c"_s));
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"a\r\nb\r\nc"_s));
    QCOMPARE(app.onlyMessage(), describe(Failure::NoFocusedControl));
}

// The page in the browser ------------------------------------------------------------------

void TestHtml::browseShowsTheSavedPageByItsAbsoluteUrl_data()
{
    QTest::addColumn<bool>("commandLine"); // named on the command line, else opened with Open
    QTest::newRow("opened with Open") << false;
    QTest::newRow("named on the command line relative to the working folder") << true;
}

void TestHtml::browseShowsTheSavedPageByItsAbsoluteUrl()
{
    QFETCH(bool, commandLine);
    AppFixture app;
    const QString page = app.path(u"my page.html"_s);
    QVERIFY(writeBytes(page, "<P>a</P>\r\n"));
    // The working folder belongs to the whole process and would carry over to later tests, so it
    // is kept and put back.
    const QString workingFolder = QDir::currentPath();
    if (commandLine) {
        QVERIFY(QDir::setCurrent(app.path({})));
        app.platform.commandLineText = u"my page.html"_s;
    }
    app.start();
    if (!commandLine)
        app.openThroughMenu(page);
    // Opening through the menu shows a dialog of its own; the record is emptied so that the last
    // check sees only what the browse command shows.
    app.platform.shown.clear();

    app.platform.answerUrl(true);
    app.form.menToolHtmlBrowse->trigger();
    // Restored before the comparisons, since a failing QCOMPARE returns from the function at once.
    QDir::setCurrent(workingFolder);
    QCOMPARE(app.platform.urls, QList<QUrl>{QUrl::fromLocalFile(page)});
    QVERIFY(app.platform.shown.isEmpty()); // a saved page is shown without a question
}

void TestHtml::browseAsksToSaveAChangedOrNewPageFirst_data()
{
    QTest::addColumn<bool>("hasFile");      // the page has a file; else it is new
    QTest::addColumn<QString>("answers");   // Y: yes, saved; y: yes, the save stops; N: no; C
    QTest::addColumn<bool>("shown");        // the browser was started on the page
    QTest::addColumn<QByteArray>("onDisk"); // the page's file afterwards
    const QByteArray old("<P>old</P>\r\n");
    // The x is typed with the caret at the start of the page just opened, so it comes before the
    // first tag.
    const QByteArray typed("x<P>old</P>\r\n");
    const QByteArray missing("<missing>");
    // clang-format off
    QTest::newRow("changed page, yes: saved, then shown")              << true  << u"Y"_s << true  << typed;
    // The program's own text is not written: the other program's version stays on disk and the
    // browser is not started.
    QTest::newRow("changed page, yes, the overwrite refused: nothing") << true  << u"y"_s << false << QByteArray("changed elsewhere\r\n");
    // No means to go on without saving, so the browser gets the older page and the typed x stays
    // unsaved in the document.
    QTest::newRow("changed page, no: shown as on disk")                << true  << u"N"_s << true  << old;
    QTest::newRow("changed page, cancel: nothing")                     << true  << u"C"_s << false << old;
    // Only x is typed; the line break at the end of the file comes from the save.
    QTest::newRow("new page, yes: saved as, then shown")               << false << u"Y"_s << true  << QByteArray("x\r\n");
    QTest::newRow("new page, yes, Save As cancelled: nothing")         << false << u"y"_s << false << missing;
    QTest::newRow("new page, no: no file to show")                     << false << u"N"_s << false << missing;
    QTest::newRow("new page, cancel: nothing")                         << false << u"C"_s << false << missing;
    // clang-format on
}

void TestHtml::browseAsksToSaveAChangedOrNewPageFirst()
{
    QFETCH(bool, hasFile);
    QFETCH(QString, answers);
    QFETCH(bool, shown);
    QFETCH(QByteArray, onDisk);
    AppFixture app;
    app.start();
    const QString page = app.path(u"page.html"_s);
    if (hasFile) {
        // The page has to be on disk before it is opened, and the x is typed after that, so the
        // document differs from its file.
        QVERIFY(writeBytes(page, "<P>old</P>\r\n"));
        app.openThroughMenu(page);
        app.platform.shown.clear();
    }
    QTest::keyClicks(&app.box(), u"x"_s);

    // Y and y both answer Yes to the first question; they part ways in the second step, which is
    // prepared below.
    app.platform.answerMessage(answers == u"N"   ? MsgAnswer::No
                               : answers == u"C" ? MsgAnswer::Cancel
                                                 : MsgAnswer::Yes);
    // The file is changed behind the program's back after it was opened, so the save meets a
    // second question, and No stops it. Without a file of its own the page is stopped in another
    // way, by cancelling the save dialog.
    if (answers == u"y" && hasFile) {
        QVERIFY(writeBytes(page, "changed elsewhere\r\n"));
        app.platform.answerMessage(MsgAnswer::No); // keep the other program's change
    } else if (answers == u"y") {
        app.platform.cancel(ScriptedPlatform::Kind::Save);
    } else if (answers == u"Y" && !hasFile) {
        app.platform.answerSave(page);
    }
    if (shown)
        app.platform.answerUrl(true);
    app.form.menToolHtmlBrowse->trigger();

    // The save question must be the very first thing shown, ahead of the save dialog or the
    // question about a changed file.
    const ScriptedPlatform::Shown &question = app.platform.shown.constFirst();
    QCOMPARE(question.prompt, u"ブラウザで表示する前に保存しますか?"_s);
    QCOMPARE(question.buttons, MsgButtons::YesNoCancel);
    QCOMPARE(question.defaultAnswer, MsgAnswer::Yes);
    QCOMPARE(question.owner, &app.form);
    QCOMPARE(app.platform.urls, shown ? QList<QUrl>{QUrl::fromLocalFile(page)} : QList<QUrl>());
    QCOMPARE(readBytes(page), onDisk);
    // Only a completed save clears the changed flag. After No the page is shown, yet the document
    // still counts as changed.
    QCOMPARE(app.form.ChgFlg(), answers != u"Y");
}

void TestHtml::browseOfASavedPageThatCannotBeShownSaysWhy_data()
{
    QTest::addColumn<bool>("pageGone"); // the page's file is gone from the disk; else no browser
    QTest::addColumn<QString>("message");
    QTest::newRow("no browser can be started") << false << u"ブラウザを起動できませんでした。"_s;
    // Only the end of the sentence is expected here, because the message begins with a path that
    // differs from run to run.
    QTest::newRow("the page is gone from the disk") << true << u"が見つかりません"_s;
}

void TestHtml::browseOfASavedPageThatCannotBeShownSaysWhy()
{
    QFETCH(bool, pageGone);
    QFETCH(QString, message);
    AppFixture app;
    app.start();
    const QString page = app.path(u"page.html"_s);
    QVERIFY(writeBytes(page, "<P>a</P>\r\n"));
    app.openThroughMenu(page);
    app.platform.shown.clear();
    // Removed after opening, so that to the program the page is still an unchanged document with a
    // file, and no save question gets in the way.
    if (pageGone)
        QVERIFY(QFile::remove(page));
    else
        app.platform.answerUrl(false);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menToolHtmlBrowse->trigger();
    QVERIFY2(app.onlyMessage().contains(message), qPrintable(app.onlyMessage()));
    // With no browser the URL was asked for and refused; with the page gone the program must
    // notice it beforehand and not ask for a URL at all.
    QCOMPARE(app.platform.urls, pageGone ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(page)});
}

// The snippet file and dialog ---------------------------------------------------------------

void TestHtml::workedExampleListsNamesAndBodies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("body");
    // clang-format off
    QTest::newRow("Greeting: lines 3 and 4, no break after the last")
        << u"Greeting"_s << u"Hello,\r\nwelcome to my page."_s;
    QTest::newRow("Rule: header directly followed by its terminator")
        << u"Rule"_s << QString();
    // A name can be in the list and still have no body, because the body is looked up by a line
    // that equals [[[ followed by the name.
    QTest::newRow("see Note: no line equals its header")
        << u"see Note"_s << QString();
    QTest::newRow("Footer: the file ends before a terminator")
        << u"Footer"_s << u"Last update:\r\n"_s;
    // An unknown name gives an empty body, the same result as for a snippet without lines, so
    // callers cannot tell the two apart by the body.
    QTest::newRow("a name that is not listed")
        << u"Parts for my pages"_s << QString();
    // clang-format on
}

void TestHtml::workedExampleListsNamesAndBodies()
{
    QFETCH(QString, name);
    QFETCH(QString, body);
    const QStringList lines = snippetFileLines(readBytes(kWorkedExample));
    // A guard for the fixture itself: the expected bodies depend on its exact lines.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(snippetNames(lines),
             (QStringList{u"Greeting"_s, u"Rule"_s, u"see Note"_s, u"Footer"_s}));
    QCOMPARE(visible(snippetBody(lines, name)), visible(body));
}

void TestHtml::snippetFileRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("body");
    const QByteArray sjisName = encodeCp932(u"[[[見出し\r\n<H1>題</H1>\r\n]]]\r\n",
                                            Cp932Replacement::QuestionMark);
    // clang-format off
    QTest::newRow("a line holding only [[[ lists an empty name and is found by it")
        << QByteArray("[[[\r\nbody\r\n]]]\r\n") << QStringList{QString()} << QString() << u"body"_s;
    QTest::newRow("names differ by case: Greeting")
        << QByteArray("[[[greeting\r\nsmall\r\n]]]\r\n[[[Greeting\r\nBig\r\n]]]\r\n")
        << QStringList{u"greeting"_s, u"Greeting"_s} << u"Greeting"_s << u"Big"_s;
    QTest::newRow("names differ by case: greeting")
        << QByteArray("[[[greeting\r\nsmall\r\n]]]\r\n[[[Greeting\r\nBig\r\n]]]\r\n")
        << QStringList{u"greeting"_s, u"Greeting"_s} << u"greeting"_s << u"small"_s;
    // Blanks are part of the name on both sides, since nothing is trimmed. A lookup for Space
    // without them would find nothing.
    QTest::newRow("a blank after [[[ begins the name, which finds it")
        << QByteArray("[[[ Space \r\nx\r\n]]]\r\n") << QStringList{u" Space "_s} << u" Space "_s << u"x"_s;
    // The listed name of [[[a[[[b is ab, but the lookup then seeks a line equal to [[[ab, which
    // the file does not have, so the body is empty.
    QTest::newRow("every [[[ of a line goes from its name; that header is not found")
        << QByteArray("[[[a[[[b\r\nx\r\n]]]\r\n") << QStringList{u"ab"_s} << u"ab"_s << QString();
    // Listing and collecting look at the lines separately. For A the body runs on to the first
    // ]]], straight through the header of B, which is listed nevertheless.
    QTest::newRow("a header inside a body is listed and collected as text")
        << QByteArray("[[[A\r\n1\r\n[[[B\r\n2\r\n]]]\r\n")
        << QStringList{u"A"_s, u"B"_s} << u"A"_s << u"1\r\n[[[B\r\n2"_s;
    // The lookup goes from the top and stops at the first equal header, so the second body cannot
    // be reached by its name although the name is listed twice.
    QTest::newRow("the same name twice: the first header's body")
        << QByteArray("[[[A\r\nfirst\r\n]]]\r\n[[[A\r\nsecond\r\n]]]\r\n")
        << QStringList{u"A"_s, u"A"_s} << u"A"_s << u"first"_s;
    // A line that contains ]]] anywhere ends the body and none of it is kept. The body is an empty
    // line, x and an empty line, joined by two breaks with none after the last.
    QTest::newRow("the rest of the terminator line is ignored, empty lines are kept")
        << QByteArray("[[[A\r\n\r\nx\r\n\r\nthe end ]]] here\r\n")
        << QStringList{u"A"_s} << u"A"_s << u"\r\nx\r\n"_s;
    QTest::newRow("a lone CR ends a line, a lone LF stays inside it")
        << QByteArray("[[[A\rx\ny\r]]]") << QStringList{u"A"_s} << u"A"_s << u"x\ny"_s;
    // A body ended by the end of the file keeps its final line break, whereas one ended by ]]]
    // loses it.
    QTest::newRow("a final empty line of an unterminated body is kept")
        << QByteArray("[[[A\r\nx\r\n\r\n") << QStringList{u"A"_s} << u"A"_s << u"x\r\n\r\n"_s;
    QTest::newRow("Shift-JIS names and bodies")
        << sjisName << QStringList{u"見出し"_s} << u"見出し"_s << u"<H1>題</H1>"_s;
    // Here LF does end the lines, and the body is put together again with CR LF, the break the
    // edit box uses.
    QTest::newRow("UTF-8 with LF line breaks")
        << QStringView(u"[[[見出し\n<H1>題</H1>\n二行目\n]]]\n").toUtf8()
        << QStringList{u"見出し"_s} << u"見出し"_s << u"<H1>題</H1>\r\n二行目"_s;
    // The length is given because UTF-16 text is full of zero bytes, at the first of which a plain
    // C string would end: 2 bytes of mark, then 12 units of 2 bytes. 4C 98 is U+984C in
    // low-byte-first order.
    QTest::newRow("UTF-16 with its byte-order mark")
        << QByteArray("\xFF\xFE[\0[\0[\0" "A\0\r\0\n\0\x4C\x98\r\0\n\0]\0]\0]\0", 26)
        << QStringList{u"A"_s} << u"A"_s << u"題"_s;
    QTest::newRow("an empty file has no names")
        << QByteArray() << QStringList() << u"A"_s << QString();
    QTest::newRow("a file without [[[ has no names")
        << QByteArray("just text\r\n]]]\r\n") << QStringList() << QString() << QString();
    // clang-format on
}

void TestHtml::snippetFileRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QFETCH(QString, name);
    QFETCH(QString, body);
    const QStringList lines = snippetFileLines(file);
    QCOMPARE(snippetNames(lines), names);
    QCOMPARE(visible(snippetBody(lines, name)), visible(body));
}

void TestHtml::snippetDialogShowsTheWorkedExample()
{
    Editor app;
    // Copied before the dialog is opened, since the list is filled while it loads.
    QVERIFY(app.installSnippets(kWorkedExample));
    frmHtmlUser *dialog = app.openSnippets();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));

    QCOMPARE(dialog->windowTitle(), u"挿入"_s);
    QVERIFY(dialog->parentWidget() == nullptr);
    QCOMPARE(dialog->size(), QSize(twipsToPixels(4845), twipsToPixels(3855)));
    QCOMPARE(dialog->cmdSansho->text(), u"参照"_s);
    QCOMPARE(dialog->cmdSansho->geometry(), twipsRect(3960, 60, 795, 315));
    QCOMPARE(dialog->List1->geometry(), twipsRect(60, 420, 1815, 3300));
    QCOMPARE(dialog->Text1->geometry(), twipsRect(1980, 420, 2775, 2835));
    QCOMPARE(dialog->cmdOK->geometry(), twipsRect(2280, 3420, 1215, 315));
    QCOMPARE(dialog->btnCancel->geometry(), twipsRect(3540, 3420, 1215, 315));
    // Only the label's corner is fixed by the design. Its width follows the path it shows, as
    // checked below, so a long folder name is not cut off.
    QCOMPARE(dialog->lblSansho->pos(), twipsRect(60, 120, 0, 0).topLeft());
    QVERIFY(dialog->cmdOK->isDefault());
    // The rows keep the order of the file. The clicks by row number further down depend on that.
    QVERIFY(!dialog->List1->isSortingEnabled());
    QCOMPARE(dialog->lblSansho->text(), QDir::toNativeSeparators(app.path(u"InstDat.txt"_s)));
    QVERIFY(dialog->lblSansho->width() >= dialog->lblSansho->sizeHint().width());
    QCOMPARE(listedNames(*dialog->List1),
             (QStringList{u"Greeting"_s, u"Rule"_s, u"see Note"_s, u"Footer"_s}));
    QCOMPARE(dialog->Text1->Text(), QString());

    const QStringList bodies{u"Hello,\r\nwelcome to my page."_s,
                             QString(),
                             QString(),
                             u"Last update:\r\n"_s};
    // Going from row to row also shows that each selection replaces the preview: the second and
    // third bodies are empty and must clear what the first left.
    for (int row = 0; row < bodies.size(); ++row) {
        clickName(*dialog->List1, row);
        QCOMPARE(visible(dialog->Text1->Text()), visible(bodies[row]));
    }
    // Keys select as the mouse does.
    dialog->List1->setFocus();
    // The last click left row 3 current, so Home really moves the selection and must bring back
    // the first body.
    QTest::keyClick(dialog->List1, Qt::Key_Home);
    QCOMPARE(visible(dialog->Text1->Text()), visible(bodies[0]));
    QVERIFY(app.platform.shown.isEmpty());

    // The menu entry only brings the open dialog to the front: the preview keeps its text.
    app.form.activateWindow();
    QCOMPARE(app.openSnippets(), dialog);
    QCOMPARE(visible(dialog->Text1->Text()), visible(bodies[0]));
}

void TestHtml::missingDefaultSnippetFileIsReportedAndBrowseStillWorks()
{
    Editor app;
    // The message comes while the dialog is being opened, so the answer has to wait for it here.
    app.platform.answerMessage(MsgAnswer::Ok);
    frmHtmlUser *dialog = app.openSnippets();
    QVERIFY(dialog);
    // The message speaks for the dialog: it belongs to it, shown on the screen beneath it.
    QCOMPARE(app.onlyMessage({}, dialog), u"InstDat.txt が開けません"_s);
    // The dialog must already be visible when the message appears, or the user would see a message
    // with nothing behind it.
    QVERIFY(app.platform.shown.constFirst().ownerShown);
    QCOMPARE(dialog->lblSansho->text(), QString());
    QCOMPARE(dialog->List1->count(), 0);

    // The failed default file does not disable the dialog: a file chosen by hand fills the list,
    // the label and the preview in the usual way.
    app.platform.answerOpen(kWorkedExample);
    dialog->cmdSansho->click();
    const CommonDialogSettings &open = app.platform.shown.constLast().dialog;
    QCOMPARE(app.platform.shown.constLast().kind, ScriptedPlatform::Kind::Open);
    QVERIFY(open.CancelError);
    QCOMPARE(open.DialogTitle, u"ファイルを開く"_s);
    QCOMPARE(open.Flags, 4);
    QCOMPARE(open.Filter, u"テキストファイル(*.txt)|*.txt"_s);
    QCOMPARE(open.FilterIndex, 1);
    // No name is suggested, neither the default file nor an earlier choice.
    QCOMPARE(open.FileName, QString());
    QCOMPARE(dialog->lblSansho->text(), QDir::toNativeSeparators(kWorkedExample));
    QCOMPARE(dialog->List1->count(), 4);
    clickName(*dialog->List1, 0);
    QCOMPARE(visible(dialog->Text1->Text()), visible(u"Hello,\r\nwelcome to my page."_s));

    // A cancelled browse changes nothing.
    app.platform.cancel(ScriptedPlatform::Kind::Open);
    dialog->cmdSansho->click();
    QCOMPARE(dialog->lblSansho->text(), QDir::toNativeSeparators(kWorkedExample));
    QCOMPARE(dialog->List1->count(), 4);

    // A chosen file is not remembered once the dialog is unloaded.
    dialog->btnCancel->click();
    // The new dialog looks for the default file again, which is still not there, so the same
    // message needs another answer.
    app.platform.answerMessage(MsgAnswer::Ok);
    frmHtmlUser *fresh = app.openSnippets();
    QVERIFY(fresh && fresh != dialog);
    QCOMPARE(fresh->List1->count(), 0);
    QCOMPARE(fresh->Text1->Text(), QString());
    QCOMPARE(app.platform.shown.constLast().prompt, u"InstDat.txt が開けません"_s);
}

void TestHtml::defaultSnippetFileThatIsNoFileIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << u"folder"_s;
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe that nothing writes to, which would never open") << u"pipe"_s;
#endif
}

void TestHtml::defaultSnippetFileThatIsNoFileIsReported()
{
    QFETCH(QString, kind);
    Editor app;
    // Something does exist under the default name, so a mere test for existence would let it
    // through. The program has to treat it as it treats a file that is not there.
    QVERIFY(placeNonFile(app.path(u"InstDat.txt"_s), kind));
    app.platform.answerMessage(MsgAnswer::Ok);
    frmHtmlUser *dialog = app.openSnippets();
    QVERIFY(dialog);
    QCOMPARE(app.onlyMessage({}, dialog), u"InstDat.txt が開けません"_s);
    QCOMPARE(dialog->lblSansho->text(), QString());
    QCOMPARE(dialog->List1->count(), 0);
}

void TestHtml::unreadableBrowsedFileGivesAnEmptyListWithoutMessage_data()
{
    QTest::addColumn<QString>("chosen"); // in the program's folder, unless absolute
    QTest::addColumn<QString>("kind");   // what is placed there first, if anything
    QTest::newRow("a typed name of a missing file") << u"missing.txt"_s << QString();
    QTest::newRow("a folder") << u"folder.txt"_s << u"folder"_s;
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe that nothing writes to") << u"pipe.txt"_s << u"pipe"_s;
    // Reading this device whole would never come to an end, so it must be turned down before it is
    // read.
    QTest::newRow("a device without end") << u"/dev/zero"_s << QString();
#endif
}

void TestHtml::unreadableBrowsedFileGivesAnEmptyListWithoutMessage()
{
    QFETCH(QString, chosen);
    QFETCH(QString, kind);
    Editor app;
    QVERIFY(app.installSnippets(kWorkedExample));
    // filePath() returns an absolute name unchanged, so the device keeps its own path while the
    // other names are placed in the program's folder.
    const QString path = QDir(app.platform.programFolder()).filePath(chosen);
    QVERIFY(kind.isEmpty() || placeNonFile(path, kind));
    frmHtmlUser *dialog = app.openSnippets();
    clickName(*dialog->List1, 0);
    // Text from the default file, kept for comparison: the failed choice empties the list and
    // changes the label but leaves the preview alone.
    const QString preview = dialog->Text1->Text();

    app.platform.answerOpen(path);
    dialog->cmdSansho->click();
    QCOMPARE(dialog->List1->count(), 0);
    QCOMPARE(dialog->lblSansho->text(), QDir::toNativeSeparators(path));
    QCOMPARE(dialog->Text1->Text(), preview);
    // The one entry is the Open dialog itself, so no message followed it. A file chosen by hand
    // fails silently, unlike the default file.
    QCOMPARE(app.platform.shown.size(), 1);
}

void TestHtml::snippetOkInsertsTheEditedPreviewAndStaysOpen()
{
    Editor app(u"Dear [you],"_s);
    QVERIFY(app.installSnippets(kWorkedExample));
    frmHtmlUser *dialog = app.openSnippets();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    clickName(*dialog->List1, 0);
    dialog->Text1->setFocus();
    // Position 6 is just behind "Hello,", so the typed words end the first line and leave the line
    // break after them.
    dialog->Text1->setSelStart(6);
    QTest::keyClicks(dialog->Text1, u" and"_s);
    dialog->cmdOK->click();

    const QString inserted = u"Hello, and\r\nwelcome to my page."_s;
    // What is inserted is the preview as edited, not the body from the file, and the comma after
    // the selection stays.
    QCOMPARE(visible(drawn(app.box())), visible(u"Dear "_s + inserted + u"|,"_s));
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"Dear you,"_s));
    QCOMPARE(app.form.tmpcur, 5);
    QVERIFY(app.form.ChgFlg());
    QVERIFY(dialog->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &app.form);

    // Selecting another name replaces the edited preview; an empty preview deletes the selection.
    clickName(*dialog->List1, 1);
    QCOMPARE(dialog->Text1->Text(), QString());
    setDrawn(app.box(), u"[Dear] you"_s);
    dialog->cmdOK->click();
    QCOMPARE(drawn(app.box()), u"| you"_s);
}

void TestHtml::snippetDoubleClickAndEscInsert()
{
    Editor app(u"|"_s);
    QVERIFY(app.installSnippets(kWorkedExample));
    frmHtmlUser *dialog = app.openSnippets();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // The first click of the pair selects the name and fills the preview; the double click then
    // inserts it. Row 3 is Footer, whose body ends with a line break.
    doubleClickName(*dialog->List1, 3);
    QCOMPARE(visible(drawn(app.box())), visible(u"Last update:\r\n|"_s));

    // Inserting brings the main window to the front, so the dialog has to be activated again
    // before it is sent a key.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog->List1, Qt::Key_Escape);
    QCOMPARE(visible(drawn(app.box())), visible(u"Last update:\r\nLast update:\r\n|"_s));
    QVERIFY(dialog->isVisible());
    // The snapshot belongs to the second insertion and therefore already contains the first.
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"Last update:\r\n"_s));

    // In the preview Ctrl+Enter is its line break; Enter, on either key, and Esc press OK.
    app.box().setText(QString());
    dialog->Text1->setText(u"ab"_s);
    dialog->Text1->setSelStart(1);
    // The one key that must not press OK: the break goes into the preview, and the document is
    // checked to be still empty.
    QTest::keyClick(dialog->Text1, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(visible(dialog->Text1->Text()), visible(u"a\r\nb"_s));
    QCOMPARE(app.box().Text(), QString());
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QCOMPARE(visible(drawn(app.box())), visible(u"a\r\nb|"_s));
    // Two more insertions of the same text, each at the caret left by the last, so the document
    // holds a, break, b three times in a row.
    QTest::keyClick(dialog->Text1, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(dialog->Text1, Qt::Key_Escape);
    QCOMPARE(visible(drawn(app.box())), visible(u"a\r\nba\r\nba\r\nb|"_s));
    QCOMPARE(visible(dialog->Text1->Text()), visible(u"a\r\nb"_s));
    QVERIFY(dialog->isVisible());
}

void TestHtml::snippetListShowsALongNameWholeAsItsTooltip()
{
    Editor app;
    // 304 characters, with an ending of its own, so that a name cut short could not be mistaken
    // for the whole.
    const QString longName = QString(300, u'長') + u"の終わり"_s;
    QFile file(app.path(u"InstDat.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encodeCp932(u"[[[短い名前\r\nA\r\n]]]\r\n[[["_s + longName + u"\r\nB\r\n]]]\r\n"_s,
                           Cp932Replacement::QuestionMark));
    // Closed before the dialog opens, so that all bytes are out of the file's buffer when the
    // program reads it.
    file.close();
    frmHtmlUser *dialog = app.openSnippets();
    QVERIFY(dialog);

    QCOMPARE(listedNames(*dialog->List1), (QStringList{u"短い名前"_s, longName}));
    const QListWidgetItem &item = *dialog->List1->item(1);
    QVERIFY(item.text().size() < longName.size());
    QCOMPARE(item.toolTip(), longName);
    QCOMPARE(dialog->List1->item(0)->toolTip(), u"短い名前"_s);
    // The body must be found under the whole name. Looking it up by the shortened text of the item
    // would find no header and leave the preview empty.
    clickName(*dialog->List1, 1);
    QCOMPARE(dialog->Text1->Text(), u"B"_s);
}

void TestHtml::snippetFileWrittenInUtf8ShowsItsNamesAndBodies()
{
    Editor app;
    // The file breaks its lines with LF alone. Row 1 is used below so that the lookup has to pass
    // the first snippet's ]]] before it reaches its header.
    QVERIFY(writeBytes(app.path(u"InstDat.txt"_s),
                       QStringView(u"[[[見出し\n<H1>題</H1>\n]]]\n[[[段落\n<P>本文</P>\n]]]\n")
                           .toUtf8()));
    frmHtmlUser *dialog = app.openSnippets();
    QVERIFY(dialog);
    QCOMPARE(listedNames(*dialog->List1), (QStringList{u"見出し"_s, u"段落"_s}));
    clickName(*dialog->List1, 1);
    QCOMPARE(dialog->Text1->Text(), u"<P>本文</P>"_s);
    QVERIFY(app.platform.shown.isEmpty());
}

void TestHtml::snippetFileGoneAfterTheListEmptiesThePreview()
{
    Editor app;
    QVERIFY(app.installSnippets(kWorkedExample));
    frmHtmlUser *dialog = app.openSnippets();
    clickName(*dialog->List1, 0);
    QVERIFY(!dialog->Text1->Text().isEmpty());

    // The names were read when the dialog opened, but a body is fetched from the file at each
    // selection. With the file gone the list stays, the preview empties and no message appears.
    QVERIFY(QFile::remove(app.path(u"InstDat.txt"_s)));
    clickName(*dialog->List1, 3);
    QCOMPARE(dialog->Text1->Text(), QString());
    QCOMPARE(dialog->List1->count(), 4);
    QVERIFY(app.platform.shown.isEmpty());
}

void TestHtml::badSnippetFilesNeitherCrashNorLeakTheFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("names");
    // The length of the preview once the first name is selected; -1 where there is no name or the
    // length is not to be checked.
    QTest::addColumn<int>("firstBodyLength");

    QByteArray binary;
    for (int round = 0; round < 64; ++round) {
        // 7 is odd, so each round runs through all 256 byte values, shifted by one from round to
        // round. Neighbouring bytes are never equal, so the pattern itself holds no [[[ and the
        // header put in next is the only one.
        for (int b = 0; b < 256; ++b)
            binary.append(char((b * 7 + round) & 0xFF));
    }
    // The CR in front ends the line of noise before it, so the header starts a line of its own.
    binary.insert(1000, "\r[[[bin\r\n");
    // The file ends right after the header, so this name has an empty body.
    const QByteArray longName = "[[[" + QByteArray(300000, 'n') + "\r\n";
    // 5 characters 60000 times make the 300000 that the row expects.
    const QByteArray longBody = "[[[long\r\n" + QByteArray("word ").repeated(60000) + "\r\n]]]\r\n";
    // clang-format off
    QTest::newRow("a binary file")                 << binary            << 1 << -1;
    QTest::newRow("a name of 300000 characters")   << longName          << 1 << 0;
    QTest::newRow("a body line of 300000 characters") << longBody       << 1 << 300000;
    QTest::newRow("an empty file")                 << QByteArray()      << 0 << -1;
    // clang-format on
}

void TestHtml::badSnippetFilesNeitherCrashNorLeakTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, names);
    QFETCH(int, firstBodyLength);
    Editor app;
    // The same bytes twice: once as the default file read on opening, once as a file to choose, so
    // both ways of reading meet the bad content.
    QVERIFY(writeBytes(app.path(u"InstDat.txt"_s), file));
    QVERIFY(writeBytes(app.path(u"chosen.txt"_s), file));
    frmHtmlUser *dialog = app.openSnippets();
    QVERIFY(dialog);
    QCOMPARE(dialog->List1->count(), names);

    // Read again through 参照, with the files the process holds counted around it.
    const int filesBefore = openFileCount();
    app.platform.answerOpen(app.path(u"chosen.txt"_s));
    dialog->cmdSansho->click();
    QCOMPARE(dialog->List1->count(), names);
    if (names > 0) {
        // Selecting the row reads the file once more, which brings this reading under the count of
        // open files too.
        dialog->List1->setCurrentRow(0);
        if (firstBodyLength >= 0)
            QCOMPARE(dialog->Text1->Text().size(), firstBodyLength);
        QVERIFY(!dialog->List1->item(0)->text().isEmpty());
        // The text of an item is bounded however long the name is; here a name of 300000
        // characters must fit within 201.
        QVERIFY(dialog->List1->item(0)->text().size() <= 201);
    }
    QCOMPARE(openFileCount(), filesBefore);
    // Only the Open dialog: damaged or empty content is no reason for a message.
    QCOMPARE(app.platform.shown.size(), 1);
}

void TestHtml::shippedSnippetFileIsCp932WithCrLf()
{
    const QByteArray bytes = readBytes(kShippedSnippets);
    QVERIFY(!bytes.isEmpty());
    const QString text = decodeCp932(bytes);
    for (QChar c : text)
        QVERIFY2(!c.isSurrogate(), "a byte that is not Shift-JIS");
    // Encoding the text again must give the same bytes. This goes further than the check above, as
    // it also catches characters written with a code other than the one the program itself would
    // write.
    QCOMPARE(encodeCp932(text, Cp932Replacement::QuestionMark), bytes);
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // The last line has to be finished, so that a snippet added at the end of the file starts on a
    // line of its own.
    QVERIFY(bytes.endsWith("\r\n"));
}

void TestHtml::shippedSnippetsAreBalancedHtml()
{
    const QStringList lines = snippetFileLines(readBytes(kShippedSnippets));
    const QStringList names = snippetNames(lines);
    QVERIFY(names.size() >= 12);
    // A repeated name would make its second snippet unreachable, because the lookup takes the
    // first header.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());

    // Comments and the doctype are matched as well, but without a captured element name, so the
    // loop skips them. A comment is consumed whole, which keeps tags written inside it from being
    // counted.
    static const QRegularExpression
        tag(u"<(/?)([A-Za-z][A-Za-z0-9]*)[^>]*>|<!--.*?-->|<!DOCTYPE[^>]*>"_s,
            QRegularExpression::DotMatchesEverythingOption);
    // Elements without an end tag. They are never put on the stack, where they would wait for a
    // closing tag that does not come.
    static const QSet<QString> empty{u"BR"_s, u"HR"_s, u"IMG"_s, u"INPUT"_s, u"META"_s, u"LINK"_s};
    QStringList all;
    for (const QString &name : names) {
        // A blank at either end of a name would be part of it and could hardly be seen in the
        // list.
        QVERIFY2(!name.trimmed().isEmpty() && name == name.trimmed(), qPrintable(name));
        const QString body = snippetBody(lines, name);
        // Each body is ended by ]]], so a break at its end would mean an empty line before the
        // terminator.
        QVERIFY2(!body.isEmpty() && !body.endsWith(u"\r\n"_s), qPrintable(name));
        QStringList open;
        // Works as a stack: an opening tag is pushed and a closing tag must match the one pushed
        // last. In <UL><LI>a</LI></UL> LI is taken off before UL. Elements such as P and LI are
        // therefore required to be closed, although HTML would let the end tag be left out.
        for (const QRegularExpressionMatch &match : tag.globalMatch(body)) {
            const QString element = match.captured(2).toUpper();
            if (element.isEmpty() || empty.contains(element))
                continue;
            if (match.captured(1).isEmpty()) {
                open.append(element);
            } else {
                // The test for an empty stack comes first because takeLast() must not be called on
                // an empty list.
                QVERIFY2(!open.isEmpty() && open.takeLast() == element,
                         qPrintable(name + u": </"_s + element + u'>'));
            }
        }
        // Whatever is left was opened and never closed; the message names the snippet and those
        // elements.
        QVERIFY2(open.isEmpty(), qPrintable(name + u": <"_s + open.join(u"> <"_s) + u'>'));
        all.append(body);
    }
    const QString everything = all.join(u'\n');
    // The comparison is case-sensitive, so the tags must be written in capitals, as the BR
    // conversion also expects them. Pieces without a closing bracket, such as <IMG with its blank,
    // leave room for attributes.
    for (QStringView piece : {u"charset=Shift_JIS",
                              u"<H1>",
                              u"<P>",
                              u"<A HREF=",
                              u"<IMG ",
                              u"<UL>",
                              u"<OL>",
                              u"<TABLE",
                              u"<!--",
                              u"<BR>",
                              u"<HR>",
                              u"<FONT COLOR=",
                              u"<FORM "}) {
        QVERIFY2(everything.contains(piece), qPrintable(piece.toString()));
    }
}

QTEST_MAIN(TestHtml)
#include "test_html.moc"
