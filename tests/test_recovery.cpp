/*
 * Checks how unsaved text outlives a program that dies: a copy is encoded with a checksum, written
 * to a state folder under a name made from the writer's process, and later found and offered by
 * another start. The first tests call the encoding, writing, process and search functions directly
 * on one shared folder, which is emptied before each test. The next ones drive a keeper with short
 * or very long waits, to single out what makes it write. The last ones run the whole program in a
 * fixture whose dialogs are answered by a script, so answers must be queued before the action that
 * asks for them.
 */
#include "core/processidentity.h"
#include "core/recoverycopy.h"
#include "core/recoverykeeper.h"
#include "support/appfixture.h"
#include "support/filebytes.h"
#include "support/leftcopy.h"
#include "support/ordinaryuser.h"
#include "ui/editbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <limits>

#ifdef Q_OS_UNIX
#    include <csignal>
#    include <sys/stat.h>
#    include <sys/wait.h>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = ScriptedPlatform::Kind;
using LineBytes = QHash<QString, QList<QByteArray>>;
// Lets a FileForm travel in a QVariant, as the columns of a data table need. It stands outside the
// unnamed namespace because the macro specializes a template of Qt's and must be used at global
// scope.
Q_DECLARE_METATYPE(FileForm)

namespace {

#ifdef Q_OS_UNIX
// The permissions of a file for its owner, its group and others (Qt adds those of the user who
// asks, who is the owner here).
QFileDevice::Permissions ownerGroupOther(const QString &path)
{
    // Taking away the three user bits leaves what the mode itself says: a file of mode 0600 that
    // the asker owns gives ReadOwner and WriteOwner alone, where Qt would also report ReadUser and
    // WriteUser.
    const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser
                                          | QFileDevice::ExeUser;
    return QFileInfo(path).permissions() & ~user;
}
#endif

// A copy with fixed contents, so that tests can compare it whole or look for exact strings in its
// encoded head. The time is counted back from 09:30:15.250 and not from the present: with
// minutesAgo 5 the copy says 09:25:15.250. Changing a value here also breaks the replacements in
// damagedCopyIsRefused_data, which spell out the numbers of the file identity.
RecoveryCopy sampleCopy(const QString &text, const ProcessIdentity &writer, int minutesAgo = 0)
{
    const QDateTime kept = QDateTime(QDate(2026, 12, 20), QTime(9, 30, 15, 250), Qt::UTC);
    return {text,
            u"/home/u/メモ.txt"_s,
            FileIdentity{5, 1766223015123456789, 2049, 77},
            DocumentForm{},
            writer,
            kept.addSecs(-60 * minutesAgo)};
}

// A copy's bytes with their checksum made right again after a change, so that only the change
// itself can make them be refused.
QByteArray resigned(const QByteArray &bytes)
{
    // The first line holds the version and the checksum, and the checksum covers only what follows
    // its line break. The old first line is thrown away, so the result says version 2 whatever the
    // given bytes said.
    const qsizetype firstEnd = bytes.indexOf('\n');
    const QByteArray body = bytes.mid(firstEnd + 1);
    return "ktpon5-recovery 2 " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()
           + '\n' + body;
}

// The text typed into a document, a key at a time.
struct TypedDocument
{
    // Stands for the document that a keeper watches. Each call gives a function with its own
    // capture of the text as it is at that moment, so later typing does not change what that
    // function returns.
    QString text;
    RecoveryKeeper::Taken operator()() const
    {
        return {[text = text] { return text; }, u"a.txt"_s, {}, DocumentForm{}};
    }
};

// A copy is taken a few tens of milliseconds after typing stops, so that a test need not wait.
constexpr RecoveryKeeper::Timing kQuickly{30ms, 300ms};

// The copy of the program that runs as this test: the one it keeps itself.
QString ownCopy(const AppFixture &app)
{
    // The name depends on the running process alone, so two fixtures that use the same program
    // folder within this test have the same path here. That is why a test that plays two programs
    // hands the first one's copy to leaveCopy before it starts the second.
    return recoveryCopyPath(app.state().ensure(), ProcessIdentity::current());
}

// Leaves a copy as a program that has ended would, in the program's state folder; its path.
QString leaveCopy(const AppFixture &app, const RecoveryCopy &copy)
{
    // qFail is called directly because the QFAIL macro contains a bare return, which a function
    // with a result cannot have. It only records the failure: the caller goes on with an empty
    // path.
    const QString path = leaveRecoveryCopy(app.state(), copy);
    if (path.isEmpty())
        QTest::qFail("the left copy cannot be written", __FILE__, __LINE__);
    return path;
}

QString question(const QString &name, const QString &kept)
{
    // Both values go in with one call of arg, which replaces the markers in a single pass. With
    // two calls in a row, a file name that contains %2 would be filled in by the second.
    return u"保存されていない文書が残っています（%1、%2）。復元しますか?"_s.arg(name, kept);
}

} // namespace

// Qt Test runs the private slots in the order in which they are declared. A slot whose name ends
// in _data fills the table for the slot of the same name without it, which then runs once for each
// row; initTestCase and init are set-up and no tests.
class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // The copy's format
    void copyRoundTrip_data();
    void copyRoundTrip();
    void damagedCopyIsRefused_data();
    void damagedCopyIsRefused();
    void copyOfTheFirstVersionIsStillRead();

    // Writing
    void copyIsReadableByItsOwnerOnlyAndReplacedWhole();
    void copyCutShortByAKillLeavesThePreviousOneWhole();

    // Processes
    void runningAndEndedProcessesAreToldApart();

    // The copies left behind
    void onlyCopiesOfEndedProgramsAreFoundNewestFirst();
    void damagedCopyIsNamedOnceAndLeftWhereItIs();
    void temporaryFilesOfEndedProgramsAreRemoved();
    void linksOfAnotherUserAreNeverFollowed();
    void copyWhoseLockIsHeldIsNotOffered();

    // Keeping the copy
    void copyFollowsAPauseInTyping();
    void copyIsKeptWhileTypingGoesOn();
    void unchangedDocumentLeavesNoCopy();

    // The program
    void typedTextSurvivesTheEndOfItsProgram();
    void copyGoesWhenTheDocumentStopsBeingModified_data();
    void copyGoesWhenTheDocumentStopsBeingModified();
    void leftCopiesAreOfferedNewestFirstUntilOneIsRestored();
    void restoredDocumentKeepsTheBytesOfUntouchedLines();
    void restoredDocumentBelongsToTheFileItWasReadFrom();
    void commandLineFileWaitsWhenACopyIsRestored();
    void restoredDocumentAsksBeforeOverwritingAFileChangedMeanwhile();
    void damagedCopyIsReportedAtStartOnce();
    void damagedCopiesAreNamedInOneMessage();
    void copyIsOfferedWhereItsFolderTakesNoChanges_data();
    void copyIsOfferedWhereItsFolderTakesNoChanges();
    void copyOfARunningProgramIsNeverOffered();

private:
    // Made anew at each call, always for the same path, so no state is carried between calls.
    // Tests that use an AppFixture work in that fixture's state folder and not in this one.
    StateFolder state() const { return StateFolder(m_state.filePath(u"ktpon5"_s)); }
    QString folder() const { return state().path(); }

    // Lives as long as the test object and is deleted with it. What one test leaves inside is
    // cleared by init before the next, which matters after a test that failed halfway.
    QTemporaryDir m_state;
};

// Runs once, before the first test. A failed check here keeps the tests from running, since none
// of those that use the shared folder could mean anything without it.
void TestRecovery::initTestCase()
{
    QVERIFY(m_state.isValid());
    // The times in the questions are local times: the tests read them in UTC.
    qputenv("TZ", "UTC0");
    // Makes the C library read TZ again, as conversions to local time may otherwise go on with the
    // zone read earlier. With UTC0, a copy kept at 18:05:09 UTC is expected in a question as
    // 18:05:09 on a machine in any zone.
    tzset();
}

// Runs before each test and before each row of a table. The searches count what they find, so a
// copy, marker or lock left by an earlier row would change their results.
void TestRecovery::init()
{
    QDir(folder()).removeRecursively();
    QVERIFY(!state().ensure().isEmpty());
}

void TestRecovery::copyRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("nowFile");
    QTest::addColumn<FileForm>("form");
    QTest::addColumn<LineBytes>("lineBytes");
    // The first half of a surrogate pair without its second. UTF-8 has no form for it, so text or
    // a name that went through UTF-8 on its way into the copy would come back changed.
    const QString loneHigh(QChar(0xD83D));
    const FileForm cp932;
    const FileForm utf8Lf{FileEncoding::Utf8, LineBreaks::Lf};
    const FileForm utf16Be{FileEncoding::Utf16BeWithBom, LineBreaks::CrLf};
    // Lines of a CP932 file whose characters have other codes as well, kept with their bytes.
    const LineBytes duplicateCodes{{u"\u2252"_s, {"\x81\xE0", "\x87\x90"}}, {u"x y"_s, {"x y"}}};
    // A line whose IBM extension is written with another code and whose stray byte is a stand-in:
    // its key holds a lone surrogate.
    const QString strayByte(QChar(0xDC85));
    // The value is five bytes long: the escape \x40 ends at the x, which is no hexadecimal digit.
    // The stray byte 85 appears in the key as U+DC85, which is 0xDC00 plus 0x85, so the key cannot
    // be written as UTF-8 either.
    const LineBytes strayLine{{u"\uFA5C"_s + strayByte + u"@x"_s, {"\xED\x40\x85\x40x"}}};
    // clang-format off
    QTest::newRow("untitled, empty")                  << QString()                          << QString()                  << cp932   << LineBytes();
    // The text has CR LF, a CR alone and an LF alone, and ends with an empty line. A copy that
    // made all breaks alike would fail here.
    QTest::newRow("breaks and lone CR and LF")        << u"a\r\nb\rc\nd\r\n\r\n"_s          << u"/tmp/a b.txt"_s          << cp932   << LineBytes();
    // The emoji takes two 16-bit units and must stay a pair, while the half after the x must stay
    // alone.
    QTest::newRow("outside 16 bits and a lone half")  << u"😀x"_s + loneHigh + u"y\uFFFC"_s << u"/tmp/絵文字.txt"_s        << utf8Lf  << LineBytes();
    // The head is made of lines, so a line break written as it is would end the file name early
    // and begin a line of its own. The percent sign is there because it introduces an escape in
    // percent-encoding and so has to be encoded itself.
    QTest::newRow("file name with a break and a %")   << u"あいう"_s                         << u"/tmp/a\n100%.txt"_s      << utf16Be << LineBytes();
    // One line text has two byte strings here. They are held in a list, and comparing lists takes
    // order into account, so both must come back in the order given.
    QTest::newRow("CP932 lines kept with their bytes") << u"\u2252\r\nx y"_s               << u"C:\\メモ\\x.txt"_s       << cp932   << duplicateCodes;
    QTest::newRow("lone halves in a kept line and a name") << u"\uFA5C"_s + strayByte + u"@x"_s << u"/tmp/"_s + loneHigh + u".txt"_s << cp932 << strayLine;
    // A decoder may take a leading U+FEFF for a byte order mark and drop it, which would turn the
    // name into a.txt.
    QTest::newRow("a name that starts with U+FEFF")    << u"x"_s                            << u"\uFEFFa.txt"_s           << cp932   << LineBytes();
    // clang-format on
}

// Encodes and decodes in memory, without a file. An untitled row has no file identity, so both an
// absent identity and one with extreme numbers are tried.
void TestRecovery::copyRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, nowFile);
    QFETCH(FileForm, form);
    QFETCH(LineBytes, lineBytes);
    // A file as the document read it; the largest values show that none is cut.
    const std::optional<FileIdentity> identity
        = nowFile.isEmpty() ? std::nullopt
                            : std::optional(FileIdentity{std::numeric_limits<qint64>::max(),
                                                         1766223015123456789,
                                                         2049,
                                                         std::numeric_limits<quint64>::max(),
                                                         true});
    // The time is the present one, with its milliseconds, and is compared whole at the end: a
    // format that wrote whole seconds would fail in nearly every run.
    const RecoveryCopy copy{text,
                            nowFile,
                            identity,
                            {form, lineBytes},
                            {1234, 987654321},
                            QDateTime::currentDateTimeUtc()};
    const std::optional<RecoveryCopy> back = decodeRecoveryCopy(encodeRecoveryCopy(copy));
    QVERIFY(back);
    QCOMPARE(back->text, text);
    QCOMPARE(back->nowFile, nowFile);
    // These types are compared with their own operator under QVERIFY, so a failure tells that they
    // differ but not how.
    QVERIFY(back->fileIdentity == identity);
    QVERIFY(back->form.form == form);
    QCOMPARE(back->form.lineBytes, lineBytes);
    QCOMPARE(back->writer, copy.writer);
    QCOMPARE(back->kept, copy.kept);
}

// Each row spoils a good copy in one way. The rows without resigned leave the checksum line as it
// was; those with it have a right checksum, so the refusal must come from reading the fields
// themselves.
void TestRecovery::damagedCopyIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = encodeRecoveryCopy(sampleCopy(u"abcdef"_s, {42, 7}));
    // An empty line ends the head, so the text begins two bytes after the place where the first
    // pair of line breaks is found.
    const qsizetype textAt = good.indexOf("\n\n") + 2;
    QByteArray flippedText = good;
    // A character takes two bytes, so offset 2 falls in the second character, the b of abcdef.
    flippedText[textAt + 2] = 'X';
    QByteArray flippedHead = good;
    // The offset skips the four characters of "pid " and lands on the 4, so the head says 32 where
    // it said 42.
    flippedHead[good.indexOf("pid 42") + 4] = '3';
    QByteArray laterVersion = good;
    // Only the first line changes and the checksum does not cover it. The checksum is therefore
    // still right, and the version number alone has to cause the refusal.
    laterVersion.replace("ktpon5-recovery 2 ", "ktpon5-recovery 3 ");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a copy") << QByteArray("hello\n");
    QTest::newRow("cut in the head") << good.left(textAt - 5);
    QTest::newRow("cut in the text") << good.left(good.size() - 3);
    QTest::newRow("a byte of the text changed") << flippedText;
    QTest::newRow("a byte of the head changed") << flippedHead;
    QTest::newRow("a later version") << laterVersion;
    // The text abcdef takes 12 bytes. With one cut off there are 11, which cannot be split into
    // 16-bit units.
    QTest::newRow("text of an odd length") << resigned(good.left(good.size() - 1));
    // replace works in place, so each such row changes a temporary copy and leaves good for the
    // rows after it. If the head were ever worded differently, the replacement would find nothing,
    // the bytes would still decode, and the row would fail and show that it needs adapting.
    QTest::newRow("a line missing") << resigned(QByteArray(good).replace("form CP932 CRLF\n", ""));
    // Drops the second of the two line breaks, so the last line of the head runs straight into the
    // text.
    QTest::newRow("no empty line before the text")
        << resigned(good.left(textAt - 1) + good.mid(textAt));
    QTest::newRow("a time that is none")
        << resigned(QByteArray(good).replace("kept 2026", "kept x026"));
    // Two numbers are left of the five.
    QTest::newRow("a file identity cut short") << resigned(
        QByteArray(good).replace("fileid 5 1766223015123456789 2049 77 0", "fileid 5 17"));
    // There are five numbers again, as there should be, and only the last has a value out of its
    // range.
    QTest::newRow("a link mark that is neither 0 nor 1") << resigned(
        QByteArray(good).replace("fileid 5 1766223015123456789 2049 77 0", "fileid 5 1 2 3 2"));
    QTest::newRow("a form of no known name")
        << resigned(QByteArray(good).replace("form CP932 CRLF", "form KOI8-R CRLF"));
    // The cut at textAt - 1 keeps the line break of the last head line. The new line goes in after
    // it and brings its own empty line, so the head is well formed but for the two exclamation
    // marks, which are not in the base64 alphabet.
    QTest::newRow("line bytes that are not base64")
        << resigned(good.left(textAt - 1) + "linebytes x !!\n\n" + good.mid(textAt));
}

void TestRecovery::damagedCopyIsRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeRecoveryCopy(bytes));
}

// As the program before this one wrote it: the file name and the kept line's text in
// percent-encoded UTF-8.
void TestRecovery::copyOfTheFirstVersionIsStillRead()
{
    // Written out by hand, because encoding it with the present code would not show that older
    // bytes are still understood. In the linebytes line, x%20y is the text "x y" and eCB5 is the
    // base64 form of the same three bytes, 78 20 79. The text is given with its length, 4, since
    // it contains zero bytes at which a plain literal would end.
    const QByteArray body = "pid 42\nstarted 7\nkept 2026-12-20T09:30:15.250Z\n"
                            "file /home/u/%E3%83%A1%E3%83%A2.txt\nfileid -\nform CP932 CRLF\n"
                            "linebytes x%20y eCB5\n\n"
                            + QByteArray("a\0b\0", 4);
    const QByteArray bytes = "ktpon5-recovery 1 "
                             + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()
                             + '\n' + body;
    const std::optional<RecoveryCopy> read = decodeRecoveryCopy(bytes);
    QVERIFY(read);
    QCOMPARE(read->text, u"ab"_s);
    QCOMPARE(read->nowFile, u"/home/u/メモ.txt"_s);
    QCOMPARE(read->form.lineBytes, (LineBytes{{u"x y"_s, {"x y"}}}));
    QCOMPARE(read->writer, (ProcessIdentity{42, 7}));
}

// Writes twice to one path, then once to a path that cannot exist.
void TestRecovery::copyIsReadableByItsOwnerOnlyAndReplacedWhole()
{
    const QString path = recoveryCopyPath(folder(), ProcessIdentity::current());
    QVERIFY(writeRecoveryCopy(path, sampleCopy(u"first"_s, ProcessIdentity::current())));
    QVERIFY(writeRecoveryCopy(path, sampleCopy(u"second"_s, ProcessIdentity::current())));
#ifdef Q_OS_UNIX
    // Windows keeps the file to its owner by the access list of the user's own folder, which
    // Qt's permissions do not show.
    QCOMPARE(ownerGroupOther(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    QCOMPARE(decodeRecoveryCopy(readBytes(path))->text, u"second"_s);
    // One entry is expected after two writes. Hidden files are listed as well, so a temporary file
    // left behind under any name would be seen.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), {QFileInfo(path).fileName()});

    // A regular file stands where the path needs a folder, so the write fails for root too, whom
    // permissions would not stop. The message has to name that place, or the user could not tell
    // where the trouble is.
    const QString notAFolder = folder() + u"/file"_s;
    QVERIFY(writeBytes(notAFolder, "x"));
    const FileResult<FileIdentity> failed = writeRecoveryCopy(notAFolder + u"/copy"_s,
                                                              sampleCopy(u"x"_s, {}));
    QVERIFY(!failed);
    QVERIFY2(describe(failed.failure()).contains(QDir::toNativeSeparators(notAFolder)),
             qPrintable(describe(failed.failure())));
}

// Kills a child that does nothing but write, then reads what it left. Whatever the moment of the
// kill, the file must hold one of the two texts complete. A write straight into the file would
// sooner or later leave a part of one, which the checksum shows.
void TestRecovery::copyCutShortByAKillLeavesThePreviousOneWhole()
{
#ifdef Q_OS_UNIX
    const QString path = recoveryCopyPath(folder(), ProcessIdentity::current());
    // The texts are long, 1 and 2 million characters or 2 and 4 MiB in 16-bit units, so that a
    // good share of the time goes into writing. Their different lengths and letters make a mixture
    // of the two easy to tell.
    const QString first(1 << 20, u'a');
    const QString second(2 << 20, u'b');
    QVERIFY(writeRecoveryCopy(path, sampleCopy(first, {})));
    for (int trial = 0; trial < 10; ++trial) {
        // The child never leaves its loop, so it cannot go on into the rest of the test. It writes
        // the second text in even trials and the first in odd ones, so a trial mostly finds the
        // other text in place when it begins.
        const pid_t child = fork();
        if (child == 0) {
            for (;;)
                writeRecoveryCopy(path, sampleCopy(trial % 2 ? first : second, {}));
        }
        // Between 5 and 44 milliseconds, different each time, so that the kills fall on different
        // steps of a write.
        QTest::qSleep(5 + QRandomGenerator::global()->bounded(40));
        kill(child, SIGKILL);
        // Waits until the child is gone. Without this the parent could read while the last write
        // is still under way, and ended children would pile up.
        waitpid(child, nullptr, 0);
        const std::optional<RecoveryCopy> left = decodeRecoveryCopy(readBytes(path));
        QVERIFY2(left, qPrintable(u"trial %1"_s.arg(trial)));
        QVERIFY(left->text == first || left->text == second);
    }
#else
    QSKIP("the copy is killed in the middle of a write with fork and SIGKILL");
#endif
}

// A process is told by its id and its start together, since the system gives the ids of ended
// processes to new ones.
void TestRecovery::runningAndEndedProcessesAreToldApart()
{
    const ProcessIdentity self = ProcessIdentity::current();
    QVERIFY(self.isRunning());
#ifdef Q_OS_LINUX
    QVERIFY(self.started > 0);
    // The id belongs to a running process, this one, but the start is off by one. It must count as
    // ended, or a copy would never be offered once its writer's id was in use again.
    const ProcessIdentity sameIdLater{self.pid, self.started + 1};
    QVERIFY2(!sameIdLater.isRunning(), "a later process with the same id");
    QVERIFY(!endedProcess().isRunning());

    // _exit ends the child without running the exit handlers and buffered output it shares with
    // the test, which would otherwise be run or written twice.
    const pid_t zombie = fork();
    if (zombie == 0)
        _exit(0);
    // Not reaped yet: the system still lists it, but it runs no more.
    const ProcessIdentity unreaped{zombie, 0};
    // Tried repeatedly, because the child may not have come to its end yet when fork returns here.
    // It is reaped only afterwards: reaping first would take it off the system's list and leave
    // nothing special to check.
    QTRY_VERIFY(!unreaped.isRunning());
    waitpid(zombie, nullptr, 0);
#endif
}

// Puts three copies side by side: one of this process, one of a process that has ended, and one
// with this process's id but another start. Only the last two may be found.
void TestRecovery::onlyCopiesOfEndedProgramsAreFoundNewestFirst()
{
    const ProcessIdentity self = ProcessIdentity::current();
    const ProcessIdentity ended = endedProcess();
    const ProcessIdentity sameIdLater{self.pid, self.started + 1};
    const QString running = recoveryCopyPath(folder(), self);
    const QString older = recoveryCopyPath(folder(), ended);
    const QString newer = recoveryCopyPath(folder(), sameIdLater);
    QVERIFY(writeRecoveryCopy(running, sampleCopy(u"mine"_s, self)));
    // Kept 5 minutes before the fixed time, the next one 1 minute before it. The order of the
    // result must follow these times, as it cannot be taken from the order of writing, where the
    // older comes first.
    QVERIFY(writeRecoveryCopy(older, sampleCopy(u"older"_s, ended, 5)));
    QVERIFY(writeRecoveryCopy(newer, sampleCopy(u"newer"_s, sameIdLater, 1)));
    // Begins like the name of a copy but is none. It must be passed over and not be reported as
    // damaged.
    QVERIFY(writeBytes(folder() + u"/recovery-notes.txt"_s, "not a copy"));

    const LeftCopies left = findLeftCopies(folder());
    QCOMPARE(left.damaged, QStringList());
    QCOMPARE(left.copies.size(), 2);
    QCOMPARE(left.copies.at(0).path, newer);
    QCOMPARE(left.copies.at(0).copy.text, u"newer"_s);
    QCOMPARE(left.copies.at(1).path, older);
    QCOMPARE(left.copies.at(1).copy, sampleCopy(u"older"_s, ended, 5));

    // Taken by one program, a copy is there for no other.
    const QString taken = folder() + u"/recovery-1-1.copy"_s;
    // Two programs that start together may both have found this copy. The first claim moves it to
    // the new name, so the second finds nothing at the old one and gets Gone, which is an answer
    // of its own and no error. The text is then read from the new place to show that it came along
    // whole.
    QCOMPARE(claimLeftCopy(older, taken), Claim::Claimed);
    QCOMPARE(claimLeftCopy(older, folder() + u"/recovery-2-2.copy"_s), Claim::Gone);
    QCOMPARE(decodeRecoveryCopy(readBytes(taken))->text, u"older"_s);
}

// Searches the same folder four times. The first search names what cannot be read, the second
// keeps quiet about it, and neither changes the damaged file, which the user may still want to
// rescue by hand.
void TestRecovery::damagedCopyIsNamedOnceAndLeftWhereItIs()
{
    const QString damaged = recoveryCopyPath(folder(), endedProcess());
    // One byte short at the end, so the checksum in the first line no longer fits.
    const QByteArray bytes = encodeRecoveryCopy(sampleCopy(u"text"_s, {})).chopped(1);
    QVERIFY(writeBytes(damaged, bytes));
    QStringList expected{damaged};
#ifdef Q_OS_UNIX
    // A named pipe that nothing writes to: reading it would never end.
    const QString unreadable = recoveryCopyPath(folder(), endedProcess());
    // Opening a named pipe for reading waits for a writer by default. A search that opened
    // whatever bears a copy's name would hang here, and with it the start of the program.
    QCOMPARE(mkfifo(QFile::encodeName(unreadable).constData(), 0600), 0);
    expected << unreadable;
#endif

    LeftCopies left = findLeftCopies(folder());
    QCOMPARE(left.copies.size(), 0);
    // Both lists are sorted, as the order in which damaged copies are named is not part of what is
    // checked.
    left.damaged.sort();
    expected.sort();
    QCOMPARE(left.damaged, expected);
    QCOMPARE(readBytes(damaged), bytes);

    left = findLeftCopies(folder());
    QCOMPARE(left.damaged, QStringList());
    QCOMPARE(left.copies.size(), 0);
    QCOMPARE(readBytes(damaged), bytes);

    // Once the user has put a good copy in its place, it is offered.
    QVERIFY(QFile::remove(damaged));
    // This search meets the folder without the damaged file, and its result does not matter. It
    // comes between the removal and the new copy so that the old report no longer holds for that
    // name; the search after it must offer the good copy.
    findLeftCopies(folder());
    QVERIFY(writeRecoveryCopy(damaged, sampleCopy(u"text"_s, {})));
    QCOMPARE(findLeftCopies(folder()).copies.size(), 1);
}

// A temporary file is named like its copy, with a dot and six more characters. The process in the
// name decides: an ended one will never finish its file, while a running one may be about to, so
// its file must stay. The search itself does the removing.
void TestRecovery::temporaryFilesOfEndedProgramsAreRemoved()
{
    const QString ofEnded = recoveryCopyPath(folder(), endedProcess()) + u".Ab12Cd"_s;
    const QString ofRunning = recoveryCopyPath(folder(), ProcessIdentity::current()) + u".Ef34Gh"_s;
    QVERIFY(writeBytes(ofEnded, "half a copy"));
    QVERIFY(writeBytes(ofRunning, "half a copy"));
    QCOMPARE(findLeftCopies(folder()).copies.size(), 0);
    QVERIFY(!QFile::exists(ofEnded));
    QVERIFY(QFile::exists(ofRunning));
}

// Another user left a damaged copy, a link under the name of its marker that leads to a file not
// there yet, and a link under a copy's name: nothing is made through a link, and the link under
// a copy's name is no copy.
void TestRecovery::linksOfAnotherUserAreNeverFollowed()
{
#ifdef Q_OS_UNIX
    // Only root may give a file to another user, so for others the test is skipped and not failed.
    if (::geteuid() != 0)
        QSKIP("needs root to give links to another user");
    QTemporaryDir elsewhere;
    const QString damaged = recoveryCopyPath(folder(), endedProcess());
    QVERIFY(writeBytes(damaged, "not a copy"));
    // Nothing is made at this path by the test. If the search wrote its marker through the link,
    // the file would appear here, which is what the check at the end looks for.
    const QString target = elsewhere.filePath(u"made by root"_s);
    const QString marker = damaged + u".damaged"_s;
    const QString copyLink = recoveryCopyPath(folder(), endedProcess());
    const QString theirCopy = elsewhere.filePath(u"their copy"_s);
    QVERIFY(writeRecoveryCopy(theirCopy, sampleCopy(u"theirs"_s, {})));
    QVERIFY(QFile::link(target, marker));
    QVERIFY(QFile::link(theirCopy, copyLink));
    // lchown changes the owner of the link itself. chown would follow it: for the marker it would
    // fail, as its target does not exist, and for the other it would change the copy instead. The
    // id only has to differ from that of root, who runs the search.
    for (const QString &link : {marker, copyLink})
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), 4711, 4711), 0);

    const LeftCopies left = findLeftCopies(folder());
    QCOMPARE(left.copies.size(), 0);
    QVERIFY(!QFile::exists(target));
    // The marker's name must still be a link, so it was not replaced by a file either.
    QVERIFY(QFileInfo(marker).isSymLink());
#else
    QSKIP("symbolic links of other users are a matter of POSIX systems here");
#endif
}

// The copy of a program whose process this one cannot see, as in another PID namespace: its
// process looks ended, but it holds the lock beside its copy.
void TestRecovery::copyWhoseLockIsHeldIsNotOffered()
{
#ifdef Q_OS_UNIX
    const ProcessIdentity unseen = endedProcess();
    const QString copy = recoveryCopyPath(folder(), unseen);
    QVERIFY(writeRecoveryCopy(copy, sampleCopy(u"still typed into"_s, unseen)));
    {
        // The lock is released when this object goes at the end of the block. The search runs in
        // the same process that holds the lock, so the test passes only if the lock also holds
        // against its own process.
        RecoveryCopyLock held;
        QVERIFY(held.take(copy));
        QCOMPARE(findLeftCopies(folder()).copies.size(), 0);
        QVERIFY(QFile::exists(copy));
    }
    // The same copy is found as soon as nobody holds its lock, which shows that the lock alone had
    // kept it back.
    const LeftCopies left = findLeftCopies(folder());
    QCOMPARE(left.copies.size(), 1);
    QCOMPARE(left.copies.constFirst().path, copy);
#else
    QSKIP("the lock beside a copy is a lock of POSIX systems");
#endif
}

// The keeper has two waits: the pause after the last change, and the longest time without a copy
// while changes go on. With an hour for the second, the copy here can only come from the pause of
// 50 ms.
void TestRecovery::copyFollowsAPauseInTyping()
{
    TypedDocument document{u"typed"_s};
    RecoveryKeeper keeper([&] { return document(); }, state(), {50ms, 1h});
    keeper.documentChanged();
    QVERIFY2(!QFile::exists(keeper.copyPath()), "written on the key");
    QTRY_VERIFY(QFile::exists(keeper.copyPath()));
    // That the file exists does not yet mean that the keeper is done with it, so the test waits
    // before it reads.
    keeper.waitForWriting();
    const std::optional<RecoveryCopy> kept = decodeRecoveryCopy(readBytes(keeper.copyPath()));
    QVERIFY(kept);
    QCOMPARE(kept->text, u"typed"_s);
    QCOMPARE(kept->nowFile, u"a.txt"_s);
    QCOMPARE(kept->writer, ProcessIdentity::current());
    QVERIFY(qAbs(kept->kept.secsTo(QDateTime::currentDateTimeUtc())) < 60);
}

// The reverse of the test before: the pause of an hour is never reached, so the copy must come
// from the limit of 100 ms, though a key arrives about every 10 ms and starts the pause again.
void TestRecovery::copyIsKeptWhileTypingGoesOn()
{
    TypedDocument document;
    RecoveryKeeper keeper([&] { return document(); }, state(), {1h, 100ms});
    QElapsedTimer typing;
    typing.start();
    // Ends at the first copy, or after 10 seconds so that a keeper that writes nothing makes the
    // test fail and not hang. qWait runs the event loop; without it no timer could fire.
    while (!QFile::exists(keeper.copyPath()) && typing.elapsed() < 10000) {
        document.text += u'x';
        keeper.documentChanged();
        QTest::qWait(10);
    }
    keeper.waitForWriting();
    const std::optional<RecoveryCopy> kept = decodeRecoveryCopy(readBytes(keeper.copyPath()));
    QVERIFY2(kept, "no copy while typing went on");
    // Keys typed after the text was taken are not in the copy. It must be a beginning of the
    // document and need not equal it.
    QVERIFY(document.text.startsWith(kept->text));
    QVERIFY(!kept->text.isEmpty());
}

void TestRecovery::unchangedDocumentLeavesNoCopy()
{
    // 4 million characters, 8 MiB in 16-bit units, so that the write takes long enough to be
    // interrupted by the call that follows.
    TypedDocument document{QString(4 << 20, u'x')};
    RecoveryKeeper keeper([&] { return document(); }, state(), {20ms, 40ms});
    keeper.keepNow(); // a large copy, likely still being written
    // The file is looked for right after this call, with no wait, so the call must also deal with
    // a write that has begun: one finishing later would leave a copy of a document that has
    // nothing unsaved.
    keeper.documentUnchanged();
    QVERIFY(!QFile::exists(keeper.copyPath()));

    keeper.documentChanged();
    keeper.documentUnchanged();
    // Longer than both waits of the keeper, 20 and 40 ms, so a timer that was not stopped would
    // have written by now. The listing below also rules out temporary files and locks.
    QTest::qWait(100);
    QVERIFY2(!QFile::exists(keeper.copyPath()), "a copy was still due");
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Follows one text through three starts: typed and kept by the first, restored, saved and then
// dropped by the second, and no longer asked about by the third.
void TestRecovery::typedTextSurvivesTheEndOfItsProgram()
{
    QTemporaryDir programFolder;
    const QString file = programFolder.filePath(u"memo.txt"_s);
    // A UTF-8 file with LF line breaks, which a save writes back as it was.
    QVERIFY(writeBytes(file, u"first 日本\n"_s.toUtf8()));
    {
        AppFixture app(programFolder.path(), kQuickly);
        app.platform.commandLineText = file;
        app.start();
        QTest::keyClick(&app.box(), Qt::Key_End, Qt::ControlModifier);
        // Return is needed because the line break that ends the file is not part of the text in
        // the box. The kept text accordingly has a single break before "typed", and the save
        // further down writes the final one again.
        QTest::keyClick(&app.box(), Qt::Key_Return);
        QTest::keyClicks(&app.box(), u"typed"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ownCopy(app)), 5000);
        // The program dies here: what it kept is left as an ended program's copy.
        const std::optional<RecoveryCopy> kept = decodeRecoveryCopy(readBytes(ownCopy(app)));
        QVERIFY(kept);
        // The text has CR LF although the file has LF: the kind of break is kept apart, in the
        // form checked below, and applied again when saving.
        QCOMPARE(kept->text, u"first 日本\r\ntyped"_s);
        QCOMPARE(kept->nowFile, file);
        QVERIFY(kept->form.form == (FileForm{FileEncoding::Utf8, LineBreaks::Lf}));
        leaveCopy(app, *kept);
    }
    {
        AppFixture app(programFolder.path(), kQuickly);
        // Queued before start, because the question comes during it.
        app.platform.answerMessage(MsgAnswer::Yes);
        app.start();
        QCOMPARE(app.platform.shown.size(), 1);
        const ScriptedPlatform::Shown &asked = app.platform.shown.constFirst();
        // Only the beginning is compared, as the question goes on with the time of the copy, which
        // differs in each run.
        QVERIFY(asked.prompt.startsWith(u"保存されていない文書が残っています（memo.txt、"_s));
        QCOMPARE(asked.title, app.platform.title());
        QCOMPARE(asked.buttons, MsgButtons::YesNo);
        QCOMPARE(app.box().Text(), u"first 日本\r\ntyped"_s);
        QCOMPARE(app.form.NowFile(), file);
        // A restored text is not in its file yet, so the document must count as modified.
        // Otherwise it could be closed without a question and be lost after all.
        QVERIFY(app.form.ChgFlg());
        QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s + file);
        // The copy, with the lock that tells other programs that this one keeps it where the
        // system has such locks.
        const QString copyName = QFileInfo(ownCopy(app)).fileName();
#ifdef Q_OS_UNIX
        // The lock has the copy's name with its last four letters exchanged, so .copy becomes
        // .lock. The list comes sorted by name, hence the copy first.
        const QStringList kept{copyName, copyName.chopped(4) + u"lock"_s};
#else
        const QStringList kept{copyName};
#endif
        QCOMPARE(QDir(app.state().path()).entryList(QDir::Files), kept);

        app.form.menFileUwagaki->trigger(); // unchanged since the ended program read it: no question
        QCOMPARE(readBytes(file), u"first 日本\ntyped\n"_s.toUtf8());
        QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s + file);
        QVERIFY(!QFile::exists(ownCopy(app)));

        // Typed again and dropped at Exit: nothing is left for the next start.
        QTest::keyClicks(&app.box(), u"dropped"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ownCopy(app)), 5000);
        app.platform.answerMessage(MsgAnswer::No);
        app.form.menFileClose->trigger();
        QVERIFY(app.platform.ended);
    }
    // Looked at after the program has gone, so this covers the lock as well as the copy.
    QCOMPARE(QDir(programFolder.filePath(u"state/ktpon5"_s)).entryList(QDir::Files), QStringList());
    AppFixture next(programFolder.path());
    next.start(); // a question would be an unscripted message and fail the test
    QCOMPARE(next.form.windowTitle(), u"ことぽん - "_s);
}

// The second column tells whether the command leaves the document unmodified. In the two cancelled
// rows the text is still unsaved, so its copy has to stay.
void TestRecovery::copyGoesWhenTheDocumentStopsBeingModified_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("copyGoes");
    QTest::newRow("Save") << u"save"_s << true;
    QTest::newRow("Save As") << u"save as"_s << true;
    QTest::newRow("Open, after No to saving") << u"open"_s << true;
    QTest::newRow("New, after Yes to saving") << u"new"_s << true;
    QTest::newRow("Save As cancelled") << u"save as cancelled"_s << false;
    QTest::newRow("Open cancelled") << u"open cancelled"_s << false;
}

// Checks one rule by six ways through the menus: the copy exists exactly as long as the document
// is modified.
void TestRecovery::copyGoesWhenTheDocumentStopsBeingModified()
{
    QFETCH(QString, command);
    QFETCH(bool, copyGoes);
    AppFixture app;
    const QString file = app.path(u"a.txt"_s);
    QVERIFY(writeBytes(file, "a\r\n"));
    app.platform.commandLineText = file;
    app.start();
    QTest::keyClicks(&app.box(), u"typed"_s);
    // As the program keeps it after the pause.
    QVERIFY(writeRecoveryCopy(ownCopy(app), {u"atyped"_s, file, {}, DocumentForm{}, {}, {}}));

    if (command == u"save") {
        app.form.menFileUwagaki->trigger();
    } else if (command == u"save as") {
        app.platform.answerSave(app.path(u"b.txt"_s));
        app.form.menFileSave->trigger();
    } else if (command == u"open") {
        app.platform.answerMessage(MsgAnswer::No);
        app.platform.answerOpen(file);
        app.form.menFileOpen->trigger();
    } else if (command == u"new") {
        app.platform.answerMessage(MsgAnswer::Yes);
        app.form.menFileSinki->trigger();
    } else if (command == u"save as cancelled") {
        app.platform.cancel(Kind::Save);
        app.form.menFileSave->trigger();
    } else if (command == u"open cancelled") {
        // The user has given up the changes but then cancels the choice of a file, so the changed
        // document stays open. A copy removed already at the No would leave it unprotected.
        app.platform.answerMessage(MsgAnswer::No);
        app.platform.cancel(Kind::Open);
        app.form.menFileOpen->trigger();
    }
    QCOMPARE(app.form.ChgFlg(), !copyGoes);
    QCOMPARE(QFile::exists(ownCopy(app)), !copyGoes);
}

// Three copies are left, and the answers are No and then Yes. No removes the first for good, Yes
// restores the second, and the third is neither asked about nor touched.
void TestRecovery::leftCopiesAreOfferedNewestFirstUntilOneIsRestored()
{
    AppFixture app;
    const QDateTime kept(QDate(2026, 12, 20), QTime(18, 5, 9), Qt::UTC);
    const QString newest = leaveCopy(app,
                                     {u"newest"_s, u"/x/new.txt"_s, {}, DocumentForm{}, {}, kept});
    // No file name, so the question calls it 無題. One minute before 18:05:09 gives the 18:04:09
    // expected there.
    leaveCopy(app, {u"middle"_s, QString(), {}, DocumentForm{}, {}, kept.addSecs(-60)});
    const QString oldest
        = leaveCopy(app, {u"oldest"_s, u"/x/old.txt"_s, {}, DocumentForm{}, {}, kept.addDays(-1)});
    app.platform.answerMessage(MsgAnswer::No);
    app.platform.answerMessage(MsgAnswer::Yes);
    app.start();

    QCOMPARE(app.platform.shown.size(), 2);
    QCOMPARE(app.platform.shown.at(0).prompt, question(u"new.txt"_s, u"2026/12/20 18:05:09"_s));
    QCOMPARE(app.platform.shown.at(1).prompt, question(u"無題"_s, u"2026/12/20 18:04:09"_s));
    QCOMPARE(app.box().Text(), u"middle"_s);
    QCOMPARE(app.form.NowFile(), QString());
    QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s);
    QVERIFY(!QFile::exists(newest));
    QVERIFY2(QFile::exists(oldest), "the one not asked about waits for the next start");
    // Present as soon as start returns, so the restored text is covered without a key being typed.
    QVERIFY(QFile::exists(ownCopy(app)));

    // Restored, it is the program's own copy: it follows the document.
    app.platform.answerSave(app.path(u"m.txt"_s));
    // An untitled document has no file to overwrite, so this command asks for a name, which is the
    // answer queued above.
    app.form.menFileUwagaki->trigger();
    QCOMPARE(readBytes(app.path(u"m.txt"_s)), QByteArray("middle\r\n"));
    QVERIFY(!QFile::exists(ownCopy(app)));
}

// Two different byte strings can stand for the same character, and a stray byte for none, so the
// first line cannot be rebuilt from its text. Its bytes have to pass from the file into the copy
// and from there into the second program's save.
void TestRecovery::restoredDocumentKeepsTheBytesOfUntouchedLines()
{
    QTemporaryDir programFolder;
    const QString file = programFolder.filePath(u"old.txt"_s);
    // An IBM extension that CP932 writes with another code, then a byte that is no character.
    const QByteArray untouched = "\xED\x40\x85\x40x";
    QVERIFY(writeBytes(file, untouched + "\r\nabc\r\n"));
    {
        AppFixture app(programFolder.path(), kQuickly);
        app.platform.commandLineText = file;
        app.start();
        QTest::keyClick(&app.box(), Qt::Key_End, Qt::ControlModifier);
        // Typed at the end of the last line, so abc becomes abcd and the line before it stays
        // untouched.
        QTest::keyClicks(&app.box(), u"d"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ownCopy(app)), 5000);
        // The program dies here: what it kept is left as an ended program's copy.
        const std::optional<RecoveryCopy> kept = decodeRecoveryCopy(readBytes(ownCopy(app)));
        QVERIFY(kept);
        leaveCopy(app, *kept);
    }
    {
        AppFixture app(programFolder.path());
        app.platform.answerMessage(MsgAnswer::Yes);
        app.start();
        app.form.menFileUwagaki->trigger();
        // The edited line is written from its text, the other one with its old bytes, and both
        // with CR LF.
        QCOMPARE(readBytes(file), untouched + "\r\nabcd\r\n");
    }
}

// The first program is started in folder work with a relative name, the second in folder other,
// which holds a file of the same name.
void TestRecovery::restoredDocumentBelongsToTheFileItWasReadFrom()
{
    QTemporaryDir programFolder;
    const QDir top(programFolder.path());
    QVERIFY(top.mkdir(u"work"_s) && top.mkdir(u"other"_s));
    const QString file = top.filePath(u"work/notes.txt"_s);
    const QString otherFile = top.filePath(u"other/notes.txt"_s);
    QVERIFY(writeBytes(file, "mine\r\n"));
    QVERIFY(writeBytes(otherFile, "another file\r\n"));
    // The current folder belongs to the whole process, so it is set back for the tests that
    // follow, even when a failed check returns early. Declared after programFolder, the guard runs
    // before that folder is deleted, so the process is no longer inside it by then.
    const auto backToTheStart = qScopeGuard(
        [started = QDir::currentPath()] { QDir::setCurrent(started); });
    {
        QVERIFY(QDir::setCurrent(top.filePath(u"work"_s)));
        AppFixture app(programFolder.path(), kQuickly);
        app.platform.commandLineText = u"notes.txt"_s;
        app.start();
        QTest::keyClick(&app.box(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&app.box(), u" typed"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ownCopy(app)), 5000);
        const std::optional<RecoveryCopy> kept = decodeRecoveryCopy(readBytes(ownCopy(app)));
        QVERIFY(kept);
        // The copy must hold the full path. A bare notes.txt would mean the other file once the
        // second program runs in its own folder, and saving would overwrite that one.
        QCOMPARE(kept->nowFile, file);
        leaveCopy(app, *kept);
    }
    QVERIFY(QDir::setCurrent(top.filePath(u"other"_s)));
    AppFixture app(programFolder.path());
    app.platform.answerMessage(MsgAnswer::Yes);
    app.start();
    app.form.menFileUwagaki->trigger();
    QCOMPARE(readBytes(file), QByteArray("mine typed\r\n"));
    QCOMPARE(readBytes(otherFile), QByteArray("another file\r\n"));
}

// A start with both a copy and a file to open has room for one document. The restored one wins,
// because opening the file would replace text that exists nowhere else, and a message tells which
// file was not opened.
void TestRecovery::commandLineFileWaitsWhenACopyIsRestored()
{
    AppFixture app;
    const QString file = app.path(u"given.txt"_s);
    QVERIFY(writeBytes(file, "given\r\n"));
    leaveCopy(app,
              {u"kept"_s, u"/x/kept.txt"_s, {}, DocumentForm{}, {}, QDateTime::currentDateTimeUtc()});
    app.platform.commandLineText = u"\""_s + file + u"\""_s;
    // Two messages come during start, so two answers are queued in their order: Yes to the
    // restoring and Ok to the notice.
    app.platform.answerMessage(MsgAnswer::Yes);
    app.platform.answerMessage(MsgAnswer::Ok);
    app.start();
    QCOMPARE(app.platform.shown.size(), 2);
    QCOMPARE(app.platform.shown.at(1).prompt,
             u"保存されていない文書を復元したため、%1 は開きませんでした。"_s.arg(file));
    QCOMPARE(app.platform.shown.at(1).buttons, MsgButtons::Ok);
    QCOMPARE(app.box().Text(), u"kept"_s);
    QCOMPARE(app.form.NowFile(), u"/x/kept.txt"_s);
    QCOMPARE(app.form.windowTitle(), u"* ことぽん - /x/kept.txt"_s);
}

void TestRecovery::restoredDocumentAsksBeforeOverwritingAFileChangedMeanwhile()
{
    AppFixture app;
    const QString file = app.path(u"a.txt"_s);
    QVERIFY(writeBytes(file, "read\r\n"));
    // The identity is taken while the file still has the contents that were read. It has to come
    // before the next write, or the copy would describe the changed file and no change could be
    // noticed.
    leaveCopy(app,
              {u"read, then typed"_s,
               file,
               fileIdentity(file),
               DocumentForm{},
               {},
               QDateTime::currentDateTimeUtc()});
    QVERIFY(writeBytes(file, "written by another program\r\n"));
    app.platform.answerMessage(MsgAnswer::Yes);
    app.start();
    // Queued only now, as this question belongs to the save and not to the start.
    app.platform.answerMessage(MsgAnswer::No);
    app.form.menFileUwagaki->trigger();
    QCOMPARE(app.platform.shown.constLast().prompt,
             u"ファイル %1 は、開いた後でほかのプログラムによって変更されています。上書きしますか?"_s
                 .arg(file));
    // After No the other program's contents stand, and the restored text is still modified and
    // still has its copy, so neither side is lost.
    QCOMPARE(readBytes(file), QByteArray("written by another program\r\n"));
    QCOMPARE(app.form.windowTitle(), u"* ことぽん - "_s + file);
    QVERIFY(QFile::exists(ownCopy(app)));
}

void TestRecovery::damagedCopyIsReportedAtStartOnce()
{
    QTemporaryDir programFolder;
    // Declared outside the block, as the path is needed again after the first program has gone.
    QString damaged;
    {
        AppFixture app(programFolder.path());
        damaged = recoveryCopyPath(app.state().ensure(), endedProcess());
        QVERIFY(writeBytes(damaged, "ktpon5-recovery 1 0000\n"));
        app.platform.answerMessage(MsgAnswer::Ok);
        app.start();
        QCOMPARE(app.platform.shown.size(), 1);
        QCOMPARE(app.platform.shown.at(0).prompt,
                 u"保存されていない文書の控え %1 は壊れているか読めないため、復元できません。"
                 u"ファイルはそのまま残してあります。"_s.arg(QDir::toNativeSeparators(damaged)));
        QCOMPARE(app.platform.shown.at(0).buttons, MsgButtons::Ok);
        QCOMPARE(app.form.windowTitle(), u"ことぽん - "_s);
    }
    // A second start in the same program folder. No answer is queued, so the message must not come
    // again, though the damaged file is still there byte for byte.
    AppFixture next(programFolder.path());
    next.start();
    QCOMPARE(next.platform.shown.size(), 0);
    QCOMPARE(readBytes(damaged), QByteArray("ktpon5-recovery 1 0000\n"));
}

// Three damaged copies must give a single message that names each path; one message for each would
// have to be clicked away in turn.
void TestRecovery::damagedCopiesAreNamedInOneMessage()
{
    AppFixture app;
    QStringList damaged;
    for (int i = 0; i < 3; ++i) {
        damaged << recoveryCopyPath(app.state().ensure(), endedProcess());
        QVERIFY(writeBytes(damaged.constLast(), "not a copy"));
    }
    app.platform.answerMessage(MsgAnswer::Ok);
    app.start();
    QCOMPARE(app.platform.shown.size(), 1);
    const QString message = app.platform.shown.constFirst().prompt;
    for (const QString &path : damaged)
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
}

void TestRecovery::copyIsOfferedWhereItsFolderTakesNoChanges_data()
{
    QTest::addColumn<bool>("restored");
    QTest::newRow("restored, then saved") << true;
    QTest::newRow("not restored") << false;
}

// The program runs as an ordinary user, whose state folder has mode 500.
void TestRecovery::copyIsOfferedWhereItsFolderTakesNoChanges()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, restored);
    // This function runs in two processes. The one started as root skips this branch, prepares the
    // folders below and starts the test again as an ordinary user; that second run gets the
    // program folder here, plays the user's part and returns before the preparations.
    if (const std::optional<QString> programFolder = ordinaryUserTask()) {
        AppFixture app(*programFolder);
        const QString copy = app.state().path() + u'/' + qEnvironmentVariable("KTPON_TEST_COPY");
        // The answers follow the order of the dialogs: the question, the file name if the text is
        // restored and saved, and last the message that the copy could not be removed.
        app.platform.answerMessage(restored ? MsgAnswer::Yes : MsgAnswer::No);
        if (restored)
            app.platform.answerSave(app.path(u"saved.txt"_s));
        app.platform.answerMessage(MsgAnswer::Ok);
        app.start();
        QVERIFY(app.platform.shown.constFirst().prompt.startsWith(
            u"保存されていない文書が残っています"_s));
        if (restored) {
            QCOMPARE(app.box().Text(), u"kept aside"_s);
            app.form.menFileUwagaki->trigger();
            QCOMPARE(readBytes(app.path(u"saved.txt"_s)), QByteArray("kept aside\r\n"));
        }
        // Three dialogs with a save, two without. The message about the copy is the last in both
        // cases: after the save in the one, after No in the other, since each of them should make
        // the copy go.
        QCOMPARE(app.platform.shown.size(), restored ? 3 : 2); // the save dialog between
        QCOMPARE(app.platform.shown.constLast().prompt,
                 describe(Failure::RecoveryCopyNotRemoved, copy));
        return;
    }
    if (::geteuid() != 0)
        QSKIP("needs root to give the folders to an ordinary user");
    QTemporaryDir programFolder;
    const OrdinaryUser user;
    const StateFolder state(programFolder.filePath(u"state/ktpon5"_s));
    QVERIFY(!state.ensure().isEmpty());
    RecoveryCopy left = sampleCopy(u"kept aside"_s, endedProcess());
    // Without a file name the restored document is untitled, so saving asks for a name and does
    // not aim at the sample's path.
    left.nowFile.clear();
    const QString copy = recoveryCopyPath(state.path(), left.writer);
    QVERIFY(writeRecoveryCopy(copy, left));
    // The folders above the copy are handed over too, since a temporary folder is open to its
    // owner only and the user could not reach the copy through it.
    for (const QString &path :
         {programFolder.path(), programFolder.filePath(u"state"_s), state.path(), copy})
        QCOMPARE(::chown(QFile::encodeName(path).constData(), user.uid, user.gid), 0);
    // Mode 0500 lets the owner list the folder and read what is in it, but not add, rename or
    // remove entries. It is set last because the copy had to be written first, and it needs an
    // ordinary user because root is not bound by it.
    QCOMPARE(::chmod(QFile::encodeName(state.path()).constData(), 0500), 0);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The second process cannot work out the name itself, as it comes from the ended process
    // chosen here.
    environment.insert(u"KTPON_TEST_COPY"_s, QFileInfo(copy).fileName());
    const QString failure = runAsOrdinaryUser(user, programFolder.path(), environment);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(QFile::exists(copy), "the folder took no changes");
#else
    QSKIP("folder modes are a matter of POSIX systems");
#endif
}

void TestRecovery::copyOfARunningProgramIsNeverOffered()
{
#ifdef Q_OS_UNIX
    AppFixture app;
    // The program that started this test runs on while it does.
    const ProcessIdentity parent{getppid(), 0};
    const QString running = recoveryCopyPath(app.state().ensure(), parent);
    QVERIFY(writeRecoveryCopy(running, sampleCopy(u"another's"_s, parent)));
    // No answer is queued, so an offer of the copy would fail the test at this point.
    app.start();
    QCOMPARE(app.platform.shown.size(), 0);
    QVERIFY(QFile::exists(running));
#else
    QSKIP("the parent process is asked with getppid");
#endif
}

// Makes the main function, with the application object that the windows and key presses need. The
// include after it brings in the code that moc generates for the class, which is needed because a
// class with Q_OBJECT is defined here and not in a header.
QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
