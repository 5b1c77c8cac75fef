// Installs this build into a temporary prefix, as `cmake --install` does for a user, and checks
// the installed copy from outside: its layout, its desktop entry, and the program itself, started
// through its link in <prefix>/bin like any program on the PATH.

#include "support/filebytes.h"
#include "ui/programinfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <filesystem>
#include <optional>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a tool to its end; its standard output, or nullopt when it failed or took too long.
std::optional<QString> runTool(const QString &program,
                               const QStringList &arguments,
                               const QProcessEnvironment &environment = {})
{
    QProcess tool;
    if (!environment.isEmpty())
        tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ')
                             << "failed:" << tool.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The processes whose argument lists are exactly these.
QList<qint64> processesRunning(const QStringList &arguments)
{
    QByteArray wanted;
    for (const QString &argument : arguments)
        wanted += QFile::encodeName(argument) + '\0';
    QList<qint64> found;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && readBytes(u"/proc/%1/cmdline"_s.arg(entry)) == wanted)
            found << pid;
    }
    return found;
}

// A display of our own on a virtual X server, and the keyboard of a user in front of it.
class VirtualDisplay
{
public:
    // False, with the reason, when this system lacks what it takes.
    bool start(QString *reason)
    {
        const QString server = QStandardPaths::findExecutable(u"Xvfb"_s);
        m_xdotool = QStandardPaths::findExecutable(u"xdotool"_s);
        if (server.isEmpty() || m_xdotool.isEmpty()) {
            *reason = u"needs Xvfb and xdotool"_s;
            return false;
        }
        // The server picks a free display number and writes it to the descriptor given.
        m_server.start(server,
                       {u"-displayfd"_s,
                        u"1"_s,
                        u"-nolisten"_s,
                        u"tcp"_s,
                        u"-screen"_s,
                        u"0"_s,
                        u"1024x768x24"_s});
        if (!m_server.waitForStarted(10000)) {
            *reason = u"Xvfb does not start"_s;
            return false;
        }
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (!number.contains('\n')) {
            *reason = u"Xvfb names no display"_s;
            return false;
        }
        m_display = u':' + QString::fromLatin1(number.trimmed());
        return true;
    }

    // The environment of a program that shows its windows on this display.
    QProcessEnvironment environment(
        QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const
    {
        base.insert(u"DISPLAY"_s, m_display);
        base.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        return base;
    }

    // Waits up to ten seconds for a window of the process whose name matches, and gives its id.
    // Only a mapped window counts: one that is named but not yet shown cannot take the focus.
    bool waitForWindow(qint64 pid,
                       const std::function<bool(const QString &)> &matches,
                       QString *id = nullptr)
    {
        QDeadlineTimer deadline(10000);
        do {
            // xdotool search exits with 1 while it finds nothing: not a failure here.
            QProcess search;
            search.setProcessEnvironment(environment());
            search.start(m_xdotool,
                         {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid)});
            search.waitForFinished(5000);
            const QStringList ids = QString::fromUtf8(search.readAllStandardOutput())
                                        .split(u'\n', Qt::SkipEmptyParts);
            for (const QString &window : ids) {
                const std::optional<QString> name = xdotool({u"getwindowname"_s, window});
                if (name && matches(name->chopped(name->endsWith(u'\n') ? 1 : 0))) {
                    if (id)
                        *id = window;
                    return true;
                }
            }
            QTest::qWait(100);
        } while (!deadline.hasExpired());
        return false;
    }

    // Gives the window the keyboard focus and types the keys into it, one after the other.
    bool type(const QString &window, const QStringList &keys)
    {
        if (!xdotool({u"windowfocus"_s, u"--sync"_s, window}))
            return false;
        for (const QString &key : keys) {
            if (!xdotool({u"key"_s, key}))
                return false;
            QTest::qWait(300); // a menu opens between two keys
        }
        return true;
    }

    ~VirtualDisplay()
    {
        m_server.kill();
        m_server.waitForFinished(10000);
    }

private:
    std::optional<QString> xdotool(const QStringList &arguments)
    {
        return runTool(m_xdotool, arguments, environment());
    }

    QProcess m_server; // ended with the display
    QString m_xdotool;
    QString m_display;
};

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void installPutsTheProgramAndItsDataInOneFolder();
    void binHoldsARelativeLinkToTheProgram();
    void desktopEntryOffersTheEditorForTextAndHtml();
    void desktopEntryPassesTheValidator();
    void iconIsAScalableImage();
    void programStartedThroughItsLinkFindsItsOwnFolder();
    void helpMenuOfTheInstalledProgramOpensTheManualInASecondCopy();
    void colourCodeFromTheRealColourDialogLandsInTheDocument();
    void argumentThatQtWouldTakeForAnOptionOpensAsAFile_data();
    void argumentThatQtWouldTakeForAnOptionOpensAsAFile();
    void namedPipeInPlaceOfTheSettingsDoesNotHangTheStartUp();
    void saveBeyondTheFileSizeLimitIsReportedAndTheProgramGoesOn();

private:
    QString installed(const QString &path) const { return m_prefix + u'/' + path; }
    QString programFolder() const { return installed(u"lib/ktpon5"_s); }
    QProcessEnvironment environmentOfAUser() const;

    QTemporaryDir m_top;
    QString m_prefix;             // holds a blank, as many a user's folder does
    QList<qint64> m_secondCopies; // started by the program under test, ended after each test
};

void TestInstall::initTestCase()
{
    QVERIFY(m_top.isValid());
    m_prefix = m_top.filePath(u"install root"_s);
    const std::optional<QString> log
        = runTool(QStringLiteral(KTPON_CMAKE),
                  {u"--install"_s, QStringLiteral(KTPON_BUILD_DIR), u"--prefix"_s, m_prefix});
    QVERIFY2(log, "cmake --install failed");
}

void TestInstall::cleanup()
{
    for (qint64 pid : std::as_const(m_secondCopies))
        ::kill(pid_t(pid), SIGKILL);
    m_secondCopies.clear();
}

QProcessEnvironment TestInstall::environmentOfAUser() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, m_top.filePath(u"config"_s));
    // The desktop's list of recently used files, which the program adds every file it opens to.
    environment.insert(u"XDG_DATA_HOME"_s, m_top.filePath(u"data"_s));
    // A state folder of each test's own: a program that a test ends may leave a recovery copy,
    // which the next test's program would offer back before it shows its window.
    environment.insert(u"XDG_STATE_HOME"_s,
                       m_top.filePath(u"state/"_s
                                      + QLatin1StringView(QTest::currentTestFunction())));
    return environment;
}

void TestInstall::installPutsTheProgramAndItsDataInOneFolder()
{
    const QFileInfo program(programFolder() + u"/ktpon5"_s);
    QVERIFY(program.isFile());
    QVERIFY(program.isExecutable());
    for (const QString &name : {u"InstDat.txt"_s, u"readme.txt"_s}) {
        const QByteArray shipped = readBytes(QStringLiteral(KTPON_DATA) + u'/' + name);
        QCOMPARE(readBytes(programFolder() + u'/' + name), shipped);
    }
}

void TestInstall::binHoldsARelativeLinkToTheProgram()
{
    const QString link = installed(u"bin/ktpon5"_s);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QString::fromStdString(std::filesystem::read_symlink(link.toStdString()).string()),
             u"../lib/ktpon5/ktpon5"_s);
    QCOMPARE(QFileInfo(link).canonicalFilePath(),
             QFileInfo(programFolder() + u"/ktpon5"_s).canonicalFilePath());
}

void TestInstall::desktopEntryOffersTheEditorForTextAndHtml()
{
    const QString entry = QString::fromUtf8(
        readBytes(installed(u"share/applications/ktpon5.desktop"_s)));
    const QStringList lines = entry.split(u'\n');
    QCOMPARE(lines.constFirst(), u"[Desktop Entry]"_s);
    for (const QString &line :
         {u"Type=Application"_s, u"Name=ことぽん"_s, u"Exec=ktpon5 %f"_s, u"Icon=ktpon5"_s}) {
        QVERIFY2(lines.contains(line), qPrintable(line));
    }
    const auto value = [&](const QString &key) {
        for (const QString &line : lines) {
            if (line.startsWith(key + u'='))
                return line.mid(key.size() + 1).split(u';', Qt::SkipEmptyParts);
        }
        return QStringList();
    };
    QCOMPARE(value(u"MimeType"_s), (QStringList{u"text/plain"_s, u"text/html"_s}));
    QVERIFY(value(u"Categories"_s).contains(u"TextEditor"_s));
    QVERIFY(!value(u"Comment"_s).isEmpty());
}

void TestInstall::desktopEntryPassesTheValidator()
{
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validator.isEmpty())
        QSKIP("needs desktop-file-validate (desktop-file-utils)");
    const std::optional<QString> report = runTool(validator,
                                                  {installed(
                                                      u"share/applications/ktpon5.desktop"_s)});
    QVERIFY(report);
    QCOMPARE(*report, QString());
}

void TestInstall::iconIsAScalableImage()
{
    QXmlStreamReader svg(readBytes(installed(u"share/icons/hicolor/scalable/apps/ktpon5.svg"_s)));
    QVERIFY(svg.readNextStartElement());
    QCOMPARE(svg.name(), u"svg");
    QCOMPARE(svg.namespaceUri(), u"http://www.w3.org/2000/svg");
    while (!svg.atEnd())
        svg.readNext();
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
}

void TestInstall::programStartedThroughItsLinkFindsItsOwnFolder()
{
    // Start-up creates the settings file in the program's folder when that folder takes files, as
    // this prefix does: where it appears shows which folder the program took for its own.
    QProcessEnvironment environment = environmentOfAUser();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(installed(u"bin/ktpon5"_s), {});
    QVERIFY(program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(programFolder() + u"/ktpon.ini"_s), 10000);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(!QFile::exists(installed(u"bin/ktpon.ini"_s)));
    QVERIFY(!QFile::exists(m_top.filePath(u"config/ktpon5/ktpon.ini"_s)));
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

void TestInstall::helpMenuOfTheInstalledProgramOpensTheManualInASecondCopy()
{
    // The help command and the snippet dialog are driven as a user does, with the keyboard, on a
    // display of our own: the offscreen platform takes no input from outside the program.
    VirtualDisplay display;
    QString reason;
    if (!display.start(&reason))
        QSKIP(qPrintable(reason));
    QProcess first;
    first.setProcessEnvironment(display.environment(environmentOfAUser()));
    first.start(installed(u"bin/ktpon5"_s), {});
    QVERIFY(first.waitForStarted(10000));
    QString window;
    QVERIFY(display.waitForWindow(
        first.processId(), [](const QString &name) { return name == u"ことぽん - "; }, &window));

    QVERIFY(display.type(window, {u"alt+h"_s, u"c"_s})); // ヘルプ(&H), 目次(&C)
    const QString manual = programFolder() + u"/readme.txt"_s;
    const QStringList secondCopy{programFolder() + u"/ktpon5"_s, manual};
    QDeadlineTimer deadline(10000);
    while (m_secondCopies.isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(100);
        m_secondCopies = processesRunning(secondCopy);
    }
    QCOMPARE(m_secondCopies.size(), 1);
    QVERIFY2(display.waitForWindow(m_secondCopies.constFirst(),
                                   [&](const QString &name) {
                                       return name == u"ことぽん - "_s + manual;
                                   }),
             "the second copy does not show the manual");

    // The first copy finds its snippet file too: the dialog opens without "InstDat.txt が開けません".
    QVERIFY(display.type(window, {u"alt+t"_s, u"i"_s})); // ツール(&T), 挿入(&I)
    const QString messageTitle = programTitle();
    bool sawMessage = false;
    QVERIFY(display.waitForWindow(first.processId(), [&](const QString &name) {
        sawMessage = sawMessage || name == messageTitle;
        return name == u"挿入" || sawMessage;
    }));
    QVERIFY2(!sawMessage, "the snippet dialog could not open InstDat.txt");
    first.kill();
    QVERIFY(first.waitForFinished(10000));
}

void TestInstall::colourCodeFromTheRealColourDialogLandsInTheDocument()
{
    // After a modal dialog the window system gives the activation back in its own time; the
    // command goes on at once and must still find the document's box as the focused control.
    VirtualDisplay display;
    QString reason;
    if (!display.start(&reason))
        QSKIP(qPrintable(reason));
    const QString document = m_top.filePath(u"colour.txt"_s);
    QVERIFY(writeBytes(document, "ab\r\n"));
    QProcess program;
    program.setProcessEnvironment(display.environment(environmentOfAUser()));
    program.start(installed(u"bin/ktpon5"_s), {document});
    QVERIFY(program.waitForStarted(10000));
    QString window;
    QVERIFY(display.waitForWindow(
        program.processId(),
        [&](const QString &name) { return name == u"ことぽん - "_s + document; },
        &window));

    // ツール(&T), HTML(&H), 色"#xxxxxx"(&C), then OK on black, the dialog's first colour.
    QVERIFY(display.type(window, {u"alt+t"_s, u"h"_s, u"c"_s, u"Return"_s}));
    QVERIFY(display.waitForWindow(program.processId(), [&](const QString &name) {
        return name == u"* ことぽん - "_s + document;
    }));
    QVERIFY(display.type(window, {u"alt+f"_s, u"s"_s})); // ファイル(&F), 上書き保存(&S)
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(document), QByteArray("#000000ab\r\n"), 10000);
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

void TestInstall::argumentThatQtWouldTakeForAnOptionOpensAsAFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("-reverse would turn the window right to left") << u"-reverse"_s;
    QTest::newRow("-title would take the window's title") << u"-title"_s;
    QTest::newRow("-style would choose Qt's style") << u"-style"_s;
}

void TestInstall::argumentThatQtWouldTakeForAnOptionOpensAsAFile()
{
    QFETCH(QString, name);
    VirtualDisplay display;
    QString reason;
    if (!display.start(&reason))
        QSKIP(qPrintable(reason));
    QTemporaryDir folder;
    QVERIFY(writeBytes(folder.filePath(name), "text\r\n"));
    QProcess program;
    program.setProcessEnvironment(display.environment(environmentOfAUser()));
    program.setWorkingDirectory(folder.path());
    program.start(installed(u"bin/ktpon5"_s), {name});
    QVERIFY(program.waitForStarted(10000));
    QVERIFY2(display.waitForWindow(program.processId(),
                                   [&](const QString &caption) {
                                       return caption == u"ことぽん - "_s + name;
                                   }),
             "the file is not opened");
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

void TestInstall::namedPipeInPlaceOfTheSettingsDoesNotHangTheStartUp()
{
    VirtualDisplay display;
    QString reason;
    if (!display.start(&reason))
        QSKIP(qPrintable(reason));
    const QString settings = programFolder() + u"/ktpon.ini"_s;
    QFile::remove(settings);
    QVERIFY(::mkfifo(QFile::encodeName(settings).constData(), 0600) == 0);
    QProcess program;
    program.setProcessEnvironment(display.environment(environmentOfAUser()));
    program.start(installed(u"bin/ktpon5"_s), {});
    QVERIFY(program.waitForStarted(10000));
    const bool shown = display.waitForWindow(program.processId(), [](const QString &caption) {
        return caption == u"ことぽん - ";
    });
    program.kill();
    QVERIFY(program.waitForFinished(10000));
    QFile::remove(settings);
    QVERIFY2(shown, "the start-up hangs on the pipe");
}

void TestInstall::saveBeyondTheFileSizeLimitIsReportedAndTheProgramGoesOn()
{
    VirtualDisplay display;
    QString reason;
    if (!display.start(&reason))
        QSKIP(qPrintable(reason));
    const QString document = m_top.filePath(u"large.txt"_s);
    const QByteArray old = QByteArray(29998, 'a') + "\r\n";
    QVERIFY(writeBytes(document, old));
    QProcess program;
    program.setProcessEnvironment(display.environment(environmentOfAUser()));
    program.setChildProcessModifier([] {
        const struct rlimit limit = {24 * 1024, RLIM_INFINITY}; // ulimit -f 24
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(installed(u"bin/ktpon5"_s), {document});
    QVERIFY(program.waitForStarted(10000));
    QString window;
    QVERIFY(display.waitForWindow(
        program.processId(),
        [&](const QString &caption) { return caption == u"ことぽん - "_s + document; },
        &window));

    QVERIFY(display.type(window, {u"x"_s, u"alt+f"_s, u"s"_s})); // ファイル(&F), 上書き保存(&S)
    const QString messageTitle = programTitle();
    QVERIFY2(display.waitForWindow(program.processId(),
                                   [&](const QString &caption) { return caption == messageTitle; }),
             "no message tells of the failed save");
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(display.waitForWindow(program.processId(), [&](const QString &caption) {
        return caption == u"* ことぽん - "_s + document;
    }));
    QCOMPARE(readBytes(document), old);
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
