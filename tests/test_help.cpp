/*
 * Runs the program's main form against a scripted platform and checks the About box, the help
 * command and the shipped manual. A test builds its own AppFixture, queues the answers that the
 * coming messages and dialogs will take, calls start(), triggers menu actions and then reads what
 * the platform recorded in shown and launches. The functions in the anonymous namespace each bring
 * the program to one message and return its text with the variable parts turned into circles; the
 * last table feeds them to a test that looks the text up in the manual. Answers and the command
 * line must be set before the call that uses them, because a message is answered while start() or
 * trigger() is still running.
 */
#include "core/failures.h"
#include "core/form1.h"
#include "support/appfixture.h"
#include "support/darktheme.h"
#include "support/filebytes.h"
#include "support/killedsave.h"
#include "support/leftcopy.h"
#include "text/cp932.h"
#include "tools/frmreplace.h"
#include "ui/editbox.h"
#include "ui/frmabout.h"
#include "ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>

#ifdef Q_OS_UNIX
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using Kind = ScriptedPlatform::Kind;

namespace {

// The file name the help command starts, whatever the running copy is called.
QString programFile()
{
    // kernelType() gives "winnt" on Windows, so the choice is made at run time and needs no
    // separate build branch.
    return QSysInfo::kernelType() == u"winnt" ? u"ktpon5.exe"_s : u"ktpon5"_s;
}

// The About boxes that are on the screen.
QList<frmAbout *> shownAboutBoxes()
{
    // topLevelWidgets() also lists hidden windows, among them a closed box whose deletion still
    // waits for the event loop. The visibility test keeps such a box out of the count.
    QList<frmAbout *> boxes;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<frmAbout *>(window); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

// Chooses the version item and gives the one About box it shows, active.
frmAbout *chooseVersionItem(AppFixture &app)
{
    // Gives nullptr when no box or more than one is shown, or when the box does not become active
    // in time, so callers must check the result before using it. Waiting for activation matters
    // because focus and key tests only mean something in the active window.
    app.form.menHelpVersion->trigger();
    const QList<frmAbout *> boxes = shownAboutBoxes();
    if (boxes.size() != 1)
        return nullptr;
    if (!QTest::qWaitForWindowActive(boxes.constFirst()))
        return nullptr;
    return boxes.constFirst();
}

// KTPON_DATA is a string literal set by the build, joined to the file name at compile time, so the
// tests read the manual from there and not from the fixture's program folder.
QString shippedManual()
{
    return QStringLiteral(KTPON_DATA "/readme.txt");
}

// The items of a menu and of its submenus, the submenus themselves included.
QList<QAction *> itemsOf(const QList<QAction *> &actions)
{
    // Depth first: a submenu comes just before its own items. For A, a separator and B holding C,
    // the result is A, B, C. Separators are left out because they have no caption to look up.
    QList<QAction *> items;
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        items << action;
        if (action->menu())
            items << itemsOf(action->menu()->actions());
    }
    return items;
}

// A message that the program shows, provoked through its commands, with each variable part
// written as the manual writes it: ○○ for a name or a text, ○ for a number or a character.
using ShownMessage = std::function<QString(AppFixture &)>;

// The first line of the last message box, which must be the one the command just showed.
QString lastMessage(const AppFixture &app)
{
    // A file or colour dialog shown last also counts as no message. The returned marker is not an
    // empty string, so a provoker that went wrong fails the manual lookup and is printed there.
    if (app.platform.shown.isEmpty() || app.platform.shown.constLast().kind != Kind::Message)
        return u"<no message>"_s;
    return app.platform.shown.constLast().prompt.section(u"\r\n"_s, 0, 0);
}

// A file in the program folder; its path, or "" when it cannot be written.
QString placeFile(const AppFixture &app, const QString &name, const QByteArray &bytes)
{
    // A file of the same name is written over, which changedFilePrompt relies on to play the other
    // program.
    const QString path = app.path(name);
    return writeBytes(path, bytes) ? path : QString();
}

// Starts the program, types into the document and chooses New: the save prompt.
QString savePromptOnNew(AppFixture &app)
{
    // start() is called in here, so a caller that wants a file open must set commandLineText
    // first. The typed x makes the document changed, without which New would have nothing to ask
    // about; Cancel then leaves the document as it is.
    app.start();
    QTest::keyClicks(&app.box(), u"x"_s);
    app.platform.answerMessage(MsgAnswer::Cancel);
    app.form.menFileSinki->trigger();
    return lastMessage(app);
}

// The path is a temporary one that differs in each run, so it is replaced by the manual's ○○
// before the texts can be compared.
QString savePromptOfAFile(AppFixture &app)
{
    const QString path = placeFile(app, u"memo.txt"_s, "ab\r\n");
    app.platform.commandLineText = path;
    return savePromptOnNew(app).replace(path, u"○○"_s);
}

// Opens a file that another program then changes, and saves over it: the question first.
QString changedFilePrompt(AppFixture &app)
{
    // The order matters: the program must have read the file before it is written again. The new
    // content differs in length as well as in text, 19 bytes against 4, so the two states cannot
    // be taken for each other.
    const QString path = placeFile(app, u"memo.txt"_s, "ab\r\n");
    app.platform.commandLineText = path;
    app.start();
    placeFile(app, u"memo.txt"_s, "changed elsewhere\r\n");
    QTest::keyClicks(&app.box(), u"x"_s);
    // No refuses the overwrite, so the question stays the last message shown.
    app.platform.answerMessage(MsgAnswer::No);
    app.form.menFileUwagaki->trigger();
    return lastMessage(app).replace(path, u"○○"_s);
}

#ifdef Q_OS_UNIX
// A save in place that was killed half-way, then a start: the report of the backup it left.
QString backupLeftBehind(AppFixture &app)
{
    // The hard link made next gives the file a second name. A save that put a new file in its
    // place would leave that name on the old text, which is the situation for a save in place.
    const QString path = placeFile(app, u"memo.txt"_s, "ab\r\n");
    ::link(QFile::encodeName(path).constData(), QFile::encodeName(app.path(u"link"_s)).constData());
    if (!killSaveInPlaceHalfway(app.state(), path, "a new text\r\n"))
        return u"<no backup left behind>"_s;
    // The backup's name is not known beforehand, so it is read from the state folder, and before
    // start(), while the backup is sure to be as the killed save left it.
    const QDir backups(app.path(u"state/ktpon5"_s));
    const QStringList names = backups.entryList({u"*.backup"_s}, QDir::Files);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.start();
    QString message = lastMessage(app).replace(path, u"○○"_s);
    // Only a single backup can be matched to the path in the message. With none or several, the
    // real path stays in the text and the manual lookup fails on it.
    return names.size() == 1 ? message.replace(backups.filePath(names.constFirst()), u"○○"_s)
                             : message;
}
#endif

// The emoji has no code in Shift_JIS, so all three characters are beyond what the file's encoding
// can hold.
QString unencodablePrompt(AppFixture &app)
{
    app.start();
    app.box().setText(u"\U0001F600\U0001F600\U0001F600"_s);
    // menFileSave asks for a file name first, and the question about the characters follows that
    // choice. Both answers are therefore queued, and Cancel keeps the file from being written.
    app.platform.answerSave(app.path(u"emoji.txt"_s));
    app.platform.answerMessage(MsgAnswer::Cancel);
    app.form.menFileSave->trigger();
    // The number is replaced together with the blanks around it, so that a 3 inside another word
    // or number would stay. The character becomes one circle and the encoding's name two, as the
    // manual writes them.
    return lastMessage(app)
        .replace(u" 3 "_s, u" ○ "_s)
        .replace(u"\U0001F600"_s, u"○"_s)
        .replace(u"Shift_JIS"_s, u"○○"_s);
}

// The page declares one charset and is then saved in another, and this conflict is what raises the
// question. No stops at the question, which is thus the last message.
QString charsetQuestion(AppFixture &app)
{
    app.platform.commandLineText = placeFile(app, u"page.html"_s, "<meta charset=\"EUC-JP\">\r\n");
    app.start();
    app.platform.answerSave(app.path(u"page.html"_s), 3); // UTF-8
    app.platform.answerMessage(MsgAnswer::No);
    // This command shows the save dialog even though the document has a file, unlike
    // menFileUwagaki, which writes over the file without asking for a name.
    app.form.menFileSave->trigger();
    return lastMessage(app).replace(u"EUC-JP"_s, u"○○"_s).replace(u"UTF-8"_s, u"○○"_s);
}

// 32001 bytes is one more than the 32000 the editor takes itself. No program is listed as
// startable, so no other editor can take the file either. The message appears during start(),
// hence the answer queued before it.
QString noEditorForALargeFile(AppFixture &app)
{
    app.platform.commandLineText = placeFile(app, u"large.txt"_s, QByteArray(32001, 'a'));
    app.platform.answerMessage(MsgAnswer::Ok);
    app.start();
    return lastMessage(app);
}

// The document is empty, so any search text fails. The dialog is modeless: trigger() returns while
// it is open, and it has to be found among the top-level windows.
QString searchStringNotFound(AppFixture &app)
{
    app.start();
    app.form.menToolReplace->trigger();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<frmReplace *>(window)) {
            dialog->before->setText(u"zz"_s);
            app.platform.answerMessage(MsgAnswer::Ok);
            dialog->btnSearch->click();
            // Closed before the text is read, so that the dialog does not stay open into the next
            // row; the platform's record of the message is not affected.
            dialog->close();
            return lastMessage(app).replace(u"zz"_s, u"○○"_s);
        }
    }
    return u"<no dialog>"_s;
}

QString lineThatDoesNotExist(AppFixture &app)
{
    app.start();
    app.platform.answerInput(u"5"_s);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menToolGyou->trigger();
    return lastMessage(app).replace(u"5"_s, u"○"_s);
}

// Nothing is placed in the fixture's program folder, so the command finds no snippet file there.
QString snippetFileMissing(AppFixture &app)
{
    app.start();
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menToolInsert->trigger();
    return lastMessage(app);
}

// Starts the program after another has ended leaving a copy of its document, with the answers to
// the messages that follow.
QString startWithALeftCopy(AppFixture &app, std::initializer_list<MsgAnswer> answers)
{
    // The copy must lie in the state folder before start(), which is when the program looks for
    // it. The return value is the last message, so with two answers it is the second one that the
    // caller gets.
    leaveRecoveryCopy(app.state(),
                      {u"text"_s,
                       u"/x/memo.txt"_s,
                       {},
                       DocumentForm{},
                       {},
                       QDateTime::currentDateTimeUtc()});
    for (MsgAnswer answer : answers)
        app.platform.answerMessage(answer);
    app.start();
    return lastMessage(app);
}

// The full-width brackets hold a name and a time that vary. [^）]* stops at the first closing
// bracket, so the text between two bracketed parts is kept.
QString recoveryQuestion(AppFixture &app)
{
    static const QRegularExpression nameAndTime(u"（[^）]*）"_s);
    return startWithALeftCopy(app, {MsgAnswer::No}).replace(nameAndTime, u"（○○、○○）"_s);
}

// Here a restored copy and a file on the command line compete for the one document. Yes restores
// the copy; the message about the file comes second and is the one returned.
QString commandLineFileAfterARestore(AppFixture &app)
{
    app.platform.commandLineText = placeFile(app, u"memo.txt"_s, "ab\r\n");
    return startWithALeftCopy(app, {MsgAnswer::Yes, MsgAnswer::Ok})
        .replace(app.platform.commandLineText, u"○○"_s);
}

// startablePrograms is left empty, so the launch of the second copy fails and the command reports
// it.
QString helpCopyCannotStart(AppFixture &app)
{
    app.start();
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menHelpMokuji->trigger();
    return lastMessage(app);
}

// Chooses ブラウザで表示 for a new document: the question whether to save it first.
QString saveBeforeBrowsing(AppFixture &app)
{
    // Nothing is typed: a document without a file raises the question even when unchanged, since
    // there is no page on disk to show.
    app.start();
    app.platform.answerMessage(MsgAnswer::Cancel);
    app.form.menToolHtmlBrowse->trigger();
    return lastMessage(app);
}

// The page has a file and is unchanged, so no save question comes first. answerUrl(false) makes
// the start of the browser fail, which leaves its message as the last one.
QString browserCannotStart(AppFixture &app)
{
    app.platform.commandLineText = placeFile(app, u"page.html"_s, "<P>a</P>\r\n");
    app.start();
    app.platform.answerUrl(false);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menToolHtmlBrowse->trigger();
    return lastMessage(app);
}

} // namespace

// Makes the function type known to Qt's meta-type system, through which addColumn and QFETCH carry
// values. The macro specializes a Qt template and therefore stands outside the anonymous
// namespace.
Q_DECLARE_METATYPE(ShownMessage)

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    // About box
    void aboutBoxShowsTitleVersionAndNotice();
    void aboutBoxKeepsItsDesign();
    void aboutBoxTextIsReadableUnderADarkTheme();
    void choosingTheVersionItemAgainShowsTheSameBox();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name without
    // the ending once for each row it added. The pair is tied together by name alone.
    void waysToCloseTheAboutBox_data();
    void waysToCloseTheAboutBox();

    // Help contents
    void helpContentsStartsTheProgramWithItsManual_data();
    void helpContentsStartsTheProgramWithItsManual();
    void helpContentsThatCannotStartSaysSoAndChangesNothing();

    // The shipped manual
    void shippedManualOpensInTheEditorItself();
    void shippedManualNamesEveryMenuCommand();
    void shippedManualQuotesEveryMessage_data();
    void shippedManualQuotesEveryMessage();
};

// ---------------------------------------------------------------------------------------------
// About box

void TestHelp::aboutBoxShowsTitleVersionAndNotice()
{
    AppFixture app;
    app.start();
    frmAbout *box = chooseVersionItem(app);
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), u"ことぽん Qt版のﾊﾞｰｼﾞｮﾝ情報"_s);
    // The version number is written out, so a new version of the program needs this text changed
    // with it.
    QCOMPARE(box->lblTitle->text(),
             u"ことぽん Qt版   Version 1.2.0\r\n\r\n無保証のフリーソフトウェアです"_s);
    QCOMPARE(box->cmdOK->text(), u"OK"_s);
}

void TestHelp::aboutBoxKeepsItsDesign()
{
    AppFixture app;
    app.start();
    frmAbout *box = chooseVersionItem(app);
    QVERIFY(box);
    QVERIFY(!box->isModal());
    // A twip is 1/1440 inch, so at 96 dots to the inch 5205 by 1035 twips is 347 by 69 pixels.
    QCOMPARE(box->size(), QSize(twipsToPixels(5205), twipsToPixels(1035)));
    // The place is counted from the primary screen's own corner, which is not always 0,0 when
    // several screens are joined.
    QCOMPARE(box->pos(),
             QGuiApplication::primaryScreen()->geometry().topLeft()
                 + QPoint(twipsToPixels(2340), twipsToPixels(1935)));
    QCOMPARE(box->cmdOK->geometry(), twipsRect(3600, 120, 1380, 345));
    // The label keeps its place and width; it grows downwards, within the box, as far as its
    // three lines need.
    const QRect label = box->lblTitle->geometry();
    // The design height is only a lower bound, because the height three lines need depends on the
    // font in use.
    const QRect design = twipsRect(300, 180, 3165, 600);
    QCOMPARE(label.topLeft(), design.topLeft());
    QCOMPARE(label.width(), design.width());
    QVERIFY(label.height() >= design.height());
    QVERIFY(box->rect().contains(label));
    // A font too tall for the box leaves the label below its size hint; it must then at least use
    // all the room down to the box's lower edge.
    QVERIFY2(label.height() >= box->lblTitle->sizeHint().height()
                 || label.bottom() == box->rect().bottom(),
             "the notice line is cut off");
    QCOMPARE(box->lblTitle->palette().color(QPalette::WindowText), QColor(Qt::black));
    const Qt::WindowFlags flags = box->windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Qt's window types share bits: Tool contains those of Dialog and Popup. Only a comparison of
    // the whole masked type tells them apart.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool); // kept out of the taskbar

    // Modeless: the main window goes on taking input while the box is open.
    app.form.activateWindow();
    // setFocus() gives real focus only in the active window, so the main window has to be active
    // before it is called.
    QVERIFY(QTest::qWaitForWindowActive(&app.form));
    app.box().setFocus();
    QTest::keyClicks(&app.box(), u"ab"_s);
    QCOMPARE(app.box().Text(), u"ab"_s);
    QVERIFY(box->isVisible());
}

void TestHelp::aboutBoxTextIsReadableUnderADarkTheme()
{
    // Declared before the fixture so that the dark palette is in force when the windows are built,
    // and is taken back only after they are gone.
    const DarkTheme theme;
    AppFixture app;
    app.start();
    frmAbout *box = chooseVersionItem(app);
    QVERIFY(box);
    QCOMPARE(box->lblTitle->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The label's colour alone does not prove that the text can be read; this looks at the drawn
    // pixels, where a dark ground would show.
    QVERIFY2(drawnDarkOnLight(*box->lblTitle), "the black text is not drawn on a light ground");
}

void TestHelp::choosingTheVersionItemAgainShowsTheSameBox()
{
    AppFixture app;
    app.start();
    frmAbout *first = chooseVersionItem(app);
    QVERIFY(first);
    // The main window is brought forward first. Otherwise the box would still be active from its
    // first showing and the last check would pass whatever the second choice did.
    app.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app.form));

    app.form.menHelpVersion->trigger();
    // Comparing the whole list checks two things at once: no second box, and the visible one is
    // the same object.
    QCOMPARE(shownAboutBoxes(), QList<frmAbout *>{first});
    QVERIFY(QTest::qWaitForWindowActive(first)); // brought to the front
}

void TestHelp::waysToCloseTheAboutBox_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Enter presses OK") << u"Return"_s;
    // Qt has separate codes for the main key (Key_Return) and the one on the keypad (Key_Enter),
    // so each needs its own row.
    QTest::newRow("Enter of the keypad presses OK") << u"Enter"_s;
    QTest::newRow("Esc presses OK") << u"Escape"_s;
    QTest::newRow("a click on OK") << u"click"_s;
    QTest::newRow("the close box") << u"close"_s;
}

void TestHelp::waysToCloseTheAboutBox()
{
    QFETCH(QString, way);
    AppFixture app;
    app.start();
    // QPointer turns null when the box is deleted, which is how the test can tell deletion from
    // hiding without touching a dead object.
    QPointer<frmAbout> box = chooseVersionItem(app);
    QVERIFY(box);
    // The key rows send their key to the focused widget, so this also makes sure that they start
    // from the OK button.
    QCOMPARE(QApplication::focusWidget(), box->cmdOK);

    if (way == u"click")
        QTest::mouseClick(box->cmdOK, Qt::LeftButton);
    else if (way == u"close")
        box->close();
    else
        QTest::keyClick(QApplication::focusWidget(),
                        way == u"Return"  ? Qt::Key_Return
                        : way == u"Enter" ? Qt::Key_Enter
                                          : Qt::Key_Escape);
    // The box disappears at once, but its deletion may wait for the event loop, hence a plain
    // check here and a retried one next.
    QVERIFY(shownAboutBoxes().isEmpty());
    QTRY_VERIFY(!box); // unloaded, not only hidden

    // The next choice loads a fresh box.
    QVERIFY(chooseVersionItem(app));
}

// ---------------------------------------------------------------------------------------------
// Help contents

void TestHelp::helpContentsStartsTheProgramWithItsManual_data()
{
    QTest::addColumn<QString>("folderName");
    // No expected value depends on this column: the program must be launched in the same way
    // whether or not the manual is there.
    QTest::addColumn<bool>("manualPresent");
    QTest::newRow("plain folder") << u"prog"_s << true;
    QTest::newRow("blanks and Japanese in the path stay one argument")
        << u"my ことぽん 5"_s << true;
    QTest::newRow("missing manual is the second copy's business") << u"prog"_s << false;
}

void TestHelp::helpContentsStartsTheProgramWithItsManual()
{
    QFETCH(QString, folderName);
    QFETCH(bool, manualPresent);
    // Declared before the fixture, which uses a folder inside it, so the directory is removed only
    // after the program has been torn down.
    QTemporaryDir top;
    const QString folder = top.filePath(folderName);
    QVERIFY(QDir().mkpath(folder));
    if (manualPresent)
        QVERIFY(writeBytes(folder + u"/readme.txt"_s, {}));
    AppFixture app(folder);
    app.start();
    const QString program = folder + u'/' + programFile();
    // Only the exact path listed here can be started, so a launch under another name or from
    // another folder would fail with a message.
    app.platform.startablePrograms = {program};

    app.form.menHelpMokuji->trigger();
    QCOMPARE(app.platform.launches.size(), 1);
    QCOMPARE(app.platform.launches.constFirst().program, program);
    // A list of exactly one argument shows that blanks in the path did not split it.
    QCOMPARE(app.platform.launches.constFirst().arguments,
             QStringList{QDir::toNativeSeparators(folder + u"/readme.txt"_s)});
    QVERIFY(app.platform.shown.isEmpty());
}

void TestHelp::helpContentsThatCannotStartSaysSoAndChangesNothing()
{
    AppFixture app;
    app.start();
    // The typed text gives the test something to lose: the text, the changed flag and the caption
    // are all compared after the failed launch.
    QTest::keyClicks(&app.box(), u"abc"_s);
    const QString caption = app.form.windowTitle();
    app.platform.startablePrograms = {app.path(u"ktpon5-renamed"_s)}; // not the fixed name

    app.platform.answerMessage(MsgAnswer::Ok);
    app.form.menHelpMokuji->trigger();
    QCOMPARE(app.onlyMessage(u"ことぽん Qt版"_s), u"ヘルプファイルが開けません"_s);
    QCOMPARE(app.box().Text(), u"abc"_s);
    QVERIFY(app.form.ChgFlg());
    QCOMPARE(app.form.windowTitle(), caption);
    QVERIFY(!app.platform.ended);
}

// ---------------------------------------------------------------------------------------------
// The shipped manual

void TestHelp::shippedManualOpensInTheEditorItself()
{
    // The second copy opens the manual as its command-line file: it must not be handed to another
    // editor, and every line must come in as a line of the box.
    const QByteArray bytes = readBytes(shippedManual());
    QVERIFY(bytes.size() <= 32000);
    // Together the two counts say that each LF follows a CR and each CR is followed by an LF, so
    // no lone break can join or split lines.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    AppFixture app;
    app.platform.commandLineText = shippedManual();
    app.start();
    QVERIFY(app.platform.launches.isEmpty());
    QVERIFY(app.platform.shown.isEmpty());
    QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s + shippedManual());
    const QString text = app.box().Text();
    QVERIFY(text.contains(u"ことぽん　説明書"_s));
    // Shift-JIS throughout: a byte that is not would come in as a stand-in, a lone surrogate.
    QVERIFY(std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }));
}

void TestHelp::shippedManualNamesEveryMenuCommand()
{
    const QString manual = decodeCp932(readBytes(shippedManual()));
    // The fixture is not started: the menus exist as soon as the form is constructed, and no
    // command is carried out here.
    AppFixture app;
    for (QAction *menu : app.form.menuBar()->actions()) {
        for (const QAction *item : itemsOf(menu->menu()->actions())) {
            const QString caption = QString(item->text()).remove(u'&'); // 新規(N)
            QVERIFY2(manual.contains(caption), qPrintable(caption));
        }
    }
}

void TestHelp::shippedManualQuotesEveryMessage_data()
{
    QTest::addColumn<ShownMessage>("message");
    // Wraps a description that needs no running program as a ShownMessage, with ○○ standing in for
    // the name. The cause is captured by value because the row is used after this function has
    // returned.
    const auto failure = [](Failure cause) {
        return ShownMessage([cause](AppFixture &) { return describe(cause, u"○○"_s); });
    };
    // A message whose lines after the first list paths.
    const auto firstLine = [](const ShownMessage &message) {
        return ShownMessage(
            [message](AppFixture &app) { return message(app).section(u'\n', 0, 0); });
    };
    // The sentence that follows the cause, which has a row of its own.
    const auto failedWriteInPlace = [](const QString &backup) {
        // The result starts with the given cause on a line of its own; section(u'\n', 1) drops
        // that line and keeps the rest.
        return ShownMessage([backup](AppFixture &) {
            return describeFailedWriteInPlace(u"cause"_s, u"○○"_s, backup).section(u'\n', 1);
        });
    };
    // clang-format off
    QTest::newRow("save prompt of a document with a file") << ShownMessage(savePromptOfAFile);
    QTest::newRow("save prompt of a document without one") << ShownMessage(savePromptOnNew);
    QTest::newRow("characters an encoding cannot hold")    << ShownMessage(unencodablePrompt);
    QTest::newRow("a charset declaration of another")      << ShownMessage(charsetQuestion);
    QTest::newRow("file changed by another program")       << ShownMessage(changedFilePrompt);
#ifdef Q_OS_UNIX
    // Under the same condition as backupLeftBehind, which needs a hard link.
    QTest::newRow("backup left behind by a save")          << ShownMessage(backupLeftBehind);
#endif
    QTest::newRow("no editor takes a large file")          << ShownMessage(noEditorForALargeFile);
    QTest::newRow("search string not found")               << ShownMessage(searchStringNotFound);
    QTest::newRow("line that does not exist")              << ShownMessage(lineThatDoesNotExist);
    QTest::newRow("snippet file missing")                  << ShownMessage(snippetFileMissing);
    QTest::newRow("help copy cannot start")                << ShownMessage(helpCopyCannotStart);
    QTest::newRow("save before showing in the browser")    << ShownMessage(saveBeforeBrowsing);
    QTest::newRow("no browser can be started")             << ShownMessage(browserCannotStart);
    QTest::newRow("a left copy to restore")                << ShownMessage(recoveryQuestion);
    QTest::newRow("command-line file after a restore")     << ShownMessage(commandLineFileAfterARestore);
    // From here on the rows take their text straight from the describing functions, so the fixture
    // built for them stays unstarted.
    QTest::newRow("file not found")                        << failure(Failure::FileNotFound);
    QTest::newRow("folder not found")                      << failure(Failure::FolderNotFound);
    QTest::newRow("a folder, not a file")                  << failure(Failure::IsFolder);
    QTest::newRow("a pipe or a device, not a file")        << failure(Failure::NotRegularFile);
    QTest::newRow("access denied")                         << failure(Failure::AccessDenied);
    QTest::newRow("file in use")                           << failure(Failure::InUse);
    QTest::newRow("disk full")                             << failure(Failure::DiskFull);
    QTest::newRow("file-size limit")                       << failure(Failure::FileSizeLimit);
    QTest::newRow("a pipe or a device is not saved")       << failure(Failure::NotRegularFileToSave);
    QTest::newRow("no backup for a write in place")        << failure(Failure::NoBackup);
    // The backup's name selects the sentence: empty when the old text was put back, filled when
    // the backup is the one place that still holds it.
    QTest::newRow("old text put back")                     << failedWriteInPlace(QString());
    QTest::newRow("old text only in the backup")           << failedWriteInPlace(u"○○"_s);
    QTest::newRow("read error")                            << failure(Failure::ReadError);
    QTest::newRow("write error")                           << failure(Failure::WriteError);
    QTest::newRow("no file in a drop")                     << failure(Failure::NoFileInDrop);
    QTest::newRow("no focused edit box")                   << failure(Failure::NoFocusedControl);
    QTest::newRow("damaged recovery copy")                 << failure(Failure::DamagedRecoveryCopy);
    QTest::newRow("damaged recovery copies")               << firstLine(failure(Failure::DamagedRecoveryCopies));
    QTest::newRow("recovery copy not removed")             << failure(Failure::RecoveryCopyNotRemoved);
    QTest::newRow("state folder of another user")          << failure(Failure::StateFolderNotOwn);
    // clang-format on
}

// The manual's list of messages quotes each one as the program shows it, blanks included.
void TestHelp::shippedManualQuotesEveryMessage()
{
    QFETCH(ShownMessage, message);
    // With the CRs gone the manual breaks its lines with LF alone, like the messages, so a text of
    // several lines can match.
    const QString manual = decodeCp932(readBytes(shippedManual())).remove(u'\r');
    AppFixture app;
    const QString shown = message(app);
    QVERIFY2(manual.contains(shown), qPrintable(shown));
    // An answer left in the queue means that an expected question never came, even if the returned
    // text happens to be in the manual.
    QVERIFY(app.platform.allAnswersUsed());
}

// Supplies main() with a QApplication. The moc output is included below because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
