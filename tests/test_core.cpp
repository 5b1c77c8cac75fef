/*
 * Drives the editor the way a user would and checks what comes out: the window's state, the
 * dialogs it shows and the bytes it leaves on disk. Most tests build an AppFixture, queue answers
 * in its ScriptedPlatform, start the form, trigger menu actions and then compare. An answer has to
 * be queued before the action that asks for it, because the dialog is answered while the action
 * runs. Tests of the real dialogs use QtPlatform and register a callback with whenModalShown
 * before the call that blocks. Files lie in temporary folders, and init() points the user's
 * configuration at a new one before each test row.
 */
#include "core/failures.h"
#include "core/form1.h"
#include "core/recentfiles.h"
#include "support/appfixture.h"
#include "support/darktheme.h"
#include "support/filebytes.h"
#include "support/killedsave.h"
#include "support/leftcopy.h"
#include "support/ordinaryuser.h"
#include "text/textformat.h"
#include "ui/colorref.h"
#include "ui/commandline.h"
#include "ui/commondialog.h"
#include "ui/editbox.h"
#include "ui/fontdialog.h"
#include "ui/qtplatform.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <QXmlStreamReader>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#ifdef Q_OS_UNIX
#    include <csignal>
#    include <fcntl.h>
#    include <sys/resource.h>
#    include <sys/stat.h>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using Kind = ScriptedPlatform::Kind;

namespace {

// Maps each UTF-16 unit to its Shift_JIS bytes through the switch, and ASCII to itself, so
// u"あ\r\n" gives 82 A0 0D 0A. It builds both input files and expected results without the
// program's own codec, so an error in that codec cannot hide itself.
QByteArray sjis(const char16_t *text)
{
    QByteArray bytes;
    // Stops at the first zero unit, so a text with U+0000 in it cannot be built here; the row with
    // NUL bytes spells out its byte array with a length.
    for (const char16_t *p = text; *p; ++p) {
        // Only the characters the tests use; the codec has tests of its own.
        switch (*p) {
        case u'あ':
            bytes += "\x82\xA0";
            break;
        case u'漢':
            bytes += "\x8A\xBF";
            break;
        // Half-width katakana takes a single byte in Shift_JIS, where the two characters above
        // take two.
        case u'ｱ':
            bytes += "\xB1";
            break;
        default:
            // Keeps the low byte, which is right for ASCII alone. A test that uses another
            // Japanese character needs a case above: い is U+3044 and would come out here as 44,
            // the letter D.
            bytes += char(*p);
        }
    }
    return bytes;
}

// Reads a sample from the fixtures folder that the build names in KTPON_FIXTURES. The macro has to
// be a plain string literal, as it is joined with "/text/" at compile time. Tests use the bytes
// both as the file to open and as the start of what a save must write.
QByteArray textFixture(const char *name)
{
    return readBytes(QStringLiteral(KTPON_FIXTURES "/text/") + QString::fromLatin1(name));
}

// Takes the text up to its first zero unit. Invalid UTF-8 cannot be made this way, so the rows
// that need it add raw bytes.
QByteArray utf8(const char16_t *text)
{
    return QStringView(text).toUtf8();
}

// The UTF-16 units of text, little- or big-endian as the byte-order mark in front says.
QByteArray utf16(QByteArrayView byteOrderMark, const char16_t *text)
{
    QByteArray bytes = byteOrderMark.toByteArray();
    // Any mark other than FF FE counts as big-endian, an empty one included. The unit 3042 of あ is
    // written as 42 30 after the little-endian mark and as 30 42 otherwise.
    const bool little = byteOrderMark == "\xFF\xFE";
    // Works on single units and not on whole characters, so a lone surrogate such as D800 goes
    // through unchanged, which the round-trip table relies on.
    for (const char16_t *p = text; *p; ++p) {
        bytes += char(little ? *p & 0xFF : *p >> 8);
        bytes += char(little ? *p >> 8 : *p & 0xFF);
    }
    return bytes;
}

// None of the three marks holds a zero byte, so the QByteArray constructor that reads up to a NUL
// takes each of them whole. Tests put them in front of a text to make a marked file.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16Le("\xFF\xFE");
const QByteArray kUtf16Be("\xFE\xFF");

// The editor that a test lets take over a large file: Windows has the one, notepad.exe.
QString largeFileEditor(const QString &elsewhere)
{
#ifdef Q_OS_WIN
    // On Windows the name that the test passes plays no part; the macro keeps the compiler from
    // warning about it.
    Q_UNUSED(elsewhere);
    return u"notepad.exe"_s;
#else
    // Elsewhere the test names the one editor that can be started. The tests pass different names,
    // kwrite, mousepad and gedit, so the program has to get past editors that fail to start until
    // it reaches that one.
    return elsewhere;
#endif
}

// The captions of a menu and its submenus, one line each, submenu items indented.
QStringList menuOutline(const QList<QAction *> &actions, const QString &indent = {})
{
    // Walks the tree in display order and recurses into submenus with two more blanks of indent,
    // so an item two levels below the menu bar starts with four. Comparing the lines checks order,
    // nesting and captions at once.
    QStringList lines;
    for (const QAction *action : actions) {
        // The caption keeps its "&", so a changed access key shows up as a difference too. A
        // separator has no caption worth comparing and is written as "-".
        lines << indent + (action->isSeparator() ? u"-"_s : action->text());
        if (action->menu())
            lines << menuOutline(action->menu()->actions(), indent + u"  "_s);
    }
    return lines;
}

// Drags data over the box and drops it there, as another program would.
void dragAndDrop(EditBox &box, QMimeData &data)
{
    // A scroll area receives drag events on its viewport, so they are sent there and not to the
    // box. sendEvent delivers at once, which is why the event objects can live on the stack; data
    // stays the caller's and is only pointed to.
    QWidget *target = box.viewport();
    const QPoint at = target->rect().center();
    // Qt sends an enter and then a move before the drop, and a widget that does not accept them
    // gets no drop from a real drag. The same order is kept here, with copying as the one action
    // offered.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
}

// The program opens what was dropped once the drag has ended.
void openTheDrop()
{
    // A call queued to an object waits as a posted MetaCall event. A null receiver stands for
    // every object, so the queued opening runs here, with its dialogs, before this returns; other
    // kinds of posted events stay in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void drop(EditBox &box, QMimeData &data)
{
    // Does both halves, the drop and the opening queued by it, so answers for the opening's
    // dialogs must be in the platform's queue before this is called. data is a local of the caller
    // and outlives both. A test that looks at the moment in between calls the two halves itself.
    dragAndDrop(box, data);
    openTheDrop();
}

void dropFiles(EditBox &box, const QStringList &paths)
{
    // Passes the paths as file URLs in the given order, which is how file managers hand them over.
    // The order matters to the test that expects the first file to be opened.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    drop(box, data);
}

void dropText(EditBox &box, const QString &text)
{
    // Carries text and no URL, which makes it a drop without a file.
    QMimeData data;
    data.setText(text);
    drop(box, data);
}

// A folder, a plain file and, where the system has them, a named pipe that nothing writes to, in
// the program folder, for paths that cannot be read or written.
void placeObstacles(const AppFixture &app)
{
    // An empty name gives the program folder itself. The three names made here, "folder",
    // "plain.txt" and "pipe", are the ones that the tables of failing opens and saves refer to, so
    // they have to change together.
    QDir(app.path({})).mkdir(u"folder"_s);
    QVERIFY(writeBytes(app.path(u"plain.txt"_s), "x"));
#ifdef Q_OS_UNIX
    // The pipe has mode 0600, so no missing permission stops an opening; a program that opened it
    // plainly for reading would wait for a writer.
    QCOMPARE(mkfifo(QFile::encodeName(app.path(u"pipe"_s)).constData(), 0600), 0);
#endif
}

// Whether a new file can be made in the folder: a read-only folder stops no one running as root.
bool folderTakesFiles(const QString &folder)
{
    // Tries a real file, since permission bits do not tell what this user may do. remove() closes
    // the file before deleting it, so a folder that takes files is left as it was, and when the
    // opening failed there is nothing to delete.
    QFile probe(folder + u"/probe"_s);
    const bool created = probe.open(QIODevice::WriteOnly);
    probe.remove();
    return created;
}

// Types at the end of the document as the user would; "\n" is the Enter key.
void typeAtTheEnd(EditBox &box, const QString &typed)
{
    // The position counts UTF-16 units, so the size of the text is the place after its last
    // character. Without this step typing would start where the caret stands, which after opening
    // a file is the front, as other tests show with "typedoriginal".
    box.setSelStart(int(box.Text().size()));
    // Sends one key per UTF-16 unit, so a character outside the basic plane would arrive as two
    // halves. Tests insert such characters with setSelText instead.
    for (QChar c : typed) {
        if (c == u'\n')
            QTest::keyClick(&box, Qt::Key_Return);
        else // a key of an input method, which no key code names
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

const ScriptedPlatform::Shown &lastShown(const AppFixture &app)
{
    // Needs at least one dialog to have been shown, as constLast() does not accept an empty list.
    // The result refers into the list, and a further dialog can move its elements, so a test that
    // goes on to show more takes a copy first.
    return app.platform.shown.constLast();
}

#ifdef Q_OS_UNIX
// Saves through the menu while files take their first 1000 bytes and refuse the rest, as a full
// disk would; the program ignores SIGXFSZ, as this does meanwhile.
void saveWithinAThousandBytes(AppFixture &app)
{
    // Keeps the old limits so that they can be put back. They hold for the whole process, test log
    // included, so the small limit stays in force for one menu command and no longer.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Lowers the soft limit alone. A process may raise that again up to the hard limit, while a
    // lowered hard limit could not be raised back by an ordinary user.
    small.rlim_cur = 1000;
    // With the signal's default action the first write past the limit would end the test program.
    // Ignored, the write fails with an error instead, which is the case to be tested.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    app.form.menFileUwagaki->trigger();
    // The limit goes back before the signal handler. In the other order a write between the two
    // could still meet the limit with the old handler in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}
#endif

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls init() before each
// run. A slot named x_data() is not a test; it fills the table whose rows are handed one by one to
// x(), which reads them with QFETCH. The two names and the column names must therefore match, or
// x() finds no data. A test that starts the program builds its own fixture and leaves nothing for
// the next one to depend on.
class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // The main window
    void menuBarFollowsTheMenuTable();
    void startUpShowsAnUntitledDocumentInTheWrappingBox();
    void typingMarksTheDocumentAndDeletingKeepsTheMark();
    void captionShowsAFileNameWithTheModifiedPlaceholderAsItIs();
    void resizingFitsOnlyTheVisibleBox();
    void defaultFontShowsJapaneseInAJapaneseFace();

    // The real platform's dialogs
    void messageBoxShowsItsPromptAsPlainTextUnderTheProgramTitle();
    void messageBoxStandsOverItsOwnerWideEnoughForItsTitle_data();
    void messageBoxStandsOverItsOwnerWideEnoughForItsTitle();
    void messageBoxAnswers_data();
    void messageBoxAnswers();
    void yesNoBoxWaitsForAnAnswer();
    void dialogsShowTheNormalPointerDuringTheHourglass();
    void fileDialogsShowTheirTitleAndFiltersAsGiven_data();
    void fileDialogsShowTheirTitleAndFiltersAsGiven();
    void saveDialogTakesTheNameAsTyped_data();
    void saveDialogTakesTheNameAsTyped();

    // Text files
    void textFileRoundTrip_data();
    void textFileRoundTrip();
    void editedFileIsSavedInItsForm_data();
    void editedFileIsSavedInItsForm();
    void newDocumentIsShiftJisWithCrLf_data();
    void newDocumentIsShiftJisWithCrLf();
    void unicodeDocumentsSaveEveryCharacterWithoutAsking();
    void fileFormNamesParseBack();
    void fileDialogsUseTheirExactSettings_data();
    void fileDialogsUseTheirExactSettings();
    void sizeLimit_data();
    void sizeLimit();
    void largeFileOpensWhenNoEditorCanTakeIt();
    void openingShowsTheHourglassWhileReading();
    void failedOpenIsReportedAndChangesNothing_data();
    void failedOpenIsReportedAndChangesNothing();
    void cancelledOpenChangesNothing();
    void failedSaveIsReportedAndKeepsTheDocumentModified_data();
    void failedSaveIsReportedAndKeepsTheDocumentModified();
    void saveThatFailsMidwayLeavesTheOldFile_data();
    void saveThatFailsMidwayLeavesTheOldFile();
    void saveKeepsThePermissions();
    void saveKeepsOwnerGroupAndLinks_data();
    void saveKeepsOwnerGroupAndLinks();
    void ordinaryUserSavesWhereNoNewFileCanBeMade_data();
    void ordinaryUserSavesWhereNoNewFileCanBeMade();
    void anotherProgramsChangeIsAskedAboutBeforeSaving_data();
    void anotherProgramsChangeIsAskedAboutBeforeSaving();
    void keepingAnotherProgramsChangeStopsTheCommandThatSaves();
    void deletedFileIsSimplyWrittenAgain();
    void backupLeftBehindIsReportedOnceAtStartUp();
    // Every Japanese file form, chosen
    void openDialogOffersTheEncodings();
    void fileOpenedInAChosenEncoding_data();
    void fileOpenedInAChosenEncoding();
    void saveAsWritesTheChosenFormFromThenOn_data();
    void saveAsWritesTheChosenFormFromThenOn();
    void pageDeclaringAnotherCharsetIsOfferedATrueDeclaration_data();
    void pageDeclaringAnotherCharsetIsOfferedATrueDeclaration();
    void fileDialogsOpenInTheDocumentsFolder();
    void saveGuard_data();
    void saveGuard();
    void textThatShiftJisHoldsIsNeverAskedAbout();
    void saveAsUsesTheNameAsTypedAndLaterSavesGoThere();

    // File commands
    void savePrompt_data();
    void savePrompt();
    void savePromptNamesTheCurrentFile();
    void newOnAnUnchangedDocumentAsksNothing();
    void dropOpensOnlyTheFirstFile();
    void dropIsOpenedOnceTheDragHasEnded();
    void dropWithoutAFileIsReportedAndLeavesNoFile();
    void commandLineFile_data();
    void commandLineFile();
    void commandLineArgumentsAreTakenAsGiven();
    void commandLineFileOverTheLimitEndsBeforeTheWindowShows();
    void handOffNamesTheFileSoThatNoEditorTakesItForAnOption();
    void closingTheWindowRunsExit();

    // Settings record
    void settingRecordLayout();
    void fontSizeIsStoredAsAWholeNumber_data();
    void fontSizeIsStoredAsAWholeNumber();
    void fontNameIsCutAtTwentyBytes_data();
    void fontNameIsCutAtTwentyBytes();
    void settingsSurviveARestartWithTheirExtraBytes();
    void firstStartCreatesAnEmptySettingsFile();
    void exitWritesTheSettingsBeforeAsking();
    void settingsAreWrittenFromTheVisibleBox();
    void refusedValueStopsApplyingThere();
    void shortSettingsFileAppliesNothing();
    void settingsFileThatIsNotARegularFileIsLeftAlone_data();
    void settingsFileThatIsNotARegularFileIsLeftAlone();

    // Where the settings live
    void writableProgramFolderKeepsTheSettingsBesideTheProgram();
    void settingsOfAFolderThatTakesNoFilesLiveInTheUserConfiguration_data();
    void settingsOfAFolderThatTakesNoFilesLiveInTheUserConfiguration();

    // Recent files and the desktop's recently used files
    void recentFilesAreListedNewestFirst_data();
    void recentFilesAreListedNewestFirst();
    void recentFilesOutliveTheRunAndOneChosenOpens();
    void choosingARecentFileAsksToSaveFirst_data();
    void choosingARecentFileAsksToSaveFirst();
    void recentFileThatIsGoneIsReportedAndLeavesTheList();
    void damagedRecentListIsAnEmptyList_data();
    void damagedRecentListIsAnEmptyList();
    void recentListThatIsNoFileIsLeftAlone();
    void recentListThatIsAnotherUsersLinkIsLeftAlone();
    void twoProgramsRunningAtOnceKeepEachOthersRecentFiles();
    void recentListWrittenAtTheSameMomentLosesNoEntry();
    void fileHandedOffForItsSizeIsNotListed();
    void openedAndSavedFilesReachTheDesktopsRecentFiles();
    void desktopsRecentFilesKeepWhatOtherProgramsListed();
    void desktopsRecentFilesThatAreNoXbelAreLeftAlone_data();
    void desktopsRecentFilesThatAreNoXbelAreLeftAlone();

    // Questions and the font dialog's first colour
    void questionsDefaultToTheAnswerThatLosesNothing_data();
    void questionsDefaultToTheAnswerThatLosesNothing();
    void enterGivesTheDefaultAnswerOfTheRealBox_data();
    void enterGivesTheDefaultAnswerOfTheRealBox();
    void fontDialogStartsOnTheThemesTextColour_data();
    void fontDialogStartsOnTheThemesTextColour();
    void colourOrFontDialogMarksTheColourChosen();

private:
    // Replaced by init() before each test row, and so alive as long as the row runs. The tests of
    // where the settings live look into it for ktpon5/ktpon.ini.
    std::unique_ptr<QTemporaryDir> m_configHome; // the user's configuration folder
};

void TestCore::init()
{
    // Assigning the new folder destroys the previous one, and QTemporaryDir deletes its folder
    // with it, so settings written by one row cannot reach the next.
    m_configHome = std::make_unique<QTemporaryDir>();
    // Has to happen before a test builds its AppFixture, so that settings which do not fit beside
    // the program land in the temporary folder and not in the configuration of the user who runs
    // the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome->path()));
    qputenv("APPDATA", QFile::encodeName(QDir::toNativeSeparators(m_configHome->path()))); // Windows
}

// ---------------------------------------------------------------------------------------------
// The main window

void TestCore::menuBarFollowsTheMenuTable()
{
    // Compares the whole menu tree with a table written out in full, then checks the state of the
    // actions, and at last fills the list of recent files to show that it pushes in between
    // without disturbing any other item.
    AppFixture app;
    app.start();
    // clang-format off
    const QStringList expected = {
        u"ファイル(&F)"_s,
        u"  新規(&N)"_s, u"  開く(&O)"_s, u"  上書き保存(&S)"_s, u"  名前を付けて保存(&A)"_s, u"  -"_s,
        u"  終了(&X)"_s,
        u"編集(&E)"_s,
        u"  元に戻す(&U)"_s, u"  -"_s, u"  切り取り(&T)"_s, u"  コピー(&C)"_s, u"  貼り付け(&P)"_s,
        u"  削除(&D)"_s, u"  -"_s, u"  全て選択(&A)"_s, u"  カーソル位置まで選択(&F)"_s,
        u"  カーソル位置から選択(&B)"_s, u"  -"_s, u"  右端で折り返す（&W）"_s,
        u"書式(&O)"_s,
        u"  フォント(&F)"_s, u"  背景色(&B)"_s,
        u"ツール(&T)"_s,
        u"  検索(&S)"_s, u"  行へ移動(&G)"_s, u"  文字数カウント(&C)"_s,
        u"    全体(&A)"_s, u"    選択範囲(&S)"_s, u"    行数カウント(&G)"_s,
        u"  -"_s, u"  挿入(&I)"_s, u"  HTML(&H)"_s,
        u"    色\"#xxxxxx\"(&C)"_s, u"    グラデーション（&G）"_s, u"    -"_s, u"    改行→<BR>(&L)"_s,
        u"    <BR>→改行(&B)"_s, u"    ブラウザで表示(&V)"_s,
        u"  日付と時刻(&D)"_s,
        u"ヘルプ(&H)"_s,
        u"  目次(&C)"_s, u"  バージョン情報(&A)"_s,
    };
    // clang-format on
    QCOMPARE(menuOutline(app.form.menuBar()->actions()), expected);

    // Goes through every action of the form, not just the ones in the menu bar. None may have a
    // shortcut, and the comparison with menHenshuWrap makes the wrap item the one that is checked
    // and the rest unchecked.
    const QList<QAction *> all = app.form.findChildren<QAction *>();
    for (const QAction *action : all) {
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
        QCOMPARE(action->isChecked(), action == app.form.menHenshuWrap);
    }
    QVERIFY(app.form.menHenshuWrap->isCheckable());

    // A full list of recent files stands between the separator and Exit; every item of the table
    // keeps its place, caption and access key.
    QStringList paths;
    // Files are opened from 1.txt to 8.txt and each is put in front, so paths runs from the
    // newest, 8.txt, down to 1.txt, the order that the menu must show.
    for (int i = 1; i <= 8; ++i) {
        paths.prepend(app.path(u"%1.txt"_s.arg(i)));
        QVERIFY(writeBytes(paths.constFirst(), "x\r\n"));
        app.openThroughMenu(paths.constFirst());
    }
    emit app.form.menFile->aboutToShow(); // as the menu opens, it reads its recent files
    QStringList withList = expected;
    const qsizetype exit = withList.indexOf(u"  終了(&X)"_s);
    // Every insertion uses the index that Exit had at first, which is 6. The separator goes in
    // there and moves Exit to 7. The loop then runs from the oldest file to the newest, each
    // pushing the earlier ones down, so "&1" with 8.txt ends at 6, "&8" with 1.txt at 13, the
    // separator at 14 and Exit at 15.
    withList.insert(exit, u"  -"_s);
    for (qsizetype i = paths.size(); i > 0; --i)
        withList.insert(exit, u"  &%1 %2"_s.arg(i).arg(QDir::toNativeSeparators(paths[i - 1])));
    QCOMPARE(menuOutline(app.form.menuBar()->actions()), withList);
}

void TestCore::startUpShowsAnUntitledDocumentInTheWrappingBox()
{
    // Checks the state that the other tests take for granted after start(): Text1 shown and
    // filling the window, Text2 hidden, no file, no change mark and no snapshot.
    AppFixture app;
    app.start();
    QCOMPARE(app.form.NowTextBox, app.form.Text1);
    QVERIFY(app.form.Text1->isVisible());
    QVERIFY(!app.form.Text2->isVisible());
    QCOMPARE(app.form.Text1->geometry(), app.form.centralWidget()->rect());
    // The caption ends in " - " even without a file, since the path is simply put after it.
    // DefaultCaption, checked next, has no such ending, and a drop without a file brings that
    // shorter form to the window.
    QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s);
    QCOMPARE(app.form.DefaultCaption, u"ことぽん"_s);
    QVERIFY(!app.form.ChgFlg());
    QVERIFY(!app.form.tmptxt.has_value());
    QVERIFY(app.form.NowFile().isEmpty());
}

void TestCore::typingMarksTheDocumentAndDeletingKeepsTheMark()
{
    // The mark records that an edit took place; the text is not compared with its earlier state.
    // Deleting the one typed letter makes the box empty again, yet the document still counts as
    // changed.
    AppFixture app;
    app.start();
    QTest::keyClicks(&app.box(), u"a"_s);
    QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s);
    QVERIFY(app.form.ChgFlg());
    QTest::keyClick(&app.box(), Qt::Key_Backspace);
    QCOMPARE(app.box().Text(), QString());
    QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s);
    QVERIFY(app.form.ChgFlg());
}

void TestCore::captionShowsAFileNameWithTheModifiedPlaceholderAsItIs()
{
#ifdef Q_OS_WIN
    QSKIP("a file name on Windows cannot hold a \"*\"");
#endif
    // Qt reads "[*]" in a widget's title as the place of its modified mark and takes it out. A
    // file may really be called x[*].txt, so the caption has to be protected against that.
    AppFixture app;
    app.start();
    const QString path = app.path(u"x[*].txt"_s);
    QVERIFY(writeBytes(path, "x\r\n"));
    app.openThroughMenu(path);
    // Asks the native window and not the widget. windowTitle() returns the string as it was set,
    // while the window's title has been through Qt's handling of the placeholder and is what the
    // user reads.
    QCOMPARE(app.form.windowHandle()->title(), u"ことぽん - "_s + path);
    QTest::keyClicks(&app.box(), u"a"_s);
    QCOMPARE(app.form.windowHandle()->title(), u"* ことぽん - "_s + path);
}

void TestCore::resizingFitsOnlyTheVisibleBox()
{
    AppFixture app;
    app.start();
    // The hidden box keeps the place it had before the resize; it need not follow until it is
    // shown.
    const QRect hiddenPlace = app.form.Text2->geometry();
    app.form.resize(app.form.width() + 120, app.form.height() + 80);
    // The central widget gets its new size while events are processed, so the comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(app.form.Text1->geometry(), app.form.centralWidget()->rect());
    QCOMPARE(app.form.Text2->geometry(), hiddenPlace);
}

void TestCore::defaultFontShowsJapaneseInAJapaneseFace()
{
    AppFixture app;
    app.start();
    // The box reports the font name that was asked for, whether or not the system has it, so this
    // check alone says nothing about the face on the screen; the ones below do.
    QCOMPARE(app.box().FontName(), u"ＭＳ ゴシック"_s);
    QCOMPARE(app.box().FontSize(), 9.0);
    // The face really used must have the Japanese characters, not a Latin fallback.
    const QFontInfo shown(app.box().font());
    // Any one of these families will do, since systems differ in what they install. One font is
    // listed under its Latin and its Japanese name, so either spelling passes.
    const QStringList japaneseFaces = {u"IPAGothic"_s,
                                       u"IPAゴシック"_s,
                                       u"Noto Sans Mono CJK JP"_s,
                                       u"Noto Sans CJK JP"_s,
                                       u"VL Gothic"_s,
                                       u"TakaoGothic"_s};
    QVERIFY2(japaneseFaces.contains(shown.family()), qPrintable(shown.family()));
    // Guards against a face whose family name fits but which has no glyph for a kanji.
    QVERIFY(QFontMetrics(app.box().font()).inFont(u'漢'));
}

// ---------------------------------------------------------------------------------------------
// The real platform's dialogs

void TestCore::messageBoxShowsItsPromptAsPlainTextUnderTheProgramTitle()
{
    // The prompt holds a BR tag as ordinary text. Were the label to read it as markup, the text
    // would break there and grow to two lines, which the height measured below gives away.
    const QString prompt = u"検索文字列｢<BR>｣が見つかりません"_s;
    QString title;
    int height = 0;
    int lineHeight = 0;
    // msgBox() does not return until the box is closed, so the callback is registered first and
    // runs while the box is open. Its last step must close the box, or the test would wait there
    // without end. Results are carried out in local variables, as the box is gone afterwards.
    whenModalShown<QMessageBox>([&](QMessageBox &box) {
        title = box.windowTitle();
        // Finds the label by the object name that Qt gives it inside a QMessageBox.
        const auto *label = box.findChild<QLabel *>(u"qt_msgbox_label"_s);
        height = label->sizeHint().height();
        lineHeight = label->fontMetrics().height();
        box.button(QMessageBox::Ok)->click();
    });
    QtPlatform platform;
    // The empty title asks for the program's own title, which is checked in the next line.
    QCOMPARE(platform.msgBox(prompt, MsgButtons::Ok, {}), MsgAnswer::Ok);
    QCOMPARE(title, u"ことぽん Qt版"_s);
    // One line of text is lower than two line heights, while a break at the tag would give at
    // least two.
    QVERIFY2(height < 2 * lineHeight, "the <BR> was taken as a line break");
}

void TestCore::messageBoxStandsOverItsOwnerWideEnoughForItsTitle_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("title"); // "" for the program's title
    QTest::addColumn<bool>("ownedByDialog");
    // Twenty-eight full-width characters are wider than any title in the table, so here the prompt
    // and not the title decides the width.
    const QString longPrompt = QString(28, u'長');
    // clang-format off
    QTest::newRow("a short prompt under the program's title")  << u"1行"_s   << QString()              << false;
    QTest::newRow("the selection's count under its long title") << u"21文字"_s << u"文字数[選択範囲]"_s << false;
    QTest::newRow("the whole text's count under its title")     << u"21文字"_s << u"文字数[全体]"_s     << false;
    QTest::newRow("a dialog's own message")                     << u"検索文字列｢x｣が見つかりません"_s << QString() << true;
    QTest::newRow("a long prompt keeps its own width")          << longPrompt  << QString()              << false;
    // clang-format on
}

void TestCore::messageBoxStandsOverItsOwnerWideEnoughForItsTitle()
{
    QFETCH(QString, prompt);
    QFETCH(QString, title);
    QFETCH(bool, ownedByDialog);
    // The two windows stand at different places, so a box centred over the wrong one is found out
    // by its position as well as by its parent.
    QWidget mainWindow;
    mainWindow.setGeometry(40, 40, 500, 300);
    mainWindow.show();
    QWidget dialog(nullptr, Qt::Tool);
    dialog.setGeometry(420, 380, 300, 150);
    dialog.show();
    // When msgBox() gets no owner it falls back to the window given to setMainWindow(), so that
    // window is expected in the rows without a dialog.
    QWidget *owner = ownedByDialog ? &dialog : &mainWindow;

    // Holds copies of what the box looked like while it was open. The parent pointer stays valid
    // after that, as it points to one of the two windows of this test.
    struct Seen
    {
        QWidget *parent = nullptr;
        QString title;
        QRect frame;
        int textWidth = 0;
    } seen;
    whenModalShown<QMessageBox>([&seen](QMessageBox &box) {
        const auto *label = box.findChild<QLabel *>(u"qt_msgbox_label"_s);
        seen = {box.parentWidget(), box.windowTitle(), box.frameGeometry(), label->width()};
        box.button(QMessageBox::Ok)->click();
    });
    QtPlatform platform;
    platform.setMainWindow(&mainWindow);
    platform.msgBox(prompt, MsgButtons::Ok, title, ownedByDialog ? &dialog : nullptr);

    QCOMPARE(seen.parent, owner);
    // Centres of rectangles with whole coordinates are rounded, so one pixel of difference in each
    // direction is accepted, two in sum.
    const QPoint offCentre = seen.frame.center() - owner->frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "the box is not centred over its owner");
    QCOMPARE(seen.title, title.isEmpty() ? platform.title() : title);
    // The bar holds the title in the title font, bold as window managers often draw it, beside
    // room for at least the minimise, maximise and close buttons.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    // Checks the program's estimate before using it: windowTitleWidth() must leave room for the
    // title plus three squares as high as the font, one for each window button. The next check
    // then holds the real frame to that estimate.
    QVERIFY(windowTitleWidth(seen.title)
            >= metrics.horizontalAdvance(seen.title) + 3 * metrics.height());
    QVERIFY(seen.frame.width() >= windowTitleWidth(seen.title));
    // The label has to be at least as wide as the prompt measured in the application font, so a
    // short title or prompt must not squeeze the text onto a second line.
    QVERIFY2(seen.textWidth >= QFontMetrics(QApplication::font()).horizontalAdvance(prompt),
             "the prompt is not shown whole on one line");
}

// A Yes/No question has no way out but its two answers: Esc and the close box would otherwise
// count as No, which throws away a recovery copy.
void TestCore::yesNoBoxWaitsForAnAnswer()
{
    // Both flags start as false, so the test also fails if the callback does not run. The box must
    // survive Esc and the close request and end through the Yes button alone.
    bool openAfterEsc = false;
    bool openAfterClose = false;
    whenModalShown<QMessageBox>([&](QMessageBox &box) {
        QTest::keyClick(&box, Qt::Key_Escape);
        openAfterEsc = box.isVisible();
        // Closing the QWindow sends the close event that a window manager would cause, so the box
        // gets its chance to refuse it. Hiding the widget directly would go around that.
        box.windowHandle()->close(); // as the window manager's close box does
        openAfterClose = box.isVisible();
        box.button(QMessageBox::Yes)->click();
    });
    QtPlatform platform;
    QCOMPARE(platform.msgBox(u"復元しますか?"_s, MsgButtons::YesNo, {}), MsgAnswer::Yes);
    QVERIFY(openAfterEsc);
    QVERIFY(openAfterClose);
}

void TestCore::messageBoxAnswers_data()
{
    // Each row gives a set of buttons, one way to leave the box and the answer expected. "Esc"
    // matches no button's caption, which is how the test tells that it has to press the key.
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QString>("pressed"); // a button's text, or "Esc"
    QTest::addColumn<MsgAnswer>("answer");
    // clang-format off
    QTest::newRow("yes")             << MsgButtons::YesNoCancel << u"はい(&Y)"_s   << MsgAnswer::Yes;
    QTest::newRow("no")              << MsgButtons::YesNoCancel << u"いいえ(&N)"_s << MsgAnswer::No;
    QTest::newRow("cancel")          << MsgButtons::YesNoCancel << u"キャンセル"_s << MsgAnswer::Cancel;
    QTest::newRow("Esc is cancel")   << MsgButtons::YesNoCancel << u"Esc"_s        << MsgAnswer::Cancel;
    QTest::newRow("yes of two")      << MsgButtons::YesNo       << u"はい(&Y)"_s   << MsgAnswer::Yes;
    QTest::newRow("no of two")       << MsgButtons::YesNo       << u"いいえ(&N)"_s << MsgAnswer::No;
    QTest::newRow("OK")              << MsgButtons::Ok          << u"OK"_s         << MsgAnswer::Ok;
    // clang-format on
}

void TestCore::messageBoxAnswers()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(QString, pressed);
    QFETCH(MsgAnswer, answer);
    // Collects every caption on the box while looking for the one to press, so a single pass
    // checks both the answer and that no button is missing or added.
    QStringList offered;
    whenModalShown<QMessageBox>([&](QMessageBox &box) {
        QAbstractButton *toPress = nullptr;
        for (QAbstractButton *button : box.buttons()) {
            offered << button->text();
            if (button->text() == pressed)
                toPress = button;
        }
        // No button with the wanted caption was found, which in this table means the Esc row, so
        // the key is pressed instead. That also ends the box if a caption has changed, and the
        // test then fails on its comparisons and does not hang.
        if (toPress)
            toPress->click();
        else
            QTest::keyClick(&box, Qt::Key_Escape);
    });
    QtPlatform platform;
    QCOMPARE(platform.msgBox(u"現在の内容を保存しますか"_s, buttons, {}), answer);
    // The order of the buttons is left to the desktop's style, so both lists are sorted before
    // they are compared.
    offered.sort();
    QStringList expected;
    switch (buttons) {
    case MsgButtons::Ok:
        expected = QStringList{u"OK"_s};
        break;
    case MsgButtons::YesNo:
        expected = QStringList{u"はい(&Y)"_s, u"いいえ(&N)"_s};
        break;
    case MsgButtons::YesNoCancel:
        expected = QStringList{u"はい(&Y)"_s, u"いいえ(&N)"_s, u"キャンセル"_s};
        break;
    }
    expected.sort();
    QCOMPARE(offered, expected);
}

void TestCore::dialogsShowTheNormalPointerDuringTheHourglass()
{
    // Opens a box while the hourglass is on. The override cursor has to be lifted for as long as
    // the box is open, come back as the waiting cursor afterwards, and go when the default pointer
    // is set.
    QtPlatform platform;
    platform.setMousePointer(MousePointer::Hourglass);
    // Starts as true, so a callback that never ran would fail the check below.
    bool hourglassOverTheBox = true;
    whenModalShown<QMessageBox>([&](QMessageBox &box) {
        hourglassOverTheBox = QApplication::overrideCursor() != nullptr;
        box.button(QMessageBox::Ok)->click();
    });
    platform.msgBox(u"x"_s, MsgButtons::Ok, {});
    QVERIFY(!hourglassOverTheBox);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    platform.setMousePointer(MousePointer::Default);
    QVERIFY(!QApplication::overrideCursor());
}

void TestCore::fileDialogsShowTheirTitleAndFiltersAsGiven_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::newRow("open") << false << u"ファイルを開く"_s;
    QTest::newRow("save") << true << u"名前を付けて保存"_s;
}

void TestCore::fileDialogsShowTheirTitleAndFiltersAsGiven()
{
    QFETCH(bool, save);
    QFETCH(QString, title);
    CommonDialogSettings settings;
    settings.DialogTitle = title;
    settings.Filter = u"テキストファイル(*.txt)|*.txt|HTMLファイル(*.htm;*.html)|*.htm;*.html"_s;
    // Counts from 1, so 2 selects the HTML entry; the combo box must then show it as current.
    settings.FilterIndex = 2;
    settings.Flags = CommonDialog::FlagOverwritePrompt | CommonDialog::FlagHideReadOnly;
    QString shownTitle;
    QStringList types;
    QString current;
    QStringList patterns;
    // Reads the parts of Qt's own file dialog by their internal object names, so the platform has
    // to show that dialog and not the system's. Rejecting it ends the modal loop.
    whenModalShown<QFileDialog>([&](QFileDialog &dialog) {
        shownTitle = dialog.windowTitle();
        const auto *combo = dialog.findChild<QComboBox *>(u"fileTypeCombo"_s);
        for (int i = 0; i < combo->count(); ++i)
            types << combo->itemText(i);
        current = combo->currentText();
        // The visible caption contains patterns too, so this looks at the filter in force:
        // "*.htm;*.html" must have been split into two patterns.
        patterns = dialog.findChild<QFileSystemModel *>()->nameFilters();
        dialog.reject();
    });
    QtPlatform platform;
    // A rejected dialog counts as cancelled, so both calls return false and the file name stays
    // empty.
    QVERIFY(!(save ? platform.showSave(settings) : platform.showOpen(settings)));
    QCOMPARE(shownTitle, title);
    QCOMPARE(types, (QStringList{u"テキストファイル(*.txt)"_s, u"HTMLファイル(*.htm;*.html)"_s}));
    QCOMPARE(current, u"HTMLファイル(*.htm;*.html)"_s);
    QCOMPARE(patterns, (QStringList{u"*.htm"_s, u"*.html"_s}));
    QCOMPARE(settings.FileName, QString()); // a cancel leaves the settings
}

void TestCore::saveDialogTakesTheNameAsTyped_data()
{
    // NoButton in the middle column means that no question may appear at all, as the typed name is
    // not taken yet.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QMessageBox::StandardButton>("replace"); // the answer to "replace it?"
    QTest::addColumn<bool>("chosen");
    // clang-format off
    QTest::newRow("no extension is added")           << u"noext"_s   << QMessageBox::NoButton << true;
    QTest::newRow("an existing file: yes replaces")  << u"old.txt"_s << QMessageBox::Yes      << true;
    QTest::newRow("an existing file: no goes back")  << u"old.txt"_s << QMessageBox::No       << false;
    // clang-format on
}

void TestCore::saveDialogTakesTheNameAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QMessageBox::StandardButton, replace);
    QFETCH(bool, chosen);
    // The folder holds old.txt, so the same name typed again is what brings up the question
    // whether to replace it.
    QTemporaryDir folder;
    QVERIFY(writeBytes(folder.filePath(u"old.txt"_s), "old"));
    CommonDialogSettings settings;
    settings.Filter = u"テキストファイル(*.txt)|*.txt"_s;
    settings.Flags = CommonDialog::FlagOverwritePrompt | CommonDialog::FlagHideReadOnly;
    bool asked = false;
    whenModalShown<QFileDialog>([&](QFileDialog &dialog) {
        dialog.setDirectory(folder.path());
        auto *name = dialog.findChild<QLineEdit *>(u"fileNameEdit"_s);
        name->setText(typed);
        if (replace != QMessageBox::NoButton) {
            // The question opens inside the key press below and blocks there, so its callback has
            // to be registered before Return is sent.
            whenModalShown<QMessageBox>([&](QMessageBox &question) {
                // The text of the question must mention the typed name, which makes sure that the
                // box answered here is the one about replacing.
                asked = question.text().contains(typed);
                question.button(replace)->click();
            });
        }
        QTest::keyClick(name, Qt::Key_Return);
        // After a No the dialog is still open for another name. Rejecting it ends the call, and
        // showSave() then returns false.
        if (dialog.isVisible())
            dialog.reject();
    });
    QtPlatform platform;
    QCOMPARE(platform.showSave(settings), chosen);
    QCOMPARE(asked, replace != QMessageBox::NoButton);
    // With the filter *.txt active, "noext" must still come back as "noext" and not as
    // "noext.txt". After a refusal the name stays empty.
    QCOMPARE(settings.FileName,
             chosen ? QDir::toNativeSeparators(folder.filePath(typed)) : QString());
}

// ---------------------------------------------------------------------------------------------
// Text files

void TestCore::textFileRoundTrip_data()
{
    // Each row gives the bytes opened, the text the box should show and the bytes that a save
    // without any edit should write. The box uses CR LF between lines whatever the file uses, and
    // the last break of the file is not shown but written again on saving.
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QString>("inBox");
    QTest::addColumn<QByteArray>("savedAs");
    // clang-format off
    QTest::newRow("final break dropped, then restored")  << QByteArray("A\r\nB\r\n")   << u"A\r\nB"_s       << QByteArray("A\r\nB\r\n");
    QTest::newRow("missing final break is added")        << QByteArray("A\r\nB")       << u"A\r\nB"_s       << QByteArray("A\r\nB\r\n");
    // One final break is dropped and no more. The file ends in two, so the box keeps one and shows
    // an empty last line.
    QTest::newRow("empty last line kept")                << QByteArray("A\r\n\r\n")    << u"A\r\n"_s        << QByteArray("A\r\n\r\n");
    QTest::newRow("lone CR ends a line")                 << QByteArray("A\rB")         << u"A\r\nB"_s       << QByteArray("A\r\nB\r\n");
    // The CR LF at the end makes this a CR LF file, and the single LF is then an ordinary
    // character inside a line.
    QTest::newRow("lone LF stays inside a line of a CR LF file") << QByteArray("A\nB\r\n") << u"A\nB"_s  << QByteArray("A\nB\r\n");
    // The empty document is one line without text, and saving gives that line its break, so two
    // bytes are written.
    QTest::newRow("empty file")                          << QByteArray()               << QString()         << QByteArray("\r\n");
    // The first CR ends a line by itself and the CR LF after it ends a second, empty one. The save
    // writes both as CR LF and adds the final break.
    QTest::newRow("CR CR LF is two breaks")              << QByteArray("A\r\r\nB")     << u"A\r\n\r\nB"_s   << QByteArray("A\r\n\r\nB\r\n");
    QTest::newRow("Shift-JIS text")                      << sjis(u"あ漢ｱ\r\n")         << u"あ漢ｱ"_s        << sjis(u"あ漢ｱ\r\n");
    // The length is given because the constructor would otherwise stop at the zero byte after the
    // A.
    QTest::newRow("NUL bytes are kept")                  << QByteArray("A\0B\r\n", 5)  << u"A\0B"_s         << QByteArray("A\0B\r\n", 5);
    // The text column is a null string, which tells the test to skip the box and look at the saved
    // bytes. What matters is that bytes no character belongs to come back unchanged.
    QTest::newRow("invalid Shift-JIS comes back")        << QByteArray("\x81\r\n\xFF\x85\x40\r\n") << QString() << QByteArray("\x81\r\n\xFF\x85\x40\r\n");
    QTest::newRow("UTF-8, LF")                      << utf8(u"UTF-8のテキスト\n二行目\n")  << u"UTF-8のテキスト\r\n二行目"_s << utf8(u"UTF-8のテキスト\n二行目\n");
    QTest::newRow("UTF-8, LF, no final break")      << utf8(u"あ\nい")                     << u"あ\r\nい"_s             << utf8(u"あ\nい\n");
    QTest::newRow("UTF-8, CR LF")                   << utf8(u"あ\r\nい\r\n")              << u"あ\r\nい"_s             << utf8(u"あ\r\nい\r\n");
    QTest::newRow("UTF-8 with BOM")                 << kUtf8Bom + utf8(u"あ\r\n")          << u"あ"_s                   << kUtf8Bom + utf8(u"あ\r\n");
    QTest::newRow("UTF-8 with BOM, nothing else")   << kUtf8Bom                            << QString()                << kUtf8Bom + "\r\n";
    // A byte that fits no character appears in the box as the code unit DC00 plus its value, so FF
    // becomes DCFF. Saving turns such a unit back into its byte, which keeps the file intact.
    QTest::newRow("invalid bytes inside UTF-8")     << kUtf8Bom + "A\xFF\xE3\x81\r\n\xC0\xAF\r\n" << u"A\xDCFF\xDCE3\xDC81\r\n\xDCC0\xDCAF"_s << kUtf8Bom + "A\xFF\xE3\x81\r\n\xC0\xAF\r\n";
    QTest::newRow("UTF-16LE with BOM, CR LF")       << utf16(kUtf16Le, u"あA\r\n")        << u"あA"_s                  << utf16(kUtf16Le, u"あA\r\n");
    QTest::newRow("UTF-16BE with BOM, LF")          << utf16(kUtf16Be, u"A\nあ")           << u"A\r\nあ"_s             << utf16(kUtf16Be, u"A\nあ\n");
    // The lone unit D800 lies on disk as 00 D8 after the little-endian mark. It is taken as two
    // single bytes, shown as DC00 and DCD8, and written back as the same two.
    QTest::newRow("UTF-16 lone surrogate")          << utf16(kUtf16Le, u"\xD800\r\n")     << u"\xDC00\xDCD8"_s         << utf16(kUtf16Le, u"\xD800\r\n");
    // A is 41 00, which leaves the byte 42 over, shown as DC42. The missing final break is put
    // before it, so the odd byte remains the last one and the units in front of it keep their
    // alignment.
    QTest::newRow("odd-length UTF-16: the odd byte stays last") << utf16(kUtf16Le, u"A") + "B" << u"A\xDC42"_s       << utf16(kUtf16Le, u"A\r\n") + "B";
    // U+2000B is the pair D840 DC0B, and DC0B falls in the range used for single bytes. It follows
    // a high surrogate and so belongs to the character; only the DC42 after it may be turned back
    // into a byte.
    QTest::newRow("odd byte after a pair whose low half looks like a stand-in") << utf16(kUtf16Be, u"\U0002000B") + "B" << u"\U0002000B\xDC42"_s << utf16(kUtf16Be, u"\U0002000B\r\n") + "B";
    QTest::newRow("odd-length UTF-16 written back") << utf16(kUtf16Le, u"A\r\n") + "B"     << u"A\xDC42"_s              << utf16(kUtf16Le, u"A\r\n") + "B";
    QTest::newRow("ASCII declaring UTF-8")          << QByteArray("<meta charset=\"utf-8\">\n") << u"<meta charset=\"utf-8\">"_s << QByteArray("<meta charset=\"utf-8\">\n");
    QTest::newRow("ASCII without a declaration")    << QByteArray("<p>A</p>\n")           << u"<p>A</p>"_s             << QByteArray("<p>A</p>\n");
    // LF is the one kind of break here, so it does end lines. The box shows CR LF, and the save
    // goes back to LF and adds the last one.
    QTest::newRow("LF only: a Unix file")           << QByteArray("A\nB")                 << u"A\r\nB"_s              << QByteArray("A\nB\n");
    // One CR is enough for the file to count as CR LF. The LFs stay inside their lines and the CR
    // becomes a full break. The LF at the end is then no line break, so a CR LF is written after
    // it.
    QTest::newRow("LF file with one CR")            << QByteArray("A\nB\rC\n")           << u"A\nB\r\nC\n"_s        << QByteArray("A\nB\r\nC\n\r\n");
    QTest::newRow("Shift-JIS, LF")                  << sjis(u"あ\n漢\n")                 << u"あ\r\n漢"_s            << sjis(u"あ\n漢\n");
    // CP932 has several codes for some characters, and a plain conversion would pick one of them
    // for each. The line was not edited, so its original bytes must be written.
    QTest::newRow("duplicate codes")                << QByteArray("\xED\x40\xEE\xFC\x87\x90\xFA\x54\r\n") << u"纊＂≒￢"_s << QByteArray("\xED\x40\xEE\xFC\x87\x90\xFA\x54\r\n");
    QTest::newRow("duplicate codes, LF, no final break") << QByteArray("\xED\x40\n\xFA\x5C") << u"纊\r\n纊"_s  << QByteArray("\xED\x40\n\xFA\x5C\n");
    // clang-format on
}

void TestCore::textFileRoundTrip()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QString, inBox);
    QFETCH(QByteArray, savedAs);
    AppFixture app;
    app.start();
    const QString path = app.path(u"file.txt"_s);
    QVERIFY(writeBytes(path, onDisk));

    app.openThroughMenu(path);
    // A null text in the table means that the box is not compared, except for an empty file, where
    // empty text is really what is expected.
    if (!inBox.isNull() || onDisk.isEmpty())
        QCOMPARE(app.box().Text(), inBox);
    QCOMPARE(app.form.NowFile(), path);
    QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s + path);
    QVERIFY(!app.form.ChgFlg());

    // Nothing was edited, and the command writes the file all the same. So whatever differs from
    // the input is the program's own doing and has to stand in the last column.
    app.form.menFileUwagaki->trigger();
    QCOMPARE(readBytes(path), savedAs);
}

// Every way in reads the form and every way out writes it: typed text joins the file in its own
// encoding and line breaks, and unedited lines keep their bytes.
void TestCore::editedFileIsSavedInItsForm_data()
{
    // The first two columns are words that the test turns into actions, so the table can mix ways
    // of opening with ways of saving.
    QTest::addColumn<QString>("opening"); // open, drop or command line
    QTest::addColumn<QString>("saving");  // save, save as or prompt (Yes to the question of New)
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("savedAs");
    // clang-format off
    QTest::newRow("UTF-8 with LF")
        << u"open"_s << u"save"_s << utf8(u"UTF-8のテキスト\n二行目\n") << u"\nあ"_s << utf8(u"UTF-8のテキスト\n二行目\nあ\n");
    QTest::newRow("UTF-8 with LF, dropped, saved from the question")
        << u"drop"_s << u"prompt"_s << utf8(u"UTF-8のテキスト\n") << u"\nあ"_s << utf8(u"UTF-8のテキスト\nあ\n");
    // The path comes from the command line and the copy goes to another name, and the encoding,
    // its mark and the line breaks have to follow to that copy.
    QTest::newRow("UTF-16LE with BOM from the command line, saved as")
        << u"command line"_s << u"save as"_s << utf16(kUtf16Le, u"A\r\n") << u"\nあ"_s << utf16(kUtf16Le, u"A\r\nあ\r\n");
    QTest::newRow("UTF-16BE with BOM and LF, saved as")
        << u"open"_s << u"save as"_s << utf16(kUtf16Be, u"A\n") << u"あ"_s << utf16(kUtf16Be, u"Aあ\n");
    QTest::newRow("ASCII declaring UTF-8")
        << u"open"_s << u"save"_s << QByteArray("<meta charset=utf-8>\n") << u"\nあ"_s << utf8(u"<meta charset=utf-8>\nあ\n");
    // Plain ASCII could belong to either encoding, and the line breaks decide: with LF the typed あ
    // is written as UTF-8. The next row has the same text with CR LF, where the same letter is
    // written as 82 A0.
    QTest::newRow("ASCII with LF breaks, from a Unix tool, is UTF-8")
        << u"open"_s << u"save"_s << QByteArray("<p>A</p>\n") << u"\nあ"_s << utf8(u"<p>A</p>\nあ\n");
    QTest::newRow("ASCII with CR LF breaks is Shift-JIS")
        << u"open"_s << u"save"_s << QByteArray("<p>A</p>\r\n") << u"\nあ"_s << QByteArray("<p>A</p>\r\n\x82\xA0\r\n");
    // All three lines start with the same character, as ED 40, FA 5C and ED 40. Only the last is
    // edited, so it is encoded anew with FA 5C, and the first keeps its ED 40. The literal is
    // split before the A, as the compiler would otherwise read it as another hex digit of the
    // escape.
    QTest::newRow("duplicate codes: only the edited line changes")
        << u"drop"_s << u"save"_s << QByteArray("\xED\x40\r\n\xFA\x5C\r\n\xED\x40" "A\r\n") << u"B"_s
        << QByteArray("\xED\x40\r\n\xFA\x5C\r\n\xFA\x5C" "AB\r\n");
    // A line typed into a Japanese file is in its encoding, and the other lines keep their bytes.
    QTest::newRow("EUC-JP: a typed line in EUC-JP")
        << u"open"_s << u"save"_s << textFixture("eucjp.txt") << u"\nスト追記"_s
        << textFixture("eucjp.txt") + "\xA5\xB9\xA5\xC8\xC4\xC9\xB5\xAD\n";
    // The added line switches to the two-byte set with ESC $ B and back to ASCII with ESC ( B
    // before its break. The bytes between are those of the EUC-JP row without their high bits: A5
    // B9 for ス becomes 25 39, printed as %9.
    QTest::newRow("JIS: a typed line in JIS, back in ASCII before its break")
        << u"open"_s << u"save"_s << textFixture("jis.txt") << u"\nスト追記"_s
        << textFixture("jis.txt") + "\x1B$B%9%HDI5-\x1B(B\r\n";
    // clang-format on
}

void TestCore::editedFileIsSavedInItsForm()
{
    QFETCH(QString, opening);
    QFETCH(QString, saving);
    QFETCH(QByteArray, onDisk);
    QFETCH(QString, typed);
    QFETCH(QByteArray, savedAs);
    AppFixture app;
    // The file must exist and the command line must be set before start(), since the program reads
    // both while it loads.
    const QString path = app.path(u"file.txt"_s);
    QVERIFY(writeBytes(path, onDisk));
    if (opening == u"command line")
        app.platform.commandLineText = path;
    app.start();
    if (opening == u"open")
        app.openThroughMenu(path);
    else if (opening == u"drop")
        dropFiles(app.box(), {path});
    QCOMPARE(app.form.NowFile(), path);

    // A text that begins with a line feed starts a new line after the last one shown. Without it
    // the text joins the last line, which then counts as edited.
    typeAtTheEnd(app.box(), typed);
    QVERIFY(app.form.ChgFlg());
    QString target = path;
    if (saving == u"save as") {
        target = app.path(u"copy.txt"_s);
        app.platform.answerSave(target);
        app.form.menFileSave->trigger();
    } else if (saving == u"prompt") {
        // New asks whether to save, and Yes writes to the file's own path without a save dialog.
        // The document is then an empty new one, which is unchanged as well.
        app.platform.answerMessage(MsgAnswer::Yes);
        app.form.menFileSinki->trigger();
    } else {
        app.form.menFileUwagaki->trigger();
    }
    QCOMPARE(readBytes(target), savedAs);
    QVERIFY(!app.form.ChgFlg());
}

void TestCore::newDocumentIsShiftJisWithCrLf_data()
{
    QTest::addColumn<bool>("afterNew");
    QTest::newRow("at start") << false;
    QTest::newRow("after New on a UTF-8 file with LF") << true;
}

// A new document writes CP932 with CR LF, and asks about the characters that CP932 cannot hold.
void TestCore::newDocumentIsShiftJisWithCrLf()
{
    // The second row first opens a UTF-8 file with LF breaks, so a form left over from that file
    // would show up in the bytes written after New.
    QFETCH(bool, afterNew);
    AppFixture app;
    app.start();
    if (afterNew) {
        const QString utf8File = app.path(u"utf8.txt"_s);
        QVERIFY(writeBytes(utf8File, utf8(u"あ\n")));
        app.openThroughMenu(utf8File);
        app.form.menFileSinki->trigger();
    }
    typeAtTheEnd(app.box(), u"あ\n漢"_s);
    // Inserted in one piece, since typing would send the two halves of this character as separate
    // keys.
    app.box().setSelText(u"😀"_s);
    const QString path = app.path(u"new.txt"_s);
    // The answers are queued in the order of the dialogs: first the name, then the question about
    // the character that CP932 lacks. Yes writes it as a reference to U+1F600.
    app.platform.answerSave(path);
    app.platform.answerMessage(MsgAnswer::Yes);
    app.form.menFileSave->trigger();
    QCOMPARE(lastShown(app).buttons, MsgButtons::YesNoCancel);
    QCOMPARE(readBytes(path), sjis(u"あ\r\n漢&#x1F600;\r\n"));
}

void TestCore::unicodeDocumentsSaveEveryCharacterWithoutAsking()
{
    AppFixture app;
    app.start();
    // Runs the same steps for UTF-8, meant by the empty mark, and for UTF-16BE, in one program
    // that opens the same path twice.
    for (const QByteArray &mark : {QByteArray(), kUtf16Be}) {
        const QString path = app.path(u"unicode.txt"_s);
        QVERIFY(writeBytes(path, mark.isEmpty() ? utf8(u"あ\n") : utf16(mark, u"あ\n")));
        // Forgets the dialogs of the round before, so the count below covers this round alone.
        app.platform.shown.clear();
        app.openThroughMenu(path);
        app.box().setSelStart(int(app.box().Text().size()));
        // CP932 has none of these three characters. In a Unicode document they must be written
        // without a question; no answer is queued, so a question would fail the test.
        app.box().setSelText(u"한😀〜"_s);
        app.form.menFileUwagaki->trigger();
        QCOMPARE(app.platform.shown.size(), 1); // the open dialog only
        QCOMPARE(readBytes(path), mark.isEmpty() ? utf8(u"あ한😀〜\n") : utf16(mark, u"あ한😀〜\n"));
    }
}

void TestCore::fileFormNamesParseBack()
{
    // Five encodings with two kinds of line break must give ten different names. A set drops equal
    // ones, so its size shows if two forms share a name, and each name has to lead back to its
    // form.
    QSet<QString> names;
    for (FileEncoding encoding : {FileEncoding::Cp932,
                                  FileEncoding::Utf8,
                                  FileEncoding::Utf8WithBom,
                                  FileEncoding::Utf16LeWithBom,
                                  FileEncoding::Utf16BeWithBom}) {
        for (LineBreaks lineBreaks : {LineBreaks::CrLf, LineBreaks::Lf}) {
            const FileForm form{encoding, lineBreaks};
            const QString name = fileFormName(form);
            names.insert(name);
            QCOMPARE(fileFormFromName(name), std::optional<FileForm>(form));
        }
    }
    QCOMPARE(names.size(), 10);
    QCOMPARE(fileFormName(FileForm{}), u"CP932 CRLF"_s);
    QCOMPARE(fileFormName({FileEncoding::Utf16BeWithBom, LineBreaks::Lf}), u"UTF-16BE BOM LF"_s);
    // The names are matched exactly: a missing line break, small letters or a blank at the end
    // make them unknown.
    for (const QString &bad : {QString(), u"UTF-8"_s, u"utf-8 LF"_s, u"UTF-8 LF "_s})
        QCOMPARE(fileFormFromName(bad), std::nullopt);
}

void TestCore::fileDialogsUseTheirExactSettings_data()
{
    // The flags are given as numbers and not as the named constants, so a changed constant would
    // be noticed too.
    QTest::addColumn<QString>("command");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("flags");
    QTest::newRow("open") << u"open"_s << Kind::Open << u"ファイルを開く"_s << 4;
    QTest::newRow("save as") << u"save as"_s << Kind::Save << u"名前を付けて保存"_s << 6;
}

void TestCore::fileDialogsUseTheirExactSettings()
{
    QFETCH(QString, command);
    QFETCH(Kind, kind);
    QFETCH(QString, title);
    QFETCH(int, flags);
    AppFixture app;
    app.start();
    // Open and Save As share this one settings object, so a name left in it by an earlier command
    // could appear in the next dialog. The empty file name expected below shows that it is cleared
    // first.
    app.form.CommonDialog1.FileName = u"left over"_s;
    // The dialog is cancelled because only the settings it was shown with matter here; the
    // platform records them before it answers.
    app.platform.cancel(kind);
    (command == u"open" ? app.form.menFileOpen : app.form.menFileSave)->trigger();
    const CommonDialogSettings shown = lastShown(app).dialog;
    QCOMPARE(lastShown(app).kind, kind);
    QVERIFY(shown.CancelError);
    QCOMPARE(shown.DialogTitle, title);
    QCOMPARE(shown.Flags, flags);
    QCOMPARE(shown.Filter,
             u"テキストファイル(*.txt)|*.txt|HTMLファイル(*.htm;*.html)|*.htm;*.html"_s);
    QCOMPARE(shown.FilterIndex, 1);
    QCOMPARE(shown.FileName, QString());
}

void TestCore::sizeLimit_data()
{
    // The two sizes lie on both sides of the limit: 32000 bytes are still opened, one more goes to
    // another program.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("handedOff");
    QTest::newRow("exactly 32000 bytes opens") << 32000 << false;
    QTest::newRow("32001 bytes is handed off") << 32001 << true;
}

void TestCore::sizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, handedOff);
    AppFixture app;
    app.start();
    // Unsaved text makes the question appear first; the No lets the command go on. It also shows
    // below that a hand-off leaves the text in the box alone.
    QTest::keyClicks(&app.box(), u"unsaved"_s);
    app.platform.answerMessage(MsgAnswer::No);
    // The blank in the name checks that the path reaches the editor as one argument and is not
    // split.
    const QString path = app.path(u"big file.txt"_s);
    QVERIFY(writeBytes(path, QByteArray(size, 'x')));
    // startProgram() succeeds for this name alone. The program may try other editors before it, so
    // the checks look at the last launch recorded.
    app.platform.startablePrograms = {largeFileEditor(u"kwrite"_s)};

    app.openThroughMenu(path);
    QCOMPARE(app.platform.ended, handedOff);
    if (handedOff) {
        QCOMPARE(app.platform.launches.constLast().program, largeFileEditor(u"kwrite"_s));
        QCOMPARE(app.platform.launches.constLast().arguments,
                 QStringList{QDir::toNativeSeparators(path)});
        QCOMPARE(app.box().Text(), u"unsaved"_s);
        // The file was created empty at the start, and ending through the hand-off must not write
        // the record that Exit would.
        QCOMPARE(readBytes(app.path(u"ktpon.ini"_s)), QByteArray()); // ending so writes nothing
    } else {
        QVERIFY(app.platform.launches.isEmpty());
        QCOMPARE(app.box().Text().size(), size);
    }
}

void TestCore::largeFileOpensWhenNoEditorCanTakeIt()
{
    // No program can be started, so the attempts are recorded and fail. The program then reports
    // that and opens the file itself, all 40000 bytes of it, in spite of the limit.
    AppFixture app;
    app.start();
    const QString path = app.path(u"big.txt"_s);
    QVERIFY(writeBytes(path, QByteArray(40000, 'y')));
    app.platform.answerOpen(path);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menFileOpen->trigger();
    QVERIFY(!app.platform.ended);
    QVERIFY(!app.platform.launches.isEmpty());
    QCOMPARE(lastShown(app).prompt, u"お兄ちゃんが見つかりません"_s);
    QCOMPARE(lastShown(app).title, u"ことぽん Qt版"_s);
    QCOMPARE(lastShown(app).buttons, MsgButtons::Ok);
    QCOMPARE(app.box().Text().size(), 40000);
    QCOMPARE(app.form.NowFile(), path);
}

void TestCore::openingShowsTheHourglassWhileReading()
{
    AppFixture app;
    app.start();
    const QString path = app.path(u"a.txt"_s);
    QVERIFY(writeBytes(path, "a\r\n"));
    app.openThroughMenu(path);
    // The list holds every pointer set since the start, so this also shows that starting up sets
    // none and that the hourglass is taken back just once.
    QCOMPARE(app.platform.pointers,
             (QList<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
}

void TestCore::failedOpenIsReportedAndChangesNothing_data()
{
    // The second column is a part of the message, enough to tell one cause from another. The names
    // refer to what placeObstacles() makes, apart from missing.txt, which must not exist.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing file") << u"missing.txt"_s << u"が見つかりません"_s;
    QTest::newRow("a folder") << u"folder"_s << u"フォルダーです"_s;
    QTest::newRow("parent is a file") << u"plain.txt/inner.txt"_s << u"見つかりません"_s;
#ifdef Q_OS_UNIX
    QTest::newRow("a pipe, which would never end") << u"pipe"_s << u"通常のファイルではない"_s;
#endif
}

void TestCore::failedOpenIsReportedAndChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    AppFixture app;
    app.start();
    placeObstacles(app);
    const QString original = app.path(u"original.txt"_s);
    QVERIFY(writeBytes(original, "original\r\n"));
    app.openThroughMenu(original);
    // The caret stands at the front after opening, so the text becomes "typedoriginal".
    QTest::keyClicks(&app.box(), u"typed"_s);
    app.form.takeSnapshot();

    // Three dialogs follow one another: the question whether to save, the open dialog and the
    // report of the failure. The first save succeeds, so the document is unchanged afterwards
    // although the opening fails.
    app.platform.answerMessage(MsgAnswer::Yes); // save the typing first
    app.platform.answerOpen(app.path(name));
    app.platform.answerMessage(MsgAnswer::Ok); // the failure
    app.form.menFileOpen->trigger();
    QVERIFY2(lastShown(app).prompt.contains(cause), qPrintable(lastShown(app).prompt));
    QVERIFY(lastShown(app).prompt.contains(QDir::toNativeSeparators(app.path(name))));
    QCOMPARE(lastShown(app).buttons, MsgButtons::Ok);
    QCOMPARE(app.box().Text(), u"typedoriginal"_s);
    QCOMPARE(app.form.NowFile(), original);
    QVERIFY(!app.form.ChgFlg()); // the save before the open succeeded
    QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s + original);
    // The snapshot survives because nothing was opened. After a successful opening from the menu
    // it would be gone.
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"typedoriginal"_s));
}

void TestCore::cancelledOpenChangesNothing()
{
    AppFixture app;
    app.start();
    QTest::keyClicks(&app.box(), u"text"_s);
    app.form.takeSnapshot();
    // No means to go on without saving. The document must still be marked as changed when the
    // dialog after it is cancelled, as its text was not given up after all.
    app.platform.answerMessage(MsgAnswer::No);
    app.platform.cancel(Kind::Open);
    app.form.menFileOpen->trigger();
    QCOMPARE(app.box().Text(), u"text"_s);
    QVERIFY(app.form.ChgFlg());
    QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s);
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"text"_s));
}

void TestCore::failedSaveIsReportedAndKeepsTheDocumentModified_data()
{
    // Each path fails for another reason, and the message has to name it. The first goes through
    // plain.txt as if it were a folder, the last through a folder that does not exist.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    QTest::newRow("parent is a file")
        << u"plain.txt/inner.txt"_s << u"フォルダーが見つかりません"_s;
    QTest::newRow("a folder stands there") << u"folder"_s << u"フォルダーです"_s;
    QTest::newRow("missing folder") << u"nowhere/x.txt"_s << u"フォルダーが見つかりません"_s;
}

void TestCore::failedSaveIsReportedAndKeepsTheDocumentModified()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    AppFixture app;
    app.start();
    placeObstacles(app);
    QTest::keyClicks(&app.box(), u"text"_s);

    app.platform.answerSave(app.path(name));
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menFileSave->trigger();
    QVERIFY2(lastShown(app).prompt.contains(cause), qPrintable(lastShown(app).prompt));
    QCOMPARE(lastShown(app).title, u"ことぽん Qt版"_s);
    QVERIFY(app.form.ChgFlg());
    QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s);
    // The name chosen in the dialog is taken over only when the save succeeds. Otherwise the next
    // Save would go to a file that could not be written.
    QVERIFY(app.form.NowFile().isEmpty());
    QCOMPARE(readBytes(app.path(u"plain.txt"_s)), QByteArray("x"));
}

void TestCore::saveThatFailsMidwayLeavesTheOldFile_data()
{
    // The two rows take the two ways a file is written. In one the new text goes to a temporary
    // file that then replaces the old, in the other the file itself is written over and has to be
    // repaired.
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced through a temporary file") << false;
    QTest::newRow("written in place: a second hard link, the old text put back") << true;
}

void TestCore::saveThatFailsMidwayLeavesTheOldFile()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, inPlace);
    AppFixture app;
    app.start();
    const QString path = app.path(u"kept.txt"_s);
    const QByteArray old = "the old contents\r\n";
    QVERIFY(writeBytes(path, old));
    if (inPlace) {
        // A second name for the same file makes a replacement impossible without cutting that name
        // off, so the program writes in place.
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(app.path(u"second"_s)).constData()),
                 0);
    }
    app.openThroughMenu(path);
    // Five thousand letters are well past the limit of 1000 bytes, so the write breaks off in the
    // middle and not at its start.
    app.box().setText(QString(5000, u'z'));

    app.platform.answerMessage(MsgAnswer::Ok);
    saveWithinAThousandBytes(app);

    const QString cause
        = u"ファイルの大きさの上限（ulimit -f）を超えるため、%1 に書き込めません。"_s.arg(path);
    QCOMPARE(lastShown(app).kind, Kind::Message);
    // When written in place the same cause is wrapped in a longer message, built by the program's
    // own describeFailedWriteInPlace().
    QCOMPARE(lastShown(app).prompt, inPlace ? describeFailedWriteInPlace(cause, path) : cause);
    QCOMPARE(readBytes(path), old);
    QVERIFY(app.form.ChgFlg());
    // The pattern asks for at least one more character after kept.txt, so the file itself does not
    // match while a temporary file named after it would.
    QCOMPARE(QDir(app.path({})).entryList({u"kept.txt?*"_s}, QDir::Files | QDir::Hidden),
             QStringList()); // no temporary file left behind
    QCOMPARE(QDir(app.path(u"state/ktpon5"_s)).entryList(QDir::Files), QStringList()); // no backup

    // Saving again must work without any dialog. So the failed attempt, which may have rewritten
    // the file, must not be mistaken for a change by another program.
    const qsizetype shown = app.platform.shown.size();
    app.form.menFileUwagaki->trigger(); // the disk has room again
    QCOMPARE(readBytes(path), QByteArray(5000, 'z') + "\r\n");
    QCOMPARE(app.platform.shown.size(), shown);
#else
    QSKIP("needs a file size limit that this system cannot set");
#endif
}

void TestCore::saveKeepsThePermissions()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no permission bits: Qt maps them to the read-only attribute alone");
#endif
    AppFixture app;
    app.start();
    const QString path = app.path(u"perm.txt"_s);
    QVERIFY(writeBytes(path, "x\r\n"));
    // Read and write for the owner, read for the group and nothing for others, a combination that
    // a newly made file is unlikely to have by itself.
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));
    app.openThroughMenu(path);
    QTest::keyClicks(&app.box(), u"y"_s);
    app.form.menFileUwagaki->trigger();
    QCOMPARE(readBytes(path), QByteArray("yx\r\n"));
    // Qt reports four groups of bits. The mask leaves out 0x0700, the rights of the current user,
    // because those follow from the other three and from who runs the test.
    QCOMPARE(QFile::permissions(path) & 0x7077, permissions); // owner, group, others
}

void TestCore::saveKeepsOwnerGroupAndLinks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("another user's file keeps its owner and group") << u"owner"_s;
    QTest::newRow("a second hard link sees the new text") << u"hard link"_s;
    QTest::newRow("a symbolic link stays and its target is written") << u"symbolic link"_s;
}

void TestCore::saveKeepsOwnerGroupAndLinks()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);
    AppFixture app;
    app.start();
    // The file is prepared in one of three ways, saved through the menu and then compared with
    // what stat() said before. Only the symbolic link row opens it under its other name.
    const QString target = app.path(u"shared.txt"_s);
    QVERIFY(writeBytes(target, "old\r\n"));
    const QString other = app.path(u"other.txt"_s);
    QString opened = target;
    if (kind == u"owner") {
        // Only root may give a file away, so this row is skipped for others. The ids need not
        // belong to an existing user.
        if (::geteuid() != 0)
            QSKIP("needs root to give a file to another user");
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 4711, 4712), 0);
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0664), 0);
    } else if (kind == u"hard link") {
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()),
                 0);
    } else {
        // The link holds the bare name shared.txt, which is resolved from the link's own folder.
        QVERIFY(QFile::link(u"shared.txt"_s, other));
        opened = other;
    }
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);

    app.openThroughMenu(opened);
    QTest::keyClicks(&app.box(), u"new "_s);
    app.form.menFileUwagaki->trigger();
    QVERIFY(!app.form.ChgFlg());
    QCOMPARE(readBytes(target), QByteArray("new old\r\n"));
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    // Both names lead to one file if it was written in place. Had it been replaced, this name
    // would still show the old text.
    if (kind == u"hard link")
        QCOMPARE(readBytes(other), QByteArray("new old\r\n"));
    // A save that put a new file at the opened path would have turned the link into a regular
    // file.
    if (kind == u"symbolic link")
        QVERIFY(QFileInfo(other).isSymLink());
#else
    QSKIP("owners and links are a matter of POSIX systems here");
#endif
}

void TestCore::ordinaryUserSavesWhereNoNewFileCanBeMade_data()
{
#ifdef Q_OS_UNIX // without rows elsewhere, where the test says why it is left out
    // The folder's mode is what keeps the user from making or replacing files, while the file
    // itself can be written through its group.
    QTest::addColumn<mode_t>("folderMode");
    QTest::addColumn<uid_t>("fileOwner");
    QTest::newRow("a read-only folder") << mode_t(0755) << uid_t(0);
    // Anyone may add a file to such a folder, but only the owner of a file or of the folder may
    // rename or remove one there. So a temporary file could be made, yet not be put in place of
    // this one.
    QTest::newRow("another user's file in a sticky folder") << mode_t(01777) << uid_t(4713);
#endif
}

// The copy that runs as the ordinary user, user 4711 in group 4712, saves the shared file
// through the File menu.
void TestCore::ordinaryUserSavesWhereNoNewFileCanBeMade()
{
#ifdef Q_OS_UNIX
    // The same test runs in two processes. The copy started further down as the ordinary user
    // finds a path here, does the saving and returns; its parent, which is root, finds none and
    // goes on to prepare and check.
    if (const std::optional<QString> path = ordinaryUserTask()) {
        AppFixture app;
        app.start();
        app.openThroughMenu(*path);
        QTest::keyClicks(&app.box(), u"new "_s);
        app.form.menFileUwagaki->trigger();
        // The change mark goes only if the save succeeded. If it is still there, the text of the
        // last dialog is printed as the reason.
        QVERIFY2(!app.form.ChgFlg(), qPrintable(lastShown(app).prompt));
        return;
    }
    if (::geteuid() != 0)
        QSKIP("needs root to make the folder and the file of other users");
    QFETCH(mode_t, folderMode);
    QFETCH(uid_t, fileOwner);
    QTemporaryDir top;
    // QTemporaryDir makes a folder that its owner alone can enter, so the other user needs the
    // wider mode to reach anything inside it.
    QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    const QString folder = top.filePath(u"shared"_s);
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);
    const QString path = folder + u"/notes.txt"_s;
    QVERIFY(writeBytes(path, "old\r\n"));
    // The group 4712 and the mode 0664 give the user the right to write the file although it
    // belongs to someone else.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), fileOwner, 4712), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0664), 0);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The copy must not use root's home folder, which it may not even be able to read.
    environment.insert(u"HOME"_s, top.path());
    const QString failure = runAsOrdinaryUser({4711, 4711, {4712}}, path, environment);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(readBytes(path), QByteArray("new old\r\n"));
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_uid, fileOwner);
    QCOMPARE(after.st_gid, gid_t(4712));
    QCOMPARE(after.st_mode & 07777, mode_t(0664));
    // Nothing besides the notes may be left in the folder, no temporary file or backup either.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"notes.txt"_s});
#else
    QSKIP("owners and groups are a matter of POSIX systems");
#endif
}

void TestCore::anotherProgramsChangeIsAskedAboutBeforeSaving_data()
{
    // The second row keeps the length at six bytes, so a check of the size alone would miss the
    // change; there the path leads to a different file.
    QTest::addColumn<bool>("replaced");
    QTest::newRow("written over with another length") << false;
    QTest::newRow("replaced by a file of the same length") << true;
}

void TestCore::anotherProgramsChangeIsAskedAboutBeforeSaving()
{
    QFETCH(bool, replaced);
    AppFixture app;
    app.start();
    const QString path = app.path(u"watched.txt"_s);
    QVERIFY(writeBytes(path, "mine\r\n"));
    app.openThroughMenu(path);
    if (replaced) {
        QVERIFY(writeBytes(app.path(u"theirs"_s), "ours\r\n"));
        // Removed first, because QFile::rename() does not write over an existing file.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(app.path(u"theirs"_s), path));
    } else {
        QVERIFY(writeBytes(path, "their text\r\n"));
    }
    QTest::keyClicks(&app.box(), u"x"_s);

    const QString prompt
        = u"ファイル %1 は、開いた後でほかのプログラムによって変更されています。上書きしますか?"_s
              .arg(path);
    // With No the save is dropped as a whole: the file keeps the other program's text and the
    // document keeps its mark, so nothing is lost on either side.
    app.platform.answerMessage(MsgAnswer::No);
    app.form.menFileUwagaki->trigger();
    QCOMPARE(lastShown(app).prompt, prompt);
    QCOMPARE(lastShown(app).title, u"ことぽん Qt版"_s);
    QCOMPARE(lastShown(app).buttons, MsgButtons::YesNo);
    QVERIFY(app.form.ChgFlg());
    QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s + path);
    QVERIFY(readBytes(path) != "xmine\r\n");

    app.platform.answerMessage(MsgAnswer::Yes); // asked again: the file is still not ours
    app.form.menFileUwagaki->trigger();
    QCOMPARE(readBytes(path), QByteArray("xmine\r\n"));
    QVERIFY(!app.form.ChgFlg());

    // After the forced save the file is known as it now is. A third save must therefore go through
    // in silence, which the unchanged count of dialogs proves.
    const qsizetype asked = app.platform.shown.size();
    QTest::keyClicks(&app.box(), u"y"_s);
    app.form.menFileUwagaki->trigger(); // our own save is no change of another program
    QCOMPARE(app.platform.shown.size(), asked);
    QCOMPARE(readBytes(path), QByteArray("xymine\r\n"));
}

void TestCore::keepingAnotherProgramsChangeStopsTheCommandThatSaves()
{
    AppFixture app;
    app.start();
    const QString path = app.path(u"watched.txt"_s);
    QVERIFY(writeBytes(path, "mine\r\n"));
    app.openThroughMenu(path);
    QVERIFY(writeBytes(path, "their text\r\n"));
    QTest::keyClicks(&app.box(), u"x"_s);
    // Exit first asks whether to save and gets Yes, and only that save runs into the changed file.
    // Refusing to overwrite means that the text is still unsaved, so the program must not end.
    app.platform.answerMessage(MsgAnswer::Yes); // 現在の内容を … に保存しますか
    app.platform.answerMessage(MsgAnswer::No);  // … 上書きしますか?
    app.form.menFileClose->trigger();
    QVERIFY(!app.platform.ended);
    QCOMPARE(readBytes(path), QByteArray("their text\r\n"));
    QVERIFY(app.form.ChgFlg());
}

void TestCore::deletedFileIsSimplyWrittenAgain()
{
    AppFixture app;
    app.start();
    const QString path = app.path(u"gone.txt"_s);
    QVERIFY(writeBytes(path, "mine\r\n"));
    app.openThroughMenu(path);
    // A missing file is no change to ask about, as there is no text of another program to lose.
    QVERIFY(QFile::remove(path));
    QTest::keyClicks(&app.box(), u"x"_s);
    app.form.menFileUwagaki->trigger();
    QCOMPARE(lastShown(app).kind, Kind::Open); // nothing asked after the open dialog
    QCOMPARE(readBytes(path), QByteArray("xmine\r\n"));
    QVERIFY(!app.form.ChgFlg());
}

void TestCore::backupLeftBehindIsReportedOnceAtStartUp()
{
#ifdef Q_OS_UNIX
    QTemporaryDir folder;
    // The second link makes the save write in place, which is the way of writing that needs a
    // backup. Killed halfway, it leaves the backup in the state folder for the next start to find.
    const QString path = folder.filePath(u"cut short.txt"_s);
    QVERIFY(writeBytes(path, "the old text\r\n"));
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(folder.filePath(u"second"_s)).constData()),
             0);
    QVERIFY(killSaveInPlaceHalfway(StateFolder(folder.filePath(u"state/ktpon5"_s)),
                                   path,
                                   QByteArray(100, 'n')));
    const QStringList backups = QDir(folder.filePath(u"state/ktpon5"_s))
                                    .entryList({u"*.backup"_s}, QDir::Files);
    // Exactly one backup must be there before the program starts, or the checks below would say
    // nothing.
    QCOMPARE(backups.size(), 1);
    const QString backup = folder.filePath(u"state/ktpon5/"_s + backups.constFirst());

    {
        // Uses the same folder as the interrupted save, so its state folder is the one with the
        // backup. The report comes during start(), so its answer is queued before that. The scope
        // ends this first run before the second begins.
        AppFixture first(folder.path());
        first.platform.answerMessage(MsgAnswer::Ok);
        first.start();
        QCOMPARE(first.platform.shown.size(), 1);
        const QString prompt = lastShown(first).prompt;
        QVERIFY2(prompt.contains(path) && prompt.contains(backup), qPrintable(prompt));
        QCOMPARE(lastShown(first).title, u"ことぽん Qt版"_s);
        QCOMPARE(lastShown(first).buttons, MsgButtons::Ok);
    }
    AppFixture second(folder.path());
    second.start();
    // The report was given once and is not repeated, although the backup is still in its place.
    QVERIFY(second.platform.shown.isEmpty());
    QCOMPARE(readBytes(backup), QByteArray("the old text\r\n")); // kept for the user
#else
    QSKIP("writes in place are a matter of POSIX systems here");
#endif
}

namespace {

// The index of a name among a file dialog's choices, as the user picks it.
int choiceOf(const QStringList &choices, const QString &name)
{
    // Looks the name up so that the tables can use the words the user sees. A name that is not
    // offered fails the running test by its own text, and the result is then -1.
    const qsizetype index = choices.indexOf(name);
    if (index < 0)
        QTest::qFail(qPrintable(u"no choice "_s + name), __FILE__, __LINE__);
    return int(index);
}

// The position in this list is what encodingIndex holds, and 0 is automatic recognition. The
// UTF-16 entries have no mark here, as they are meant for files that do not tell their encoding.
const QStringList kOpenChoices{u"自動判別"_s,
                               u"Shift_JIS"_s,
                               u"EUC-JP"_s,
                               u"JIS"_s,
                               u"UTF-8"_s,
                               u"UTF-16LE"_s,
                               u"UTF-16BE"_s};
// Saving needs a definite form, so there is no automatic entry, and the Unicode forms with a mark
// are choices of their own. These seven come first in the dialog; a document in another form can
// bring a further choice after them.
const QStringList kSaveChoices{u"Shift_JIS"_s,
                               u"EUC-JP"_s,
                               u"JIS"_s,
                               u"UTF-8"_s,
                               u"UTF-8 BOM付き"_s,
                               u"UTF-16LE BOM付き"_s,
                               u"UTF-16BE BOM付き"_s};

} // namespace

void TestCore::openDialogOffersTheEncodings()
{
    AppFixture app;
    app.start();
    app.platform.cancel(Kind::Open);
    app.form.menFileOpen->trigger();
    const CommonDialogSettings &open = lastShown(app).dialog;
    QCOMPARE(open.encodingChoices, kOpenChoices);
    QCOMPARE(open.encodingIndex, 0);
    // Line breaks are read from the file, so the open dialog has no field for them.
    QVERIFY(open.lineBreakChoices.isEmpty());
}

void TestCore::fileOpenedInAChosenEncoding_data()
{
    // The third column says whether the box begins with the Japanese sentence of the samples. The
    // form expected shows which encoding the document is in from then on, right or wrong.
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("form");
    const QByteArray eucJp = textFixture("eucjp.txt");
    const QByteArray jis = textFixture("jis.txt");
    // clang-format off
    QTest::newRow("EUC-JP, recognised")              << eucJp << u"自動判別"_s  << true  << u"EUC-JP LF"_s;
    QTest::newRow("EUC-JP read as Shift_JIS")         << eucJp << u"Shift_JIS"_s << false << u"CP932 LF"_s;
    QTest::newRow("EUC-JP, again as EUC-JP")          << eucJp << u"EUC-JP"_s    << true  << u"EUC-JP LF"_s;
    QTest::newRow("JIS, recognised")                 << jis   << u"自動判別"_s  << true  << u"ISO-2022-JP CRLF"_s;
    QTest::newRow("JIS read as UTF-8")                << jis   << u"UTF-8"_s     << false << u"UTF-8 CRLF"_s;
    // Not readable in the sense of the column, as the file holds just an A and not the sentence.
    // The form is the point here: a choice by hand works without a mark.
    QTest::newRow("UTF-16LE without a mark, chosen")
        << QByteArray("A\0\r\0\n\0", 6) << u"UTF-16LE"_s << false << u"UTF-16LE CRLF"_s;
    // clang-format on
}

// A wrong guess is corrected by opening the file again with its encoding chosen.
void TestCore::fileOpenedInAChosenEncoding()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QString, chosen);
    QFETCH(bool, readable);
    QFETCH(QString, form);
    AppFixture app;
    app.start();
    const QString path = app.path(u"japanese.txt"_s);
    QVERIFY(writeBytes(path, onDisk));
    app.platform.answerOpen(path, choiceOf(kOpenChoices, chosen));
    app.form.menFileOpen->trigger();
    const QString firstLine = u"ことぽんは日本語の文章を書くための小さなエディタです。"_s;
    // A wrong encoding does not stop the opening. It gives other characters, and the user sees
    // that and may open the file again.
    QCOMPARE(app.box().Text().startsWith(firstLine), readable);
    QCOMPARE(fileFormName(app.form.document().form().form), form);
    QCOMPARE(app.form.NowFile(), path);
    QVERIFY(!app.form.ChgFlg());
    // Even a file read in the wrong encoding must come back byte for byte, since its lines were
    // not edited.
    app.form.menFileUwagaki->trigger(); // whatever it was read as, unedited it is written back
    QCOMPARE(readBytes(path), onDisk);
}

void TestCore::saveAsWritesTheChosenFormFromThenOn_data()
{
    // A row follows one document through two saves: the first in the form chosen in the dialog,
    // the second by plain Save, which must stay in that form.
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QString>("startsAt"); // the fields as the dialog shows them
    QTest::addColumn<QString>("encoding"); // as the user chooses them
    QTest::addColumn<QString>("lineBreaks");
    QTest::addColumn<QByteArray>("savedAs");
    QTest::addColumn<QByteArray>("savedAgain"); // after "x" is typed at the end and Save
    // clang-format off
    QTest::newRow("CP932 page as UTF-8 with LF")
        << sjis(u"<p>あ</p>\r\n") << u"Shift_JIS CR LF"_s << u"UTF-8"_s << u"LF"_s
        << utf8(u"<p>あ</p>\n") << utf8(u"<p>あ</p>x\n");
    QTest::newRow("UTF-8 with LF as Shift_JIS with CR LF")
        << utf8(u"い\nう\n") << u"UTF-8 LF"_s << u"Shift_JIS"_s << u"CR LF"_s
        << QByteArray("\x82\xA2\r\n\x82\xA4\r\n") << QByteArray("\x82\xA2\r\n\x82\xA4x\r\n");
    // The two characters lie outside the basic Japanese set. The first needs the three bytes 8F F4
    // FB in EUC-JP, the second the two bytes AD A1.
    QTest::newRow("CP932 extensions as EUC-JP, as eucJP-ms writes them")
        << QByteArray("\xFB\xFC\x87\x40\r\n") << u"Shift_JIS CR LF"_s << u"EUC-JP"_s << u"CR LF"_s
        << QByteArray("\x8F\xF4\xFB\xAD\xA1\r\n") << QByteArray("\x8F\xF4\xFB\xAD\xA1x\r\n");
    QTest::newRow("CP932 as UTF-16LE with its mark")
        << QByteArray("\x82\xA6\r\n") << u"Shift_JIS CR LF"_s << u"UTF-16LE BOM付き"_s << u"CR LF"_s
        << utf16(kUtf16Le, u"え\r\n") << utf16(kUtf16Le, u"えx\r\n");
    // The lengths are given because every other byte is zero. The typed x goes in as 00 78 before
    // the break, which makes eight bytes out of six.
    QTest::newRow("UTF-16BE without a mark: offered as it is")
        << QByteArray("\0A\0\r\0\n", 6) << u"UTF-16BE CR LF"_s << u"UTF-16BE"_s << u"CR LF"_s
        << QByteArray("\0A\0\r\0\n", 6) << QByteArray("\0A\0x\0\r\0\n", 8);
    // clang-format on
}

void TestCore::saveAsWritesTheChosenFormFromThenOn()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QString, startsAt);
    QFETCH(QString, encoding);
    QFETCH(QString, lineBreaks);
    QFETCH(QByteArray, savedAs);
    QFETCH(QByteArray, savedAgain);
    AppFixture app;
    app.start();
    const QString original = app.path(u"original.txt"_s);
    QVERIFY(writeBytes(original, onDisk));
    // Without a mark this file cannot be left to recognition, so the test chooses its encoding. It
    // is told by its first byte, the zero in front of the A.
    if (onDisk.startsWith('\0'))
        app.platform.answerOpen(original, choiceOf(kOpenChoices, u"UTF-16BE"_s));
    else
        app.platform.answerOpen(original);
    app.form.menFileOpen->trigger();

    const QString copy = app.path(u"copy.txt"_s);
    // No choice is named, so both fields keep what the dialog started with and the copy has to
    // equal the original.
    app.platform.answerSave(copy, std::nullopt, std::nullopt);
    app.platform.cancel(Kind::Save); // the second dialog: only to see where the fields start
    app.form.menFileSave->trigger();
    app.form.menFileSave->trigger();
    const CommonDialogSettings shown = lastShown(app).dialog;
    QCOMPARE(readBytes(copy), onDisk); // saved as the document's own form
    // The platform records the settings as they were when the dialog opened, so the indexes show
    // where the fields stood before the user touched them.
    QCOMPARE(shown.encodingChoices.value(shown.encodingIndex) + u' '
                 + shown.lineBreakChoices.value(shown.lineBreakIndex),
             startsAt);
    // Compares just the first seven choices, as the list may go on with the document's own form.
    QCOMPARE(shown.encodingChoices.first(kSaveChoices.size()), kSaveChoices);

    // The names are looked up in the choices that this dialog really offered, so the unmarked
    // UTF-16BE entry is found too, which the fixed list does not have.
    app.platform.answerSave(copy,
                            choiceOf(shown.encodingChoices, encoding),
                            choiceOf(shown.lineBreakChoices, lineBreaks));
    app.form.menFileSave->trigger();
    QCOMPARE(readBytes(copy), savedAs);
    QCOMPARE(readBytes(original), onDisk);
    // The x is typed to give the plain Save something new to write, and it must use the copy and
    // its form, not the original.
    typeAtTheEnd(app.box(), u"x"_s);
    app.form.menFileUwagaki->trigger();
    QCOMPARE(readBytes(copy), savedAgain);
}

void TestCore::pageDeclaringAnotherCharsetIsOfferedATrueDeclaration_data()
{
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<QByteArray>("savedAs");
    QTest::newRow("yes: the declaration names UTF-8")
        << MsgAnswer::Yes << utf8(u"<meta charset=\"UTF-8\">\n<p>あ</p>\n");
    QTest::newRow("no: the page as it is")
        << MsgAnswer::No << utf8(u"<meta charset=\"Shift_JIS\">\n<p>あ</p>\n");
}

void TestCore::pageDeclaringAnotherCharsetIsOfferedATrueDeclaration()
{
    QFETCH(MsgAnswer, answer);
    QFETCH(QByteArray, savedAs);
    AppFixture app;
    app.start();
    const QString page = app.path(u"page.html"_s);
    const QString text = u"<meta charset=\"Shift_JIS\">\r\n<p>あ</p>"_s;
    QVERIFY(writeBytes(page, sjis(u"<meta charset=\"Shift_JIS\">\r\n<p>あ</p>\r\n")));
    app.openThroughMenu(page);
    const QString saved = app.path(u"utf8.html"_s);
    // The second number selects LF, as the expected bytes show. The page still names Shift_JIS in
    // its text while it is written as UTF-8, which is what brings up the question.
    app.platform.answerSave(saved, kSaveChoices.indexOf(u"UTF-8"_s), 1);
    app.platform.answerMessage(answer);
    app.form.menFileSave->trigger();
    QCOMPARE(lastShown(app).prompt,
             u"文書の中の文字コードの宣言（Shift_JIS）を UTF-8 に書き換えますか?"_s);
    QCOMPARE(lastShown(app).buttons, MsgButtons::YesNo);
    QCOMPARE(readBytes(saved), savedAs);
    QVERIFY(!app.form.ChgFlg());
    // The box keeps its CR LF although the file now has LF. The rewritten declaration is an
    // ordinary edit of the text, so one Undo brings the old one back, yet the document counts as
    // saved.
    if (answer == MsgAnswer::Yes) { // shown as written, and Undo takes it back
        QCOMPARE(app.box().Text(), QString(text).replace(u"Shift_JIS"_s, u"UTF-8"_s));
        app.form.menHenshuUndo->trigger();
        QCOMPARE(app.box().Text(), text);
    } else {
        QCOMPARE(app.box().Text(), text);
    }
}

void TestCore::fileDialogsOpenInTheDocumentsFolder()
{
    AppFixture app;
    app.start();
    QVERIFY(QDir(app.path({})).mkdir(u"pages"_s));
    const QString page = app.path(u"pages/a.txt"_s);
    QVERIFY(writeBytes(page, "a\r\n"));
    // The first dialog of a run gets no folder and so leaves the choice to the system. Later ones
    // start where a document was last opened, even when New has closed that document.
    app.platform.cancel(Kind::Open);
    app.form.menFileOpen->trigger();
    QCOMPARE(lastShown(app).dialog.InitDir, QString()); // nothing chosen yet in this run
    app.openThroughMenu(page);
    app.platform.cancel(Kind::Save);
    app.form.menFileSave->trigger();
    QCOMPARE(lastShown(app).dialog.InitDir, app.path(u"pages"_s));
    app.form.menFileSinki->trigger();
    app.platform.cancel(Kind::Open);
    app.form.menFileOpen->trigger();
    QCOMPARE(lastShown(app).dialog.InitDir, app.path(u"pages"_s)); // the folder last used
}

void TestCore::saveGuard_data()
{
    // The first column is the button pressed, the second the file afterwards and the third the
    // form that the document then has.
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("formAfter");
    // Only the two characters that do not fit are replaced: あ stays 82 A0, 한 becomes &#xD55C; and
    // 😀 becomes &#x1F600;.
    QTest::newRow("&#x…; writes numeric references")
        << MsgAnswer::Yes << QByteArray("\x82\xA0&#xD55C;b&#x1F600;\r\n") << u"CP932 CRLF"_s;
    QTest::newRow("UTF-8 writes every character, and stays")
        << MsgAnswer::No << utf8(u"あ한b😀\r\n") << u"UTF-8 CRLF"_s;
    // The word in angle brackets is what readBytes() gives for a file that does not exist.
    QTest::newRow("cancel writes nothing")
        << MsgAnswer::Cancel << QByteArray("<missing>") << u"CP932 CRLF"_s;
}

// The question names each button by what it does: no answer loses a character.
void TestCore::saveGuard()
{
    QFETCH(MsgAnswer, answer);
    QFETCH(QByteArray, written);
    QFETCH(QString, formAfter);
    AppFixture app;
    app.start();
    app.box().setText(u"あ한b😀"_s);
    const QString path = app.path(u"guarded.txt"_s);
    app.platform.answerSave(path);
    app.platform.answerMessage(answer);
    app.form.menFileSave->trigger();

    // Copied, because a later save in this test can show another question.
    const ScriptedPlatform::Shown asked = lastShown(app);
    QCOMPARE(asked.prompt,
             u"この文書には Shift_JIS で保存できない文字が 2 個あります（最初の文字: 한）。\r\n"
             u"&#x…; で書く: HTML の数値文字参照に置き換えて保存します\r\n"
             u"UTF-8 で保存: すべての文字を保てる UTF-8 で保存します\r\n"
             u"キャンセル: 保存しません"_s);
    QCOMPARE(asked.buttons, MsgButtons::YesNoCancel);
    QCOMPARE(asked.yesLabel, u"&&#x…; で書く"_s); // "&&" shows as one "&"
    QCOMPARE(asked.noLabel, u"UTF-8 で保存"_s);
    QCOMPARE(asked.defaultAnswer, MsgAnswer::Yes);
    QCOMPARE(asked.title, u"ことぽん Qt版"_s);
    QCOMPARE(readBytes(path), written);
    // After a cancel the document must look as if the command had not been given: still changed,
    // still without a name and still CP932.
    const bool saved = answer != MsgAnswer::Cancel;
    QCOMPARE(app.form.ChgFlg(), !saved);
    QCOMPARE(app.form.NowFile(), saved ? path : QString());
    QCOMPARE(fileFormName(app.form.document().form().form), formAfter);

    if (saved) { // a later Save keeps the form, and asks nothing in UTF-8
        typeAtTheEnd(app.box(), u"한"_s);
        // In CP932 the new 한 raises the question again and needs an answer. In UTF-8 nothing is
        // queued, so a question would fail the test.
        if (answer == MsgAnswer::Yes)
            app.platform.answerMessage(MsgAnswer::Yes);
        app.form.menFileUwagaki->trigger();
        QCOMPARE(fileFormName(app.form.document().form().form), formAfter);
        QVERIFY(!app.form.ChgFlg());
    }
}

void TestCore::textThatShiftJisHoldsIsNeverAskedAbout()
{
    AppFixture app;
    app.start();
    // Characters that converters often get wrong, although CP932 has each of them. In order they
    // become 81 60, 87 40, 87 8A, FB FC, 81 8F and B1, and the backslash and the tilde stay ASCII.
    app.box().setText(u"～①㈱髙￥ｱ\\~"_s);
    const QString path = app.path(u"plain.txt"_s);
    app.platform.answerSave(path);
    app.form.menFileSave->trigger();
    QCOMPARE(app.platform.shown.size(), 1); // the save dialog only
    QCOMPARE(readBytes(path), QByteArray("\x81\x60\x87\x40\x87\x8A\xFB\xFC\x81\x8F\xB1\\~\r\n"));
}

void TestCore::saveAsUsesTheNameAsTypedAndLaterSavesGoThere()
{
    AppFixture app;
    app.start();
    QTest::keyClicks(&app.box(), u"one"_s);
    const QString path = app.path(u"noext"_s);
    app.platform.answerSave(path);
    // Without a file name Save behaves like Save As, and the typed name is used without an
    // extension added.
    app.form.menFileUwagaki->trigger(); // no file yet: Save asks for a name
    QCOMPARE(readBytes(path), QByteArray("one\r\n"));
    QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s + path);
    QVERIFY(!app.form.ChgFlg());
    const QList<MousePointer> whileWriting = {MousePointer::Hourglass, MousePointer::Default};
    // The dialog way of saving shows the hourglass. The plain save further down adds nothing to
    // the list, so the two can be told apart by it.
    QCOMPARE(app.platform.pointers, whileWriting);

    QTest::keyClicks(&app.box(), u"two"_s);
    app.form.menFileUwagaki->trigger(); // no dialog now
    QCOMPARE(readBytes(path), QByteArray("onetwo\r\n"));
    QCOMPARE(app.platform.shown.size(), 1);
    QCOMPARE(app.platform.pointers, whileWriting); // a plain save leaves the pointer alone
}

// ---------------------------------------------------------------------------------------------
// File commands

void TestCore::savePrompt_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answers"); // Y: yes and the save succeeds; y: yes, save cancelled
    QTest::addColumn<bool>("goesOn");
    // Four commands that give up the document, each with four ways to answer, make sixteen rows.
    // They share one expectation, since the question must work alike wherever it comes from.
    for (const QString &command : {u"new"_s, u"open"_s, u"drop"_s, u"exit"_s}) {
        QTest::addRow("%s, yes and saved", qPrintable(command)) << command << u"Y"_s << true;
        QTest::addRow("%s, yes, save cancelled", qPrintable(command)) << command << u"y"_s << false;
        QTest::addRow("%s, no", qPrintable(command)) << command << u"N"_s << true;
        QTest::addRow("%s, cancel", qPrintable(command)) << command << u"C"_s << false;
    }
}

void TestCore::savePrompt()
{
    QFETCH(QString, command);
    QFETCH(QString, answers);
    QFETCH(bool, goesOn);
    AppFixture app;
    app.start();
    const QString other = app.path(u"other.txt"_s);
    QVERIFY(writeBytes(other, "other\r\n"));
    QTest::keyClicks(&app.box(), u"changed"_s);

    const QString saved = app.path(u"saved.txt"_s);
    // A capital Y queues two answers, the Yes and a name for the document that has none yet. A
    // small y cancels that second dialog, which has to stop the command just as Cancel does.
    if (answers == u"Y") {
        app.platform.answerMessage(MsgAnswer::Yes);
        app.platform.answerSave(saved);
    } else if (answers == u"y") {
        app.platform.answerMessage(MsgAnswer::Yes);
        app.platform.cancel(Kind::Save);
    } else {
        app.platform.answerMessage(answers == u"N" ? MsgAnswer::No : MsgAnswer::Cancel);
    }
    // The open dialog appears only if the question lets the command go on, so an answer is queued
    // for that case alone.
    if (command == u"open" && goesOn)
        app.platform.answerOpen(other);

    if (command == u"new")
        app.form.menFileSinki->trigger();
    else if (command == u"open")
        app.form.menFileOpen->trigger();
    else if (command == u"drop")
        dropFiles(app.box(), {other});
    else
        app.form.menFileClose->trigger();

    // Looks at the first dialog shown and not the last, as a save or open dialog can follow the
    // question.
    QCOMPARE(app.platform.shown.constFirst().prompt, u"現在の内容を保存しますか"_s);
    QCOMPARE(app.platform.shown.constFirst().buttons, MsgButtons::YesNoCancel);
    QCOMPARE(app.platform.shown.constFirst().owner, &app.form);
    if (answers == u"Y")
        QCOMPARE(readBytes(saved), QByteArray("changed\r\n"));
    // A stopped command must leave everything as it was: text, mark, caption and the running
    // program.
    if (!goesOn) {
        QCOMPARE(app.box().Text(), u"changed"_s);
        QVERIFY(app.form.ChgFlg());
        QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s);
        QVERIFY(!app.platform.ended);
        return;
    }
    if (command == u"exit") {
        QVERIFY(app.platform.ended);
        return;
    }
    QCOMPARE(app.box().Text(), command == u"new" ? QString() : u"other"_s);
    QVERIFY(!app.form.ChgFlg());
    QCOMPARE(app.form.NowFile(), command == u"new" ? QString() : other);
    QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s + app.form.NowFile());
}

void TestCore::savePromptNamesTheCurrentFile()
{
    AppFixture app;
    app.start();
    const QString path = app.path(u"named.txt"_s);
    // The file is empty, so the typed letter is the whole text; what matters is that the document
    // has a name, which the question then mentions.
    QVERIFY(writeBytes(path, ""));
    app.openThroughMenu(path);
    QTest::keyClicks(&app.box(), u"x"_s);
    app.platform.answerMessage(MsgAnswer::Cancel);
    app.form.menFileSinki->trigger();
    QCOMPARE(lastShown(app).prompt, u"現在の内容を "_s + path + u" に保存しますか"_s);
}

void TestCore::newOnAnUnchangedDocumentAsksNothing()
{
    AppFixture app;
    app.start();
    const QString path = app.path(u"a.txt"_s);
    QVERIFY(writeBytes(path, "abc\r\n"));
    app.openThroughMenu(path);
    // The snapshot is taken to show that New leaves it alone, unlike opening a file from the menu.
    app.form.takeSnapshot();
    app.form.menFileSinki->trigger();
    QCOMPARE(app.platform.shown.size(), 1); // the open dialog only
    QCOMPARE(app.box().Text(), QString());
    QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s);
    QVERIFY(app.form.NowFile().isEmpty());
    QVERIFY(!app.form.ChgFlg());
    QCOMPARE(app.form.tmptxt, std::optional<QString>(u"abc"_s)); // New keeps the snapshot
}

void TestCore::dropOpensOnlyTheFirstFile()
{
    AppFixture app;
    app.start();
    QStringList paths;
    for (const QString &name : {u"1.txt"_s, u"2.txt"_s, u"3.txt"_s}) {
        paths << app.path(name);
        // Each file holds its own name, so the text in the box tells which one was opened. None
        // ends in a line break.
        QVERIFY(writeBytes(paths.constLast(), name.toLatin1()));
    }
    app.form.takeSnapshot();
    dropFiles(app.box(), paths);
    QCOMPARE(app.box().Text(), u"1.txt"_s);
    QCOMPARE(app.form.NowFile(), paths.constFirst());
    QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s + paths.constFirst());
    QVERIFY(!app.form.ChgFlg());
    // The snapshot was taken of an empty document, so it holds an empty string. That is not the
    // same as having no snapshot, which would compare unequal here.
    QCOMPARE(app.form.tmptxt, std::optional<QString>(QString())); // a drop keeps the snapshot
}

void TestCore::dropIsOpenedOnceTheDragHasEnded()
{
    AppFixture app;
    app.start();
    QTest::keyClicks(&app.box(), u"changed"_s);
    const QString path = app.path(u"dropped.txt"_s);
    QVERIFY(writeBytes(path, "dropped\r\n"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Only the first half, the drag and the drop. The program may not open a dialog yet, as the
    // other program would be stuck until it was answered.
    dragAndDrop(app.box(), data);
    QVERIFY(app.platform.shown.isEmpty()); // no prompt while the drag source waits
    // Queued between the two halves, since the question comes only when the queued opening runs.
    app.platform.answerMessage(MsgAnswer::No);
    openTheDrop();
    QCOMPARE(lastShown(app).prompt, u"現在の内容を保存しますか"_s);
    QCOMPARE(app.box().Text(), u"dropped"_s);
}

void TestCore::dropWithoutAFileIsReportedAndLeavesNoFile()
{
    AppFixture app;
    app.start();
    const QString path = app.path(u"a.txt"_s);
    QVERIFY(writeBytes(path, "abc\r\n"));
    app.openThroughMenu(path);

    app.platform.answerMessage(MsgAnswer::Ok);
    // The document keeps its text but loses its file, and the caption becomes the bare name
    // without " - ".
    dropText(app.box(), u"dragged text"_s);
    QCOMPARE(lastShown(app).prompt, u"ドロップされたものにファイルが含まれていません。"_s);
    QCOMPARE(app.box().Text(), u"abc"_s);
    QCOMPARE(app.form.windowTitle(), u"ことぽん"_s);
    QVERIFY(app.form.NowFile().isEmpty());
    QVERIFY(!app.form.ChgFlg());

    // As the document has no file any more, Save must ask for a name and not write to a.txt.
    // Cancelling is enough to see that.
    app.platform.cancel(Kind::Save);
    app.form.menFileUwagaki->trigger();
    QCOMPARE(lastShown(app).kind, Kind::Save);
}

void TestCore::commandLineFile_data()
{
    // An empty second column means that no file is opened and the program starts with an untitled
    // document.
    QTest::addColumn<QString>("argument"); // %1 stands for the program folder
    QTest::addColumn<QString>("opened");
    QTest::newRow("plain path") << u"%1/a.txt"_s << u"%1/a.txt"_s;
    QTest::newRow("quoted path") << u"\"%1/a.txt\""_s << u"%1/a.txt"_s;
    QTest::newRow("blanks without quotes") << u"%1/with blank.txt"_s << u"%1/with blank.txt"_s;
    // The command line is taken as one name, blanks included, so both paths together name a file
    // that does not exist. That is also why a path with a blank needs no quotes.
    QTest::newRow("two paths make one missing name") << u"%1/a.txt %1/b.txt"_s << QString();
    QTest::newRow("missing file") << u"%1/missing.txt"_s << QString();
    QTest::newRow("a name that starts with U+FEFF") << u"%1/\uFEFFa.txt"_s << u"%1/\uFEFFa.txt"_s;
}

void TestCore::commandLineFile()
{
    QFETCH(QString, argument);
    QFETCH(QString, opened);
    AppFixture app;
    QVERIFY(writeBytes(app.path(u"a.txt"_s), "from a\r\n"));
    QVERIFY(writeBytes(app.path(u"b.txt"_s), "from b\r\n"));
    QVERIFY(writeBytes(app.path(u"with blank.txt"_s), "blank\r\n"));
    QVERIFY(writeBytes(app.path(u"\uFEFFa.txt"_s), "marked\r\n"));
    // The folder's path ends in a slash and the table writes its own, so the last character is cut
    // off first.
    app.platform.commandLineText = argument.arg(app.path({}).chopped(1));
    app.start();

    // An empty string has no place for a path, and arg() would warn about that, so it is left
    // alone.
    const QString expected = opened.isEmpty() ? QString() : opened.arg(app.path({}).chopped(1));
    QCOMPARE(app.form.NowFile(), expected);
    QCOMPARE(app.box().Text().isEmpty(), expected.isEmpty());
    QVERIFY(!app.form.ChgFlg());
    QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s + expected);
    // A missing file on the command line is passed over without any message.
    QVERIFY(app.platform.shown.isEmpty());
}

void TestCore::commandLineArgumentsAreTakenAsGiven()
{
#ifdef Q_OS_WIN
    QSKIP("Windows gives the arguments as wide strings, which need no decoding");
#else
    // The arrays are writable because argv points to plain char. The first argument begins with EF
    // BB BF, the bytes of U+FEFF, which must stay a part of the name and not be dropped as a
    // byte-order mark. The program's own name is left out of the result.
    char program[] = "ktpon5";
    char marked[] = "\xEF\xBB\xBF\xE3\x83\xA1\xE3\x83\xA2.txt";
    char plain[] = "b.txt";
    char *argv[] = {program, marked, plain, nullptr};
    QCOMPARE(commandLineArguments(3, argv), (QStringList{u"\uFEFFメモ.txt"_s, u"b.txt"_s}));
#endif
}

void TestCore::commandLineFileOverTheLimitEndsBeforeTheWindowShows()
{
    AppFixture app;
    const QString path = app.path(u"big.txt"_s);
    QVERIFY(writeBytes(path, QByteArray(32001, 'b')));
    app.platform.commandLineText = path;
    app.platform.startablePrograms = {largeFileEditor(u"mousepad"_s)};
    // Called directly and not through start(), so the test sees the moment of loading, before any
    // window is shown.
    app.form.Form_Load();
    QVERIFY(app.platform.ended);
    QCOMPARE(app.platform.launches.constLast().arguments,
             QStringList{QDir::toNativeSeparators(path)});
    // Not even the empty settings file of a first start is there, so the hand-off comes before the
    // settings are touched.
    QVERIFY(!QFile::exists(app.path(u"ktpon.ini"_s))); // ending this way writes no settings
}

void TestCore::handOffNamesTheFileSoThatNoEditorTakesItForAnOption()
{
    AppFixture app;
    QVERIFY(writeBytes(app.path(u"-big.txt"_s), QByteArray(32001, 'b')));
    const QString before = QDir::currentPath();
    // The name is relative, so the program folder becomes the current one for the loading. It is
    // put back before the checks, as a failing check leaves the function at once and the next
    // tests would run in the wrong folder.
    QDir::setCurrent(app.path({}));
    app.platform.commandLineText = u"-big.txt"_s;
    app.platform.startablePrograms = {largeFileEditor(u"gedit"_s)};
    app.form.Form_Load();
    QDir::setCurrent(before);
    QVERIFY(app.platform.ended);
    // An absolute path cannot start with a hyphen, so the editor cannot read the name as an
    // option.
    QCOMPARE(app.platform.launches.constLast().arguments,
             QStringList{
                 QDir::toNativeSeparators(QFileInfo(app.path(u"-big.txt"_s)).absoluteFilePath())});
}

void TestCore::closingTheWindowRunsExit()
{
    AppFixture app;
    app.start();
    QTest::keyClicks(&app.box(), u"x"_s);
    app.platform.answerMessage(MsgAnswer::Cancel);
    // The window's close box must go the same way as Exit in the menu, question included. A cancel
    // keeps the window open.
    app.form.close();
    QVERIFY(app.form.isVisible());
    QVERIFY(!app.platform.ended);
    QCOMPARE(lastShown(app).prompt, u"現在の内容を保存しますか"_s);

    app.platform.answerMessage(MsgAnswer::No);
    app.form.close();
    QVERIFY(app.platform.ended);
}

// ---------------------------------------------------------------------------------------------
// Settings record

void TestCore::settingRecordLayout()
{
    // The record has 38 bytes: 20 for the font name in CP932, 2 for the size, 2 for each of four
    // styles, and 4 for each of two colours, low byte first. Files of earlier runs depend on this
    // layout. The name takes 13 bytes here and is filled up with 7 spaces, and the length is given
    // because of the zero bytes.
    AppFixture app;
    app.start();
    app.form.menFileClose->trigger();
    QVERIFY(app.platform.ended);
    // clang-format off
    const QByteArray expected = QByteArray("\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"  // ＭＳ ゴシック
                                           "       "                                             // 7 spaces
                                           "\x09\x00"                                            // 9 points
                                           "\x00\x00" "\x00\x00" "\x00\x00" "\x00\x00"           // no styles
                                           "\x08\x00\x00\x80"                                    // window text
                                           "\x05\x00\x00\x80", 38);                              // window
    // clang-format on
    QCOMPARE(readBytes(app.path(u"ktpon.ini"_s)), expected);
}

void TestCore::fontSizeIsStoredAsAWholeNumber_data()
{
    // Halves go to the even neighbour, so 10.5 gives 10 and 11.5 gives 12. Ordinary rounding up
    // would turn the first into 11.
    QTest::addColumn<double>("chosen");
    QTest::addColumn<double>("restored");
    QTest::newRow("10.5 goes down to the even 10") << 10.5 << 10.0;
    QTest::newRow("11.5 goes up to the even 12") << 11.5 << 12.0;
    QTest::newRow("12.4 rounds to 12") << 12.4 << 12.0;
}

void TestCore::fontSizeIsStoredAsAWholeNumber()
{
    QFETCH(double, chosen);
    QFETCH(double, restored);
    QTemporaryDir folder;
    {
        AppFixture first(folder.path());
        first.start();
        first.box().setFontSize(chosen);
        first.form.menFileClose->trigger();
    }
    AppFixture second(folder.path());
    second.start();
    // The size was set in one box, but the stored record is applied to both, so switching the
    // wrapping later keeps the font.
    QCOMPARE(second.form.Text1->FontSize(), restored);
    QCOMPARE(second.form.Text2->FontSize(), restored);
}

void TestCore::fontNameIsCutAtTwentyBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("restored");
    QTest::newRow("long ASCII name is cut")
        << u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s << QByteArray("ABCDEFGHIJKLMNOPQRST")
        << u"ABCDEFGHIJKLMNOPQRST"_s;
    // The nineteen letters leave room for one byte, and あ needs two. Its first byte alone would be
    // no character, so a space takes its place and falls away with the padding when the name is
    // read.
    QTest::newRow("half a double-byte character becomes a space")
        << u"ABCDEFGHIJKLMNOPQRSあ"_s << QByteArray("ABCDEFGHIJKLMNOPQRS ")
        << u"ABCDEFGHIJKLMNOPQRS"_s;
    QTest::newRow("inner blanks are kept")
        << u"A B"_s << QByteArray("A B                 ") << u"A B"_s;
}

void TestCore::fontNameIsCutAtTwentyBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    QFETCH(QString, restored);
    QTemporaryDir folder;
    {
        AppFixture first(folder.path());
        first.start();
        first.box().setFontName(name);
        first.form.menFileClose->trigger();
        // Read after Exit, as that writes the record. The first 20 bytes are the name field.
        QCOMPARE(readBytes(first.path(u"ktpon.ini"_s)).left(20), stored);
    }
    AppFixture second(folder.path());
    second.start();
    QCOMPARE(second.form.Text1->FontName(), restored);
}

void TestCore::settingsSurviveARestartWithTheirExtraBytes()
{
    QTemporaryDir folder;
    const QString ini = folder.filePath(u"ktpon.ini"_s);
    // The file is longer than the record. The program must write its 38 bytes and leave the ones
    // behind them alone, which every run checks again.
    QVERIFY(writeBytes(ini, QByteArray(38, '\0') + "extra bytes"));
    // The first run sets the values and the other two read them. The third one shows that a run
    // which changes nothing writes back the same values.
    for (int run = 0; run < 3; ++run) {
        AppFixture app(folder.path());
        app.start();
        if (run == 0) {
            QCOMPARE(app.box().FontName(), QString()); // the all-zero record applied its name
            app.box().setFontName(u"ＭＳ ゴシック"_s);
            app.box().setFontSize(14);
            app.box().setFontBold(true);
            app.box().setFontItalic(true);
            app.box().setFontUnderline(true);
            app.box().setFontStrikethru(true);
            // One plain colour and one that stands for a system colour, so both kinds are seen to
            // survive.
            app.box().setForeColor(0x0000FF);
            app.box().setBackColor(0x80000005);
        } else {
            for (EditBox *box : {app.form.Text1, app.form.Text2}) {
                QCOMPARE(box->FontName(), u"ＭＳ ゴシック"_s);
                QCOMPARE(box->FontSize(), 14.0);
                QVERIFY(box->FontBold() && box->FontItalic());
                QVERIFY(box->FontUnderline() && box->FontStrikethru());
                QCOMPARE(box->ForeColor(), 0x0000FFu);
                QCOMPARE(box->BackColor(), 0x80000005u);
            }
        }
        app.form.menFileClose->trigger();
        QCOMPARE(readBytes(ini).mid(38), QByteArray("extra bytes"));
    }
}

void TestCore::firstStartCreatesAnEmptySettingsFile()
{
    AppFixture app;
    app.start();
    // The file is made at once but stays empty until Exit, and an empty file leaves the defaults
    // in both boxes.
    QCOMPARE(readBytes(app.path(u"ktpon.ini"_s)), QByteArray());
    for (EditBox *box : {app.form.Text1, app.form.Text2}) {
        QCOMPARE(box->FontName(), u"ＭＳ ゴシック"_s);
        QCOMPARE(box->FontSize(), 9.0);
        QCOMPARE(box->ForeColor(), EditBox::SystemWindowText);
        QCOMPARE(box->BackColor(), EditBox::SystemWindow);
    }
}

void TestCore::exitWritesTheSettingsBeforeAsking()
{
    AppFixture app;
    app.start();
    QTest::keyClicks(&app.box(), u"x"_s);
    app.box().setFontSize(20);
    app.platform.answerMessage(MsgAnswer::Cancel);
    app.form.menFileClose->trigger();
    QVERIFY(!app.platform.ended);
    // Bytes 20 and 21 hold the size, low byte first: 14 hex is 20. They are on disk although the
    // question was cancelled, so the settings are written before it is asked. The second try
    // writes 16 hex, which is 22.
    QCOMPARE(readBytes(app.path(u"ktpon.ini"_s)).mid(20, 2), QByteArray("\x14\x00", 2));

    app.box().setFontSize(22);
    app.platform.answerMessage(MsgAnswer::No);
    app.form.menFileClose->trigger();
    QVERIFY(app.platform.ended);
    QCOMPARE(readBytes(app.path(u"ktpon.ini"_s)).mid(20, 2), QByteArray("\x16\x00", 2));
}

void TestCore::settingsAreWrittenFromTheVisibleBox()
{
    AppFixture app;
    app.start();
    app.form.menHenshuWrap->trigger(); // Text2 is shown now
    QCOMPARE(app.form.NowTextBox, app.form.Text2);
    // The two boxes get different sizes so that the stored one tells its source. It must be 16,
    // from the box that is shown, and not 30.
    app.form.Text1->setFontSize(30);
    app.form.Text2->setFontSize(16);
    app.platform.answerMessage(MsgAnswer::No); // the switch set the text, which marks it changed
    app.form.menFileClose->trigger();
    QCOMPARE(readBytes(app.path(u"ktpon.ini"_s)).mid(20, 2), QByteArray("\x10\x00", 2));
}

void TestCore::refusedValueStopsApplyingThere()
{
    QTemporaryDir folder;
    // Eleven bytes of name, some of them no valid character, filled up to the 20 of the field. The
    // name is applied even so.
    QByteArray record = QByteArray("\xFF\xFF\x81\x82garbage", 11).leftJustified(20, ' ');
    record += QByteArray("\x00\x00"
                         "\xFF\xFF"
                         "\xFF\xFF"
                         "\x01\x00"
                         "\x02\x00",
                         10); // size 0
    // The colours are quite unlike the defaults, so it would be seen if they were applied after
    // the refused size.
    record += QByteArray("\xFF\x00\x00\x00"
                         "\x00\xFF\x00\x00",
                         8);
    QVERIFY(writeBytes(folder.filePath(u"ktpon.ini"_s), record));
    AppFixture app(folder.path());
    app.start();
    QVERIFY(app.form.Text1->FontName().endsWith(u"garbage"_s)); // applied before the size
    QCOMPARE(app.form.Text2->FontName(), u"ＭＳ ゴシック"_s);   // the application stopped at Text1
    // The size of 0 stops everything after it. Text1 has the new name and nothing more, and Text2
    // was not reached at all.
    for (EditBox *box : {app.form.Text1, app.form.Text2}) {
        QCOMPARE(box->FontSize(), 9.0);
        QVERIFY(!box->FontBold());
        QCOMPARE(box->ForeColor(), EditBox::SystemWindowText);
    }
}

void TestCore::shortSettingsFileAppliesNothing()
{
    QTemporaryDir folder;
    // One byte less than the record needs, so not even the name in its first 20 bytes may be used.
    QVERIFY(writeBytes(folder.filePath(u"ktpon.ini"_s), QByteArray("ABC").leftJustified(37, ' ')));
    AppFixture app(folder.path());
    app.start();
    QCOMPARE(app.box().FontName(), u"ＭＳ ゴシック"_s);
}

// ---------------------------------------------------------------------------------------------
// Where the settings live

void TestCore::writableProgramFolderKeepsTheSettingsBesideTheProgram()
{
    AppFixture app;
    app.start();
    app.form.menFileClose->trigger();
    QVERIFY(app.platform.ended);
    // As long as the program folder takes files, the user's configuration folder must stay without
    // a settings file.
    QCOMPARE(readBytes(app.path(u"ktpon.ini"_s)).size(), 38);
    QVERIFY(!QFile::exists(m_configHome->filePath(u"ktpon5/ktpon.ini"_s)));
}

void TestCore::settingsOfAFolderThatTakesNoFilesLiveInTheUserConfiguration_data()
{
    QTest::addColumn<bool>("readOnlyFolder"); // otherwise a path inside a regular file
    QTest::newRow("folder path inside a regular file") << false;
    QTest::newRow("read-only folder") << true;
}

void TestCore::settingsOfAFolderThatTakesNoFilesLiveInTheUserConfiguration()
{
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir top;
    QString folder;
    if (readOnlyFolder) {
        folder = top.filePath(u"installed"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder,
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther));
        // Where the mode does not keep this user from making files, the program would rightly
        // store its settings beside itself, and the row could not show anything.
        if (folderTakesFiles(folder))
            QSKIP("this user can write into a read-only folder (root; on Windows the attribute "
                  "does not guard a folder)");
    } else {
        // A path that leads through a regular file cannot exist for anyone, root included, so this
        // row works wherever the other has to be skipped.
        QVERIFY(writeBytes(top.filePath(u"file"_s), {}));
        folder = top.filePath(u"file/installed"_s);
    }
    const QString userSettings = m_configHome->filePath(u"ktpon5/ktpon.ini"_s);
    {
        AppFixture first(folder);
        first.start();
        QCOMPARE(readBytes(userSettings), QByteArray()); // created empty at the first start
        first.box().setFontSize(14);
        first.box().setFontBold(true);
        first.form.menFileClose->trigger();
        QVERIFY(first.platform.ended);
    }
    const QByteArray record = readBytes(userSettings);
    QCOMPARE(record.size(), 38);
    // The four bytes from position 20 on are the size, 0E hex, and the first style, which is
    // stored as FF FF when it is on.
    QCOMPARE(record.mid(20, 4), QByteArray("\x0E\x00\xFF\xFF", 4)); // 14 points, bold
    QVERIFY(!QFile::exists(folder + u"/ktpon.ini"_s));

    // A second run with the same folder has to look in the user's configuration again and find
    // there what the first one wrote.
    AppFixture second(folder);
    second.start();
    for (EditBox *box : {second.form.Text1, second.form.Text2}) {
        QCOMPARE(box->FontSize(), 14.0);
        QVERIFY(box->FontBold());
    }
}

void TestCore::settingsFileThatIsNotARegularFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe: reading it would never end") << u"pipe"_s;
    QTest::newRow("device: it gives a record of zeros") << u"device"_s;
}

void TestCore::settingsFileThatIsNotARegularFileIsLeftAlone()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString ini = folder.filePath(u"ktpon.ini"_s);
    // The pipe is held open for reading, so whatever the program wrote to it would wait here.
    int reader = -1;
    if (kind == u"pipe") {
        QCOMPARE(mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        // Opened without blocking, since an opening for reading would otherwise wait for a writer.
        // With a reader present, a program that wrote to the pipe would succeed and leave bytes to
        // be found later.
        reader = open(QFile::encodeName(ini).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    } else {
        // The device gives as many zeros as one asks for, a full record among them, so a program
        // that read it would lose its font. The defaults checked below show that it was not read.
        QVERIFY(QFile::link(u"/dev/zero"_s, ini));
    }

    AppFixture app(folder.path());
    app.start(); // a settings file that is read hangs here on the pipe
    for (EditBox *box : {app.form.Text1, app.form.Text2}) {
        QCOMPARE(box->FontName(), u"ＭＳ ゴシック"_s);
        QCOMPARE(box->FontSize(), 9.0);
    }
    app.form.menFileClose->trigger();
    QVERIFY(app.platform.ended);
    if (reader >= 0) {
        char byte;
        // With no bytes waiting the call gives 0 or an error. One byte read would mean that the
        // program had written its settings.
        QVERIFY(read(reader, &byte, 1) <= 0); // nothing was written through the pipe
        close(reader);
    }
    // A save that replaced the pipe or the link by a file of its own would be caught here.
    QVERIFY(!QFileInfo(ini).isFile());
#else
    QSKIP("needs named pipes and device files");
#endif
}

// ---------------------------------------------------------------------------------------------
// Recent files and the desktop's recently used files

namespace {

// The first line names the format and its version. A list that does not begin with it counts as
// empty, which also covers the versions to come.
const QByteArray kRecentFormatLine("ktpon5 recent files 1\n");

// The program's own list of recent files, beside its settings file.
QString recentListOf(const AppFixture &app)
{
    return app.path(u"ktpon-recent.txt"_s);
}

// Opens the File menu, as far as the program can tell: it reads its recent files as it opens.
void openFileMenu(Form1 &form)
{
    // The test only emits the signal and does not open the menu, since an open menu would wait for
    // the user. Tests call this before they look at the list, as the items are not kept up to date
    // in between.
    emit form.menFile->aboutToShow();
}

// The recent files of the File menu, read as the user opens the menu.
QList<QAction *> shownRecentItems(Form1 &form)
{
    openFileMenu(form);
    const QList<QAction *> actions = form.menFile->actions();
    QList<QAction *> items;
    // The recent files stand right after menFileLine1, so the loop starts there and ends at the
    // separator that follows them. With an empty list the next item is Exit, which ends it at once
    // and gives no items.
    for (qsizetype i = actions.indexOf(form.menFileLine1) + 1;
         i < actions.size() && !actions[i]->isSeparator() && actions[i] != form.menFileClose;
         ++i) {
        items << actions[i];
    }
    return items;
}

QStringList shownRecentCaptions(Form1 &form)
{
    QStringList captions;
    for (const QAction *item : shownRecentItems(form))
        captions << item->text();
    return captions;
}

// The captions the File menu gives these files, newest first.
QStringList recentCaptions(const QStringList &paths)
{
    // The number doubles as the access key, so the newest file is "&1" followed by its path in the
    // form of the system.
    QStringList captions;
    for (qsizetype i = 0; i < paths.size(); ++i)
        captions << u"&%1 %2"_s.arg(i + 1).arg(QDir::toNativeSeparators(paths[i]));
    return captions;
}

QByteArray recentListBytes(const QStringList &paths)
{
    // The whole file as it should be on disk: the format line, then a path in UTF-8 on each line,
    // the newest first.
    QByteArray bytes = kRecentFormatLine;
    for (const QString &path : paths)
        bytes += path.toUtf8() + '\n';
    return bytes;
}

// A file in the program folder that holds its own name, for the tests that open it.
QString placeNamedFile(const AppFixture &app, const QString &name)
{
    const QString path = app.path(name);
    // An empty result tells that the file could not be written. Once opened, the box shows the
    // file's own name, so a test can tell by the text which file it has.
    return writeBytes(path, name.toUtf8() + "\r\n") ? path : QString();
}

// What the desktop's list says of one file, read with namespaces as any reader of it does.
struct XbelBookmark
{
    // The values are kept as the strings found in the file, so times and counts are compared
    // exactly as written.
    QString added, modified, visited;
    QString mimeType;
    QMap<QString, QString> counts; // application name: count
    QString exec;                  // of this program
};

// Elements are told apart by namespace and not by prefix, as each program may choose prefixes of
// its own.
const QString kBookmarkNamespace = u"http://www.freedesktop.org/standards/desktop-bookmarks"_s;
const QString kMimeNamespace = u"http://www.freedesktop.org/standards/shared-mime-info"_s;

// The bookmarks of a well-formed list by their URL; empty when it is not XBEL.
QMap<QString, XbelBookmark> bookmarksOf(const QByteArray &xbel)
{
    QMap<QString, XbelBookmark> bookmarks;
    QXmlStreamReader in(xbel);
    if (!in.readNextStartElement() || in.name() != u"xbel")
        return {};
    // The elements inside a bookmark do not repeat its URL, so the last one seen is remembered and
    // what follows is filed under it.
    QString href;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = in.attributes();
        if (in.name() == u"bookmark" && in.namespaceUri().isEmpty()) {
            href = attributes.value(u"href"_s).toString();
            XbelBookmark &bookmark = bookmarks[href];
            bookmark.added = attributes.value(u"added"_s).toString();
            bookmark.modified = attributes.value(u"modified"_s).toString();
            bookmark.visited = attributes.value(u"visited"_s).toString();
        } else if (in.name() == u"mime-type" && in.namespaceUri() == kMimeNamespace) {
            bookmarks[href].mimeType = attributes.value(u"type"_s).toString();
        } else if (in.name() == u"application" && in.namespaceUri() == kBookmarkNamespace) {
            const QString name = attributes.value(u"name"_s).toString();
            bookmarks[href].counts[name] = attributes.value(u"count"_s).toString();
            if (name == u"ktpon5")
                bookmarks[href].exec = attributes.value(u"exec"_s).toString();
        }
    }
    // A list that breaks off or is not well-formed gives nothing, even if some bookmarks were read
    // before the error, so a test cannot pass on half a file.
    return in.hasError() ? QMap<QString, XbelBookmark>() : bookmarks;
}

QString fileUrl(const QString &path)
{
    // Gives the URL in its encoded form, as the list holds it: a blank in a file name becomes %20.
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

// A list as another program on the desktop leaves it: a file of its own, and one that this
// program is about to open.
QByteArray othersXbel(const QString &ours)
{
    // Holds what a careless rewriting would lose: groups, an escaped "&" and apostrophes, a
    // bookmark that has nothing to do with this program, and an entry with a timestamp in place of
    // a modified time. The second bookmark already counts 3 uses by gedit.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xbel version=\"1.0\"\n"
           "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
           "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
           ">\n"
           "  <bookmark href=\"file:///home/u/other%20file.txt\" "
           "added=\"2001-01-01T10:00:00.000001Z\""
           " modified=\"2001-01-01T10:00:00.000001Z\" visited=\"2001-01-01T10:00:00.000001Z\">\n"
           "    <info>\n"
           "      <metadata owner=\"http://freedesktop.org\">\n"
           "        <mime:mime-type type=\"text/plain\"/>\n"
           "        <bookmark:groups>\n"
           "          <bookmark:group>Editors &amp; viewers</bookmark:group>\n"
           "        </bookmark:groups>\n"
           "        <bookmark:applications>\n"
           "          <bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\""
           " modified=\"2001-01-01T10:00:00.000001Z\" count=\"2\"/>\n"
           "        </bookmark:applications>\n"
           "      </metadata>\n"
           "    </info>\n"
           "  </bookmark>\n"
           "  <bookmark href=\""
           + fileUrl(ours).toUtf8()
           + "\" added=\"2001-02-03T04:05:06Z\" modified=\"2001-02-03T04:05:06Z\""
             " visited=\"2001-02-03T04:05:06Z\">\n"
             "    <info>\n"
             "      <metadata owner=\"http://freedesktop.org\">\n"
             "        <mime:mime-type type=\"text/plain\"/>\n"
             "        <bookmark:applications>\n"
             "          <bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\""
             " timestamp=\"981173106\" count=\"3\"/>\n"
             "        </bookmark:applications>\n"
             "      </metadata>\n"
             "    </info>\n"
             "  </bookmark>\n"
             "</xbel>\n";
}

// What the bookmark of this URL holds, as a reader sees it: each element with its namespace and
// attributes, and the text, one line each.
QStringList bookmarkTokens(const QByteArray &xbel, const QString &url)
{
    QStringList tokens;
    QXmlStreamReader in(xbel);
    // Zero outside the wanted bookmark. Its start sets 1, each element inside adds one and each
    // end takes one away, so the count is back at zero right after the bookmark's own end.
    int depth = 0;
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        if (token == QXmlStreamReader::StartElement && depth == 0 && in.name() == u"bookmark"
            && in.attributes().value(u"href"_s) == url)
            depth = 1;
        else if (token == QXmlStreamReader::StartElement && depth > 0)
            ++depth;
        if (depth == 0)
            continue;
        QStringList line{in.tokenString(),
                         in.namespaceUri().toString(),
                         in.name().toString(),
                         in.text().toString()};
        for (const QXmlStreamAttribute &attribute : in.attributes())
            line << attribute.name().toString() + u'=' + attribute.value().toString();
        tokens << line.join(u' ');
        // Counted down after the line was added, so the closing element of the bookmark is still a
        // part of the result.
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // A list without this bookmark gives one line that says so, which then shows in the message of
    // a failed comparison.
    return tokens.isEmpty() ? QStringList{u"<none>"_s} : tokens;
}

} // namespace

void TestCore::recentFilesAreListedNewestFirst_data()
{
    // Each step is a letter for the way and then a name without its extension, so "sx" saves the
    // document as x.txt. The last row opens ten files, two more than the menu keeps.
    QTest::addColumn<QString>("steps");  // o: opened with Open, s: saved with Save As, d: dropped
    QTest::addColumn<QString>("listed"); // the files in the menu, newest first
    QTest::newRow("three opened") << u"oa ob oc"_s << u"c b a"_s;
    QTest::newRow("one opened again comes first") << u"oa ob oc ob"_s << u"b c a"_s;
    QTest::newRow("saved under a new name") << u"oa sx"_s << u"x a"_s;
    QTest::newRow("dropped") << u"oa db"_s << u"b a"_s;
    QTest::newRow("ten opened, the eight newest kept")
        << u"o1 o2 o3 o4 o5 o6 o7 o8 o9 o10"_s << u"10 9 8 7 6 5 4 3"_s;
}

void TestCore::recentFilesAreListedNewestFirst()
{
    QFETCH(QString, steps);
    QFETCH(QString, listed);
    AppFixture app;
    app.start();
    QVERIFY(shownRecentItems(app.form).isEmpty());
    for (const QString &step : steps.split(u' ')) {
        const QString path = app.path(step.mid(1) + u".txt"_s);
        if (step.startsWith(u's')) {
            app.platform.answerSave(path);
            app.form.menFileSave->trigger();
        } else {
            // A file to be opened must exist first, while one to be saved is made by the program
            // itself.
            QVERIFY(!placeNamedFile(app, step.mid(1) + u".txt"_s).isEmpty());
            if (step.startsWith(u'o'))
                app.openThroughMenu(path);
            else
                dropFiles(app.box(), {path});
        }
    }
    QStringList expected;
    for (const QString &name : listed.split(u' '))
        expected << app.path(name + u".txt"_s);
    QCOMPARE(shownRecentCaptions(app.form), recentCaptions(expected));
    QCOMPARE(readBytes(recentListOf(app)), recentListBytes(expected));

    // Between the separator of the menu table and Exit, with a separator of their own after them.
    const QList<QAction *> items = shownRecentItems(app.form);
    const QList<QAction *> actions = app.form.menFile->actions();
    // Fixes the place of every item: with three files they follow the separator, then comes a
    // separator of their own, then Exit, and nothing after it.
    const qsizetype first = actions.indexOf(app.form.menFileLine1) + 1;
    QCOMPARE(actions.indexOf(items.constFirst()), first);
    QVERIFY(actions[first + expected.size()]->isSeparator());
    QCOMPARE(actions[first + expected.size() + 1], app.form.menFileClose);
    QCOMPARE(actions.size(), first + expected.size() + 2);
}

void TestCore::recentFilesOutliveTheRunAndOneChosenOpens()
{
    AppFixture first;
    first.start();
    QStringList opened;
    for (const QString &name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}) {
        // Put in front each time, so opened is in the order of the menu: c, b, a.
        opened.prepend(placeNamedFile(first, name));
        first.openThroughMenu(opened.constFirst());
    }
    first.form.menFileClose->trigger();
    QVERIFY(first.platform.ended);

    // Uses the folder of the first run and so its list. The paths must have been written to disk,
    // as the two programs share nothing else.
    AppFixture restart(first.platform.programFolder());
    restart.start();
    QCOMPARE(shownRecentCaptions(restart.form), recentCaptions(opened));
    restart.form.takeSnapshot();
    // The second item is b.txt. Opening it moves it to the front and leaves the others in their
    // order, so the menu then reads b, c, a.
    shownRecentItems(restart.form)[1]->trigger();
    const QString b = QDir::toNativeSeparators(opened[1]);
    QCOMPARE(restart.box().Text(), u"b.txt"_s);
    QCOMPARE(restart.form.NowFile(), b);
    QVERIFY(!restart.form.ChgFlg());
    QCOMPARE(restart.form.windowTitle(), u"ことぽん - "_s + b);
    QVERIFY(!restart.form.tmptxt); // the snapshot goes, as with Open
    QVERIFY(restart.platform.shown.isEmpty());
    QCOMPARE(shownRecentCaptions(restart.form), recentCaptions({opened[1], opened[0], opened[2]}));
}

void TestCore::choosingARecentFileAsksToSaveFirst_data()
{
    QTest::addColumn<QString>("answers"); // Y: yes and saved; y: yes, save cancelled; N; C
    QTest::addColumn<bool>("opens");
    QTest::newRow("yes and saved") << u"Y"_s << true;
    QTest::newRow("yes, save cancelled") << u"y"_s << false;
    QTest::newRow("no") << u"N"_s << true;
    QTest::newRow("cancel") << u"C"_s << false;
}

void TestCore::choosingARecentFileAsksToSaveFirst()
{
    QFETCH(QString, answers);
    QFETCH(bool, opens);
    AppFixture app;
    app.start();
    const QString listed = placeNamedFile(app, u"listed.txt"_s);
    app.openThroughMenu(listed);
    // New leaves a document without a name, so the Yes needs a save dialog, and the file in the
    // menu is not the one already open.
    app.form.menFileSinki->trigger();
    QTest::keyClicks(&app.box(), u"typed"_s);
    // Forgets the dialogs of the preparation, so the first one recorded afterwards is the
    // question.
    app.platform.shown.clear();

    const QString saved = app.path(u"saved.txt"_s);
    app.platform.answerMessage(answers == u"Y" || answers == u"y" ? MsgAnswer::Yes
                               : answers == u"N"                  ? MsgAnswer::No
                                                                  : MsgAnswer::Cancel);
    if (answers == u"Y")
        app.platform.answerSave(saved);
    else if (answers == u"y")
        app.platform.cancel(Kind::Save);
    shownRecentItems(app.form).constFirst()->trigger();

    const ScriptedPlatform::Shown &prompt = app.platform.shown.constFirst();
    QCOMPARE(prompt.prompt, u"現在の内容を保存しますか"_s);
    QCOMPARE(prompt.buttons, MsgButtons::YesNoCancel);
    QCOMPARE(prompt.defaultAnswer, MsgAnswer::Yes);
    if (answers == u"Y")
        QCOMPARE(readBytes(saved), QByteArray("typed\r\n"));
    QCOMPARE(app.box().Text(), opens ? u"listed.txt"_s : u"typed"_s);
    QCOMPARE(app.form.ChgFlg(), !opens);
    QCOMPARE(app.form.NowFile(), opens ? QDir::toNativeSeparators(listed) : QString());
    // With Y two files enter the list: saving adds saved.txt, and opening then moves listed.txt to
    // the front of it.
    const QStringList expected = answers == u"Y" ? QStringList{listed, saved} : QStringList{listed};
    QCOMPARE(shownRecentCaptions(app.form), recentCaptions(expected));
}

void TestCore::recentFileThatIsGoneIsReportedAndLeavesTheList()
{
    AppFixture app;
    app.start();
    const QString gone = placeNamedFile(app, u"gone.txt"_s);
    const QString kept = placeNamedFile(app, u"kept.txt"_s);
    app.openThroughMenu(gone);
    app.openThroughMenu(kept);
    // Deleted after it was listed. The older of the two files is the second item, which is the one
    // chosen below.
    QVERIFY(QFile::remove(gone));
    app.platform.shown.clear();

    app.platform.answerMessage(MsgAnswer::Ok);
    shownRecentItems(app.form)[1]->trigger();
    QCOMPARE(app.onlyMessage(),
             describe(FileFailure{Failure::FileNotFound, QDir::toNativeSeparators(gone)}));
    // The failed opening leaves the current document alone, and the entry that led nowhere is gone
    // from the menu.
    QCOMPARE(app.box().Text(), u"kept.txt"_s);
    QCOMPARE(app.form.NowFile(), kept);
    QCOMPARE(shownRecentCaptions(app.form), recentCaptions({kept}));
}

void TestCore::damagedRecentListIsAnEmptyList_data()
{
    // Each content lacks the right first line in another way. The length in the last row is needed
    // for its zero bytes.
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("paths without the format line") << QByteArray("/tmp/a.txt\n/tmp/b.txt\n");
    QTest::newRow("a later version") << QByteArray("ktpon5 recent files 2\n/tmp/a.txt\n");
    QTest::newRow("bytes that are no text") << QByteArray("\xFF\xFE\x00\x01\x80\n\x00", 7);
}

void TestCore::damagedRecentListIsAnEmptyList()
{
    QFETCH(QByteArray, onDisk);
    AppFixture app;
    QVERIFY(writeBytes(recentListOf(app), onDisk));
    app.start();
    QVERIFY(shownRecentItems(app.form).isEmpty());
    QVERIFY(app.platform.shown.isEmpty()); // no message
    const QString opened = placeNamedFile(app, u"a.txt"_s);
    app.openThroughMenu(opened);
    // A damaged list is not a reason to stop: the next file opened replaces it by a proper list
    // with that one entry.
    QCOMPARE(readBytes(recentListOf(app)), recentListBytes({opened}));
}

void TestCore::recentListThatIsNoFileIsLeftAlone()
{
    AppFixture app;
    // A folder at the path of the list can be neither read nor written as a file. The program goes
    // on without a list and without a message.
    QVERIFY(QDir().mkdir(recentListOf(app)));
    app.start();
    app.openThroughMenu(placeNamedFile(app, u"a.txt"_s));
    QVERIFY(shownRecentItems(app.form).isEmpty());
    QVERIFY(QFileInfo(recentListOf(app)).isDir());
    QCOMPARE(app.platform.shown.size(), 1); // the open dialog, no message
}

// Another user has put a link in place of the list, into a file of root's, who runs the program.
void TestCore::recentListThatIsAnotherUsersLinkIsLeftAlone()
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        QSKIP("needs root to give a link to another user");
    const OrdinaryUser other;
    AppFixture app;
    const QString target = app.path(u"root's file"_s);
    const QByteArray planted = recentListBytes({app.path(u"planted.txt"_s)});
    QVERIFY(writeBytes(target, planted));
    QVERIFY(QFile::link(target, recentListOf(app)));
    // lchown() changes the owner of the link itself, where chown() would follow it to root's file.
    // The link is then another user's and the target is not.
    QCOMPARE(::lchown(QFile::encodeName(recentListOf(app)).constData(), other.uid, other.gid), 0);
    app.start();
    QVERIFY(shownRecentItems(app.form).isEmpty()); // not read through the link
    app.openThroughMenu(placeNamedFile(app, u"a.txt"_s));
    // Opening a file would normally rewrite the list. The target still has its planted content,
    // and the link was not replaced by a file either.
    QCOMPARE(readBytes(target), planted); // nor written through it
    QVERIFY(QFileInfo(recentListOf(app)).isSymLink());
#else
    QSKIP("owners of links are a matter of POSIX systems here");
#endif
}

void TestCore::twoProgramsRunningAtOnceKeepEachOthersRecentFiles()
{
    AppFixture first;
    first.start();
    // Both run in one folder at the same time, and the files are opened by turns. A program that
    // kept its list in memory from the start would write over the entries of the other, so the
    // expected order d, c, b, a needs each addition to start from the file.
    AppFixture second(first.platform.programFolder());
    second.start();
    const QString a = placeNamedFile(first, u"a.txt"_s);
    const QString b = placeNamedFile(first, u"b.txt"_s);
    const QString c = placeNamedFile(first, u"c.txt"_s);
    first.openThroughMenu(a);
    second.openThroughMenu(b);
    first.openThroughMenu(c);
    second.platform.answerSave(first.path(u"d.txt"_s));
    second.form.menFileSave->trigger();

    const QStringList expected = recentCaptions({first.path(u"d.txt"_s), c, b, a});
    QCOMPARE(shownRecentCaptions(first.form), expected);
    QCOMPARE(shownRecentCaptions(second.form), expected);
}

void TestCore::recentListWrittenAtTheSameMomentLosesNoEntry()
{
    // Copies of the program that write at the same moment, each with a lock object of its own;
    // threads stand in for them. Without the lock, one copy writes over what another has just
    // added.
    constexpr int kWriters = 4;
    // The entries of all writers together are no more than the list holds, so an entry that is
    // missing at the end was lost and not pushed out.
    constexpr int kEntriesEach = RecentFiles::Capacity / kWriters;
    QTemporaryDir folder;
    const QString list = folder.filePath(u"ktpon-recent.txt"_s);
    std::atomic<int> ready = 0;
    QSet<QString> added;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int entry = 0; entry < kEntriesEach; ++entry)
            added << folder.filePath(u"%1-%2.txt"_s.arg(writer).arg(entry));
        // The writer's number is captured by value, as the loop goes on while the thread starts.
        // The rest is shared by reference and lives until the threads are joined.
        writers.emplace_back([&, writer] {
            ++ready;
            // Waits until every writer is running, so that they start adding together and not one
            // after the other.
            while (ready < kWriters) {
            }
            for (int entry = 0; entry < kEntriesEach; ++entry)
                RecentFiles(list).add(folder.filePath(u"%1-%2.txt"_s.arg(writer).arg(entry)));
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    const QStringList files = RecentFiles(list).files();
    // Compared as sets, since the order depends on which thread came first.
    QCOMPARE(QSet<QString>(files.begin(), files.end()), added);
}

void TestCore::fileHandedOffForItsSizeIsNotListed()
{
    AppFixture app;
    app.start();
    const QString large = app.path(u"large.txt"_s);
    QVERIFY(writeBytes(large, QByteArray(32001, 'x')));
    app.platform.startablePrograms = {largeFileEditor(u"kwrite"_s)};
    app.openThroughMenu(large);
    QVERIFY(app.platform.ended);
    // The program did not open the file itself, so it has no place in its list, although the
    // command to open it was given.
    QVERIFY(RecentFiles(recentListOf(app)).files().isEmpty());
}

void TestCore::openedAndSavedFilesReachTheDesktopsRecentFiles()
{
    AppFixture app;
    app.platform.desktopRecentFilesPath = app.path(u"share/recently-used.xbel"_s);
    app.start();
    const QString text = placeNamedFile(app, u"memo text.txt"_s);
    app.openThroughMenu(text);
    const QString page = app.path(u"ページ.html"_s);
    app.platform.answerSave(page);
    app.form.menFileSave->trigger();
    // Keeps the list as it was after the first opening, to show below that the count was 1 then
    // and 2 after the file was opened again.
    const QByteArray once = readBytes(app.platform.desktopRecentFilesPath);
    app.openThroughMenu(text);

    const QMap<QString, XbelBookmark> bookmarks = bookmarksOf(
        readBytes(app.platform.desktopRecentFilesPath));
    QCOMPARE(QSet<QString>(bookmarks.keyBegin(), bookmarks.keyEnd()),
             (QSet<QString>{fileUrl(page), fileUrl(text)}));
    // The test's clock stands still, so the three times of a bookmark are equal, and they are
    // written in UTC with milliseconds.
    const QString when = app.platform.clock.toUTC().toString(Qt::ISODateWithMs);
    const XbelBookmark &ofText = bookmarks[fileUrl(text)];
    QCOMPARE(ofText.mimeType, u"text/plain"_s);
    QCOMPARE(ofText.counts, (QMap<QString, QString>{{u"ktpon5"_s, u"2"_s}}));
    QCOMPARE(ofText.exec, u"'ktpon5' %u"_s);
    QCOMPARE((QStringList{ofText.added, ofText.modified, ofText.visited}),
             (QStringList{when, when, when}));
    QCOMPARE(bookmarks[fileUrl(page)].mimeType, u"text/html"_s);
    QCOMPARE(bookmarks[fileUrl(page)].counts, (QMap<QString, QString>{{u"ktpon5"_s, u"1"_s}}));
    QCOMPARE(bookmarksOf(once)[fileUrl(text)].counts[u"ktpon5"_s], u"1"_s);
#ifdef Q_OS_UNIX
    struct stat written;
    QCOMPARE(stat(QFile::encodeName(app.platform.desktopRecentFilesPath).constData(), &written), 0);
    // Readable and writable for the user alone.
    QCOMPARE(written.st_mode & 0777, 0600u); // it tells what the user opened
#endif
}

void TestCore::desktopsRecentFilesKeepWhatOtherProgramsListed()
{
    AppFixture app;
    app.platform.desktopRecentFilesPath = app.path(u"recently-used.xbel"_s);
    const QString ours = placeNamedFile(app, u"a.txt"_s);
    const QByteArray before = othersXbel(ours);
    QVERIFY(writeBytes(app.platform.desktopRecentFilesPath, before));
    app.start();
    app.openThroughMenu(ours);

    const QByteArray after = readBytes(app.platform.desktopRecentFilesPath);
    const QString other = u"file:///home/u/other%20file.txt"_s;
    // The foreign bookmark is compared token by token, so neither its groups nor an escaped
    // character may have changed, while different prefixes or quotes would be accepted.
    QCOMPARE(bookmarkTokens(after, other), bookmarkTokens(before, other));
    const QMap<QString, XbelBookmark> bookmarks = bookmarksOf(after);
    QCOMPARE(QSet<QString>(bookmarks.keyBegin(), bookmarks.keyEnd()),
             (QSet<QString>{fileUrl(ours), other}));
    const XbelBookmark &bookmark = bookmarks[fileUrl(ours)];
    // The bookmark existed before, so its first time stays and only the later one moves to the
    // present. The 3 uses by gedit are kept beside the program's own first.
    QCOMPARE(bookmark.added, u"2001-02-03T04:05:06Z"_s);
    QCOMPARE(bookmark.modified, app.platform.clock.toUTC().toString(Qt::ISODateWithMs));
    QCOMPARE(bookmark.counts, (QMap<QString, QString>{{u"gedit"_s, u"3"_s}, {u"ktpon5"_s, u"1"_s}}));
    QVERIFY(after.contains("timestamp=\"981173106\"")); // gedit's entry as it was
}

void TestCore::desktopsRecentFilesThatAreNoXbelAreLeftAlone_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("cut off") << QByteArray("<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"><bookm");
    QTest::newRow("another document") << QByteArray("<?xml version=\"1.0\"?>\n<html></html>\n");
    QTest::newRow("not XML") << QByteArray("recently used: a.txt\n");
#ifdef Q_OS_UNIX
    // The word is no content but tells the test to make a pipe; the bytes are never written to a
    // file.
    QTest::newRow("a named pipe in its place") << QByteArray("pipe");
#endif
}

void TestCore::desktopsRecentFilesThatAreNoXbelAreLeftAlone()
{
    QFETCH(QByteArray, onDisk);
    AppFixture app;
    const QString xbel = app.path(u"recently-used.xbel"_s);
    app.platform.desktopRecentFilesPath = xbel;
    const bool pipe = onDisk == "pipe";
#ifdef Q_OS_UNIX
    if (pipe)
        QCOMPARE(mkfifo(QFile::encodeName(xbel).constData(), 0600), 0);
#endif
    if (!pipe)
        QVERIFY(writeBytes(xbel, onDisk));
    app.start();
    app.openThroughMenu(placeNamedFile(app, u"a.txt"_s)); // a pipe that is read hangs here
    if (pipe)
        QVERIFY(!QFileInfo(xbel).isFile());
    else
        QCOMPARE(readBytes(xbel), onDisk);
    QCOMPARE(app.platform.shown.size(), 1); // the open dialog, no message
}

// ---------------------------------------------------------------------------------------------
// Questions and the font dialog's first colour

void TestCore::questionsDefaultToTheAnswerThatLosesNothing_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgAnswer>("enter");
    // clang-format off
    QTest::newRow("save first: saved")                      << u"save"_s      << MsgButtons::YesNoCancel << MsgAnswer::Yes;
    QTest::newRow("restore a left copy: restored")          << u"recovery"_s  << MsgButtons::YesNo       << MsgAnswer::Yes;
    QTest::newRow("overwrite another's change: kept")       << u"elsewhere"_s << MsgButtons::YesNo       << MsgAnswer::No;
    QTest::newRow("unencodable characters: as references")  << u"cp932"_s     << MsgButtons::YesNoCancel << MsgAnswer::Yes;
    // clang-format on
}

void TestCore::questionsDefaultToTheAnswerThatLosesNothing()
{
    QFETCH(QString, question);
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgAnswer, enter);
    AppFixture app;
    const QString memo = placeNamedFile(app, u"memo.txt"_s);
    // The copy has to lie in the state folder before the program starts, as the question about it
    // is asked during start(), and so the answer is queued before that too.
    if (question == u"recovery") {
        QVERIFY(!leaveRecoveryCopy(
                     app.state(),
                     {u"text"_s, memo, {}, DocumentForm{}, {}, QDateTime::currentDateTimeUtc()})
                     .isEmpty());
        app.platform.answerMessage(MsgAnswer::Yes);
    }
    app.start();
    if (question == u"save") {
        QTest::keyClicks(&app.box(), u"x"_s);
        // The answer given here need not be the default; the test reads the default from what the
        // box was shown with.
        app.platform.answerMessage(MsgAnswer::Cancel);
        app.form.menFileSinki->trigger();
    } else if (question == u"elsewhere") {
        app.openThroughMenu(memo);
        QVERIFY(writeBytes(memo, "changed elsewhere\r\n"));
        QTest::keyClicks(&app.box(), u"x"_s);
        app.platform.answerMessage(MsgAnswer::No);
        app.form.menFileUwagaki->trigger();
    } else if (question == u"cp932") {
        app.box().setText(u"\U0001F600"_s);
        app.platform.answerSave(app.path(u"emoji.txt"_s));
        app.platform.answerMessage(MsgAnswer::Cancel);
        app.form.menFileSave->trigger();
    }
    QCOMPARE(lastShown(app).kind, Kind::Message);
    QCOMPARE(lastShown(app).buttons, buttons);
    // For another program's change the default is No, since Enter would otherwise write over text
    // that exists nowhere else.
    QCOMPARE(lastShown(app).defaultAnswer, enter);
}

void TestCore::enterGivesTheDefaultAnswerOfTheRealBox_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgAnswer>("enter");
    QTest::newRow("Yes of Yes/No") << MsgButtons::YesNo << MsgAnswer::Yes;
    QTest::newRow("No of Yes/No") << MsgButtons::YesNo << MsgAnswer::No;
    QTest::newRow("Yes of Yes/No/Cancel") << MsgButtons::YesNoCancel << MsgAnswer::Yes;
    QTest::newRow("No of Yes/No/Cancel") << MsgButtons::YesNoCancel << MsgAnswer::No;
    QTest::newRow("Cancel of Yes/No/Cancel") << MsgButtons::YesNoCancel << MsgAnswer::Cancel;
}

void TestCore::enterGivesTheDefaultAnswerOfTheRealBox()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgAnswer, enter);
    QString focused;
    whenModalShown<QMessageBox>([&focused](QMessageBox &box) {
        // Keyboard focus exists only in an active window, so the test waits for that before it
        // asks which button has it.
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QWidget *focus = QApplication::focusWidget();
        if (auto *button = qobject_cast<QAbstractButton *>(focus))
            focused = button->text();
        // Return goes to the widget with the focus, as a real key press would, and to the box if
        // there is none.
        QTest::keyClick(focus ? focus : &box, Qt::Key_Return);
    });
    QtPlatform platform;
    // The second value in the braces is the answer that Enter must give.
    QCOMPARE(platform.msgBox(u"question"_s, {buttons, enter}, {}), enter);
    const QString expected = enter == MsgAnswer::Yes  ? u"はい(&Y)"_s
                             : enter == MsgAnswer::No ? u"いいえ(&N)"_s
                                                      : u"キャンセル"_s;
    // The answer alone is not enough: the user also has to see which button Enter will press, so
    // the focus must be on it.
    QCOMPARE(focused, expected);
}

void TestCore::fontDialogStartsOnTheThemesTextColour_data()
{
    // The colour expected is the one returned by OK with nothing touched, so it is the colour that
    // the dialog started on.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chosenBefore"); // black was chosen in a dialog before
    QTest::addColumn<quint32>("color");     // after OK with nothing changed
    QTest::newRow("light theme: black, as on Windows") << false << false << 0x00000000u;
    QTest::newRow("dark theme: the light text of the theme") << true << false << 0x00EEEEEEu;
    QTest::newRow("dark theme, black chosen before: black") << true << true << 0x00000000u;
}

void TestCore::fontDialogStartsOnTheThemesTextColour()
{
    QFETCH(bool, dark);
    QFETCH(bool, chosenBefore);
    QFETCH(quint32, color);
    std::optional<DarkTheme> theme;
    // The theme is made only for the dark rows and lasts until the end of the test, so it covers
    // the whole life of the dialog.
    if (dark)
        theme.emplace();
    CommonDialogSettings settings;
    // Black is the value 0, which is also what settings hold that were never used. This flag tells
    // a black that was chosen from no choice at all.
    settings.colorChosen = chosenBefore;
    whenModalShown<FontDialog>([](FontDialog &dialog) {
        for (QDialogButtonBox *buttons : dialog.findChildren<QDialogButtonBox *>())
            buttons->button(QDialogButtonBox::Ok)->click();
    });
    QtPlatform platform;
    QVERIFY(platform.showFont(settings));
    QCOMPARE(settings.Color, color);
}

void TestCore::colourOrFontDialogMarksTheColourChosen()
{
    AppFixture app;
    app.start();
    // Opens the font dialog, cancels it and returns the mark it was shown with. The cancel keeps
    // the look itself from changing anything, so it can be repeated between the steps.
    const auto fontDialogSees = [&app] {
        app.platform.cancel(Kind::Font);
        app.form.menShosikiFont->trigger();
        return lastShown(app).dialog.colorChosen;
    };
    QVERIFY(!fontDialogSees());
    app.platform.cancel(Kind::Color);
    app.form.menShosikiBack->trigger();
    QVERIFY2(!fontDialogSees(), "a cancelled colour dialog chose nothing");
    // Chooses black, the value 0, which differs in nothing but the mark from the state before. The
    // font dialog must see it, though it was set through the colour dialog.
    app.platform.answerColor(0);
    app.form.menShosikiBack->trigger();
    QVERIFY(fontDialogSees());
}

// Makes the main function, with a QApplication that the windows need. The include after it brings
// in the meta-object code of TestCore, which has to be compiled here because the class is declared
// in a source file and not in a header.
QTEST_MAIN(TestCore)
#include "test_core.moc"
