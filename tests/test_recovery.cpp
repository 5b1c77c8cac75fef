#include "core/processidentity.h"
#include "core/recoverycopy.h"
#include "core/recoverykeeper.h"
#include "core/statefolder.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#    include <csignal>
#    include <sys/stat.h>
#    include <sys/wait.h>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The permissions of a file for its owner, its group and others (Qt adds those of the user who
// asks, who is the owner here).
QFileDevice::Permissions ownerGroupOther(const QString &path)
{
    const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser
                                          | QFileDevice::ExeUser;
    return QFileInfo(path).permissions() & ~user;
}

RecoveryCopy sampleCopy(const QString &text, const ProcessIdentity &writer, int minutesAgo = 0)
{
    const QDateTime kept = QDateTime(QDate(2026, 12, 20), QTime(9, 30, 15, 250), Qt::UTC);
    return {text, u"/home/u/メモ.txt"_s, u"CP932 CRLF"_s, writer, kept.addSecs(-60 * minutesAgo)};
}

#ifdef Q_OS_UNIX
// The identity of a process that has ended and been reaped.
ProcessIdentity endedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return {child, 1};
}
#endif

// A copy's bytes with their checksum made right again after a change, so that only the change
// itself can make them be refused.
QByteArray resigned(const QByteArray &bytes)
{
    const qsizetype firstEnd = bytes.indexOf('\n');
    const QByteArray body = bytes.mid(firstEnd + 1);
    return "ktpon5-recovery 1 " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()
           + '\n' + body;
}

// The text typed into a document, a key at a time.
struct TypedDocument
{
    QString text;
    RecoveryKeeper::Document operator()() const
    {
        return {[text = text] { return text; }, u"a.txt"_s, u"CP932 CRLF"_s};
    }
};

} // namespace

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

    // Writing
    void copyIsReadableByItsOwnerOnlyAndReplacedWhole();
    void copyCutShortByAKillLeavesThePreviousOneWhole();

    // Processes
    void runningAndEndedProcessesAreToldApart();

    // The copies left behind
    void onlyCopiesOfEndedProgramsAreFoundNewestFirst();
    void damagedCopyIsNamedOnceAndLeftWhereItIs();
    void temporaryFilesOfEndedProgramsAreRemoved();

    // Keeping the copy
    void copyFollowsAPauseInTyping();
    void copyIsKeptWhileTypingGoesOn();
    void unchangedDocumentLeavesNoCopy();

private:
    QString folder() const { return stateFolder(); }

    QTemporaryDir m_state;
};

void TestRecovery::initTestCase()
{
    QVERIFY(m_state.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
}

void TestRecovery::init()
{
    QDir(folder()).removeRecursively();
    QVERIFY(!ensureStateFolder().isEmpty());
}

void TestRecovery::copyRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("nowFile");
    QTest::addColumn<QString>("form");
    const QString loneHigh(QChar(0xD83D));
    // clang-format off
    QTest::newRow("untitled, empty")                  << QString()                          << QString()                  << u"CP932 CRLF"_s;
    QTest::newRow("breaks and lone CR and LF")        << u"a\r\nb\rc\nd\r\n\r\n"_s          << u"/tmp/a b.txt"_s          << u"CP932 CRLF"_s;
    QTest::newRow("outside 16 bits and a lone half")  << u"😀x"_s + loneHigh + u"y\uFFFC"_s << u"/tmp/絵文字.txt"_s        << u"UTF-8 LF"_s;
    QTest::newRow("file name with a break and a %")   << u"あいう"_s                         << u"/tmp/a\n100%.txt"_s      << u"UTF-16 %"_s;
    QTest::newRow("Japanese text, stand-in bytes")    << u"漢字\uF8F0ｱ"_s                    << u"C:\\メモ\\x.txt"_s       << QString();
    // clang-format on
}

void TestRecovery::copyRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, nowFile);
    QFETCH(QString, form);
    const RecoveryCopy copy{text, nowFile, form, {1234, 987654321}, QDateTime::currentDateTimeUtc()};
    const std::optional<RecoveryCopy> back = decodeRecoveryCopy(encodeRecoveryCopy(copy));
    QVERIFY(back);
    QCOMPARE(back->text, text);
    QCOMPARE(back->nowFile, nowFile);
    QCOMPARE(back->form, form);
    QCOMPARE(back->writer, copy.writer);
    QCOMPARE(back->kept, copy.kept);
}

void TestRecovery::damagedCopyIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = encodeRecoveryCopy(sampleCopy(u"abcdef"_s, {42, 7}));
    const qsizetype textAt = good.indexOf("\n\n") + 2;
    QByteArray flippedText = good;
    flippedText[textAt + 2] = 'X';
    QByteArray flippedHead = good;
    flippedHead[good.indexOf("pid 42") + 4] = '3';
    QByteArray laterVersion = good;
    laterVersion.replace("ktpon5-recovery 1 ", "ktpon5-recovery 2 ");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a copy") << QByteArray("hello\n");
    QTest::newRow("cut in the head") << good.left(textAt - 5);
    QTest::newRow("cut in the text") << good.left(good.size() - 3);
    QTest::newRow("a byte of the text changed") << flippedText;
    QTest::newRow("a byte of the head changed") << flippedHead;
    QTest::newRow("a later version") << laterVersion;
    QTest::newRow("text of an odd length") << resigned(good.left(good.size() - 1));
    QTest::newRow("a line missing")
        << resigned(QByteArray(good).replace("form CP932%20CRLF\n", ""));
    QTest::newRow("no empty line before the text")
        << resigned(good.left(textAt - 1) + good.mid(textAt));
    QTest::newRow("a time that is none")
        << resigned(QByteArray(good).replace("kept 2026", "kept x026"));
}

void TestRecovery::damagedCopyIsRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeRecoveryCopy(bytes));
}

void TestRecovery::copyIsReadableByItsOwnerOnlyAndReplacedWhole()
{
    const QString path = recoveryCopyPath(folder(), ProcessIdentity::current());
    QVERIFY(writeRecoveryCopy(path, sampleCopy(u"first"_s, ProcessIdentity::current())));
    QCOMPARE(ownerGroupOther(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(writeRecoveryCopy(path, sampleCopy(u"second"_s, ProcessIdentity::current())));
    QCOMPARE(ownerGroupOther(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(decodeRecoveryCopy(readFile(path))->text, u"second"_s);
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), {QFileInfo(path).fileName()});

    const QString notAFolder = folder() + u"/file"_s;
    writeFile(notAFolder, "x");
    QString failure;
    QVERIFY(!writeRecoveryCopy(notAFolder + u"/copy"_s, sampleCopy(u"x"_s, {}), &failure));
    QVERIFY2(failure.contains(notAFolder), qPrintable(failure));
}

void TestRecovery::copyCutShortByAKillLeavesThePreviousOneWhole()
{
#ifdef Q_OS_UNIX
    const QString path = recoveryCopyPath(folder(), ProcessIdentity::current());
    const QString first(1 << 20, u'a');
    const QString second(2 << 20, u'b');
    QVERIFY(writeRecoveryCopy(path, sampleCopy(first, {})));
    for (int trial = 0; trial < 10; ++trial) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;)
                writeRecoveryCopy(path, sampleCopy(trial % 2 ? first : second, {}));
        }
        QTest::qSleep(5 + QRandomGenerator::global()->bounded(40));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::optional<RecoveryCopy> left = decodeRecoveryCopy(readFile(path));
        QVERIFY2(left, qPrintable(u"trial %1"_s.arg(trial)));
        QVERIFY(left->text == first || left->text == second);
    }
#else
    QSKIP("the copy is killed in the middle of a write with fork and SIGKILL");
#endif
}

void TestRecovery::runningAndEndedProcessesAreToldApart()
{
    const ProcessIdentity self = ProcessIdentity::current();
    QVERIFY(self.isRunning());
#ifdef Q_OS_LINUX
    QVERIFY(self.started > 0);
    const ProcessIdentity sameIdLater{self.pid, self.started + 1};
    QVERIFY2(!sameIdLater.isRunning(), "a later process with the same id");
    QVERIFY(!endedProcess().isRunning());

    const pid_t zombie = fork();
    if (zombie == 0)
        _exit(0);
    // Not reaped yet: the system still lists it, but it runs no more.
    const ProcessIdentity unreaped{zombie, 0};
    QTRY_VERIFY(!unreaped.isRunning());
    waitpid(zombie, nullptr, 0);
#endif
}

void TestRecovery::onlyCopiesOfEndedProgramsAreFoundNewestFirst()
{
#ifdef Q_OS_UNIX
    const ProcessIdentity self = ProcessIdentity::current();
    const ProcessIdentity ended = endedProcess();
    const ProcessIdentity sameIdLater{self.pid, self.started + 1};
    const QString running = recoveryCopyPath(folder(), self);
    const QString older = recoveryCopyPath(folder(), ended);
    const QString newer = recoveryCopyPath(folder(), sameIdLater);
    QVERIFY(writeRecoveryCopy(running, sampleCopy(u"mine"_s, self)));
    QVERIFY(writeRecoveryCopy(older, sampleCopy(u"older"_s, ended, 5)));
    QVERIFY(writeRecoveryCopy(newer, sampleCopy(u"newer"_s, sameIdLater, 1)));
    writeFile(folder() + u"/recovery-notes.txt"_s, "not a copy");

    const LeftCopies left = findLeftCopies(folder());
    QCOMPARE(left.damaged, QStringList());
    QCOMPARE(left.copies.size(), 2);
    QCOMPARE(left.copies.at(0).path, newer);
    QCOMPARE(left.copies.at(0).copy.text, u"newer"_s);
    QCOMPARE(left.copies.at(1).path, older);
    QCOMPARE(left.copies.at(1).copy, sampleCopy(u"older"_s, ended, 5));

    // Taken by one program, a copy is there for no other.
    const QString taken = folder() + u"/recovery-1-1.copy"_s;
    QVERIFY(claimLeftCopy(older, taken));
    QVERIFY(!claimLeftCopy(older, folder() + u"/recovery-2-2.copy"_s));
    QCOMPARE(decodeRecoveryCopy(readFile(taken))->text, u"older"_s);
#else
    QSKIP("an ended process is made with fork");
#endif
}

void TestRecovery::damagedCopyIsNamedOnceAndLeftWhereItIs()
{
#ifdef Q_OS_UNIX
    const QString damaged = recoveryCopyPath(folder(), endedProcess());
    const QByteArray bytes = encodeRecoveryCopy(sampleCopy(u"text"_s, {})).chopped(1);
    writeFile(damaged, bytes);
    // A named pipe that nothing writes to: reading it would never end.
    const QString unreadable = recoveryCopyPath(folder(), endedProcess());
    QCOMPARE(mkfifo(QFile::encodeName(unreadable).constData(), 0600), 0);

    LeftCopies left = findLeftCopies(folder());
    QCOMPARE(left.copies.size(), 0);
    left.damaged.sort();
    QStringList expected{damaged, unreadable};
    expected.sort();
    QCOMPARE(left.damaged, expected);
    QCOMPARE(readFile(damaged), bytes);

    left = findLeftCopies(folder());
    QCOMPARE(left.damaged, QStringList());
    QCOMPARE(left.copies.size(), 0);
    QCOMPARE(readFile(damaged), bytes);

    // Once the user has put a good copy in its place, it is offered.
    QVERIFY(QFile::remove(damaged));
    findLeftCopies(folder());
    QVERIFY(writeRecoveryCopy(damaged, sampleCopy(u"text"_s, {})));
    QCOMPARE(findLeftCopies(folder()).copies.size(), 1);
#else
    QSKIP("an ended process is made with fork");
#endif
}

void TestRecovery::temporaryFilesOfEndedProgramsAreRemoved()
{
#ifdef Q_OS_UNIX
    const QString ofEnded = recoveryCopyPath(folder(), endedProcess()) + u".Ab12Cd"_s;
    const QString ofRunning = recoveryCopyPath(folder(), ProcessIdentity::current()) + u".Ef34Gh"_s;
    writeFile(ofEnded, "half a copy");
    writeFile(ofRunning, "half a copy");
    QCOMPARE(findLeftCopies(folder()).copies.size(), 0);
    QVERIFY(!QFile::exists(ofEnded));
    QVERIFY(QFile::exists(ofRunning));
#else
    QSKIP("an ended process is made with fork");
#endif
}

void TestRecovery::copyFollowsAPauseInTyping()
{
    TypedDocument document{u"typed"_s};
    RecoveryKeeper keeper([&] { return document(); }, {50ms, 1h});
    keeper.documentChanged();
    QVERIFY2(!QFile::exists(keeper.copyPath()), "written on the key");
    QTRY_VERIFY(QFile::exists(keeper.copyPath()));
    keeper.waitForWriting();
    const std::optional<RecoveryCopy> kept = decodeRecoveryCopy(readFile(keeper.copyPath()));
    QVERIFY(kept);
    QCOMPARE(kept->text, u"typed"_s);
    QCOMPARE(kept->nowFile, u"a.txt"_s);
    QCOMPARE(kept->writer, ProcessIdentity::current());
    QVERIFY(qAbs(kept->kept.secsTo(QDateTime::currentDateTimeUtc())) < 60);
}

void TestRecovery::copyIsKeptWhileTypingGoesOn()
{
    TypedDocument document;
    RecoveryKeeper keeper([&] { return document(); }, {1h, 100ms});
    QElapsedTimer typing;
    typing.start();
    while (!QFile::exists(keeper.copyPath()) && typing.elapsed() < 10000) {
        document.text += u'x';
        keeper.documentChanged();
        QTest::qWait(10);
    }
    keeper.waitForWriting();
    const std::optional<RecoveryCopy> kept = decodeRecoveryCopy(readFile(keeper.copyPath()));
    QVERIFY2(kept, "no copy while typing went on");
    QVERIFY(document.text.startsWith(kept->text));
    QVERIFY(!kept->text.isEmpty());
}

void TestRecovery::unchangedDocumentLeavesNoCopy()
{
    TypedDocument document{QString(4 << 20, u'x')};
    RecoveryKeeper keeper([&] { return document(); }, {20ms, 40ms});
    keeper.keepNow(); // a large copy, likely still being written
    keeper.documentUnchanged();
    QVERIFY(!QFile::exists(keeper.copyPath()));

    keeper.documentChanged();
    keeper.documentUnchanged();
    QTest::qWait(100);
    QVERIFY2(!QFile::exists(keeper.copyPath()), "a copy was still due");
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
