#include "ui/qtplatform.h"

#include "ui/colorref.h"
#include "ui/commondialog.h"
#include "ui/fontdialog.h"
#include "ui/programinfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A step of the SplitMix64 generator: a good mix of all 64 bits of the state.
quint64 splitMix(quint64 &state)
{
    quint64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The wall clock in milliseconds mixed with the monotonic clock's finer ticks.
quint64 timerReading()
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return quint64(QDateTime::currentMSecsSinceEpoch()) * 1000003u ^ quint64(ticks);
}

// "テキストファイル(*.txt)|*.txt|..." as Qt's name filters. Qt reads the patterns, separated by
// blanks, from the parentheses at the end of a filter; the dialog hides that part
// (HideNameFilterDetails), so each description shows exactly as the program wrote it.
QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + u" ("_s + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return filters;
}

// Wraps every modal dialog. The hourglass is the main window's pointer, not the dialog's: while
// the user answers, the pointer is the normal one. And the activation goes back to the window that
// was active before: the window system does so in its own time, but the command that showed the
// dialog goes on at once and acts on the focused control of the active window, which must then be
// that window again.
class ModalDialogScope
{
public:
    explicit ModalDialogScope(bool waitCursor)
        : m_window(QApplication::activeWindow())
        , m_pausedWaitCursor(waitCursor && QApplication::overrideCursor())
    {
        if (m_pausedWaitCursor)
            QApplication::restoreOverrideCursor();
    }
    ~ModalDialogScope()
    {
        if (m_pausedWaitCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_window && QApplication::activeWindow() != m_window) {
            m_window->activateWindow();
            QApplication::setActiveWindow(m_window);
        }
    }

private:
    QPointer<QWidget> m_window;
    bool m_pausedWaitCursor;
};

// Keeps box at least as wide as its title bar needs for the whole title. The box is otherwise as
// wide as its text, and a short prompt leaves the window manager too narrow a bar to show the
// program's title. A spacer across the bottom of the box's grid widens it.
void fitTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(windowTitleWidth(box.windowTitle()), 0),
                  grid->rowCount(),
                  0,
                  1,
                  grid->columnCount());
}

// Makes a Yes/No box wait for one of its two answers, as a box without a Cancel button does on
// Windows: Esc and the close box do nothing. Qt would take either for No, and No can throw text
// away (a recovery copy the user only meant to put off).
class AnswerRequired : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore(); // an accepted close event hides the box even when filtered out
            return true;
        }
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// The answers of a message box and the buttons that give them.
constexpr std::pair<MsgAnswer, QMessageBox::StandardButton> kAnswerButtons[] = {
    {MsgAnswer::Ok, QMessageBox::Ok},
    {MsgAnswer::Cancel, QMessageBox::Cancel},
    {MsgAnswer::Yes, QMessageBox::Yes},
    {MsgAnswer::No, QMessageBox::No},
};

QMessageBox::StandardButton buttonOf(MsgAnswer answer)
{
    for (const auto &[given, button] : kAnswerButtons) {
        if (given == answer)
            return button;
    }
    return QMessageBox::NoButton;
}

// What the box gave: the answer of the button pressed; Esc and the close box give Cancel.
MsgAnswer answerOf(int result)
{
    for (const auto &[answer, button] : kAnswerButtons) {
        if (button == result)
            return answer;
    }
    return MsgAnswer::Cancel;
}

// A field of the file dialog for one of the choices, beneath its file type; none when there are
// no choices. The file dialog of Qt's own lays its fields out in a grid of label and field.
QComboBox *addChoiceField(QFileDialog &box,
                          const QString &caption,
                          const QStringList &choices,
                          int chosen)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (choices.isEmpty() || !grid)
        return nullptr;
    auto *field = new QComboBox(&box);
    field->addItems(choices);
    field->setCurrentIndex(std::clamp(chosen, 0, int(choices.size()) - 1));
    auto *label = new QLabel(caption, &box);
    label->setBuddy(field);
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return field;
}

// The size, type and date columns as wide as what they show, the name taking the rest.
void fitColumns(QFileDialog &box)
{
    for (QTreeView *view : box.findChildren<QTreeView *>()) {
        QHeaderView *header = view->header();
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace

int windowTitleWidth(const QString &title)
{
    // Window managers draw the title in a font of their own, often bold, beside an icon and the
    // minimise, maximise and close buttons; the allowance covers those and the bar's margins.
    constexpr int kFrameButtonsAllowance = 160;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kFrameButtonsAllowance;
}

QtPlatform::QtPlatform(QStringList arguments)
    : m_arguments(std::move(arguments))
    , m_randomState(timerReading())
{}

MsgAnswer QtPlatform::msgBox(const QString &prompt,
                             MsgChoices choices,
                             const QString &title,
                             QWidget *owner)
{
    const ModalDialogScope scope(m_waitCursor);
    // With its owner as parent the box stands centred over that window and stays above it. A
    // window not shown yet (a message of start-up) has no place to centre over: the box then
    // stands in the middle of the screen, where the window is about to come.
    QWidget *parent = ownerOrMainWindow(owner);
    if (parent && !parent->isVisible())
        parent = nullptr;
    QMessageBox box(QMessageBox::NoIcon,
                    title.isEmpty() ? this->title() : title,
                    prompt,
                    QMessageBox::NoButton,
                    parent);
    // The program's messages are plain text: a sought "<BR>" or a file name holding "<b>" shows
    // as written, not as markup.
    box.setTextFormat(Qt::PlainText);
    const MsgButtons buttons = choices.buttons;
    switch (buttons) {
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Cancel)->setText(u"キャンセル"_s);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
        box.installEventFilter(new AnswerRequired(&box));
        break;
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    if (buttons != MsgButtons::Ok) {
        box.button(QMessageBox::Yes)
            ->setText(choices.yesLabel.isEmpty() ? u"はい(&Y)"_s : choices.yesLabel);
        box.button(QMessageBox::No)
            ->setText(choices.noLabel.isEmpty() ? u"いいえ(&N)"_s : choices.noLabel);
    }
    // Enter presses it, and it has the focus, whatever the theme would choose.
    box.setDefaultButton(buttonOf(choices.defaultAnswer));
    fitTitle(box);
    return answerOf(box.exec());
}

QString QtPlatform::inputBox(const QString &prompt, const QString &title)
{
    const ModalDialogScope scope(m_waitCursor);
    bool ok = false;
    const QString answer = QInputDialog::getText(ownerOrMainWindow(nullptr),
                                                 title,
                                                 prompt,
                                                 QLineEdit::Normal,
                                                 {},
                                                 &ok);
    return ok ? answer : QString();
}

bool QtPlatform::showFileDialog(CommonDialogSettings &dialog, bool save)
{
    const ModalDialogScope scope(m_waitCursor);
    QFileDialog box(nullptr, dialog.DialogTitle);
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::AnyFile);
    if (save && !(dialog.Flags & CommonDialog::FlagOverwritePrompt))
        box.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = qtNameFilters(dialog.Filter);
    box.setNameFilters(filters);
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
        box.selectNameFilter(filters[dialog.FilterIndex - 1]);
    if (!dialog.InitDir.isEmpty())
        box.setDirectory(dialog.InitDir);
    if (!dialog.FileName.isEmpty())
        box.selectFile(dialog.FileName);
    QComboBox *encoding = addChoiceField(box,
                                         u"文字コード(&E):"_s,
                                         dialog.encodingChoices,
                                         dialog.encodingIndex);
    QComboBox *lineBreaks = addChoiceField(box,
                                           u"改行コード(&L):"_s,
                                           dialog.lineBreakChoices,
                                           dialog.lineBreakIndex);
    fitColumns(box);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    // As the system writes paths, for the caption and the messages that name the file.
    dialog.FileName = QDir::toNativeSeparators(box.selectedFiles().constFirst());
    dialog.FilterIndex = int(filters.indexOf(box.selectedNameFilter())) + 1;
    if (encoding)
        dialog.encodingIndex = encoding->currentIndex();
    if (lineBreaks)
        dialog.lineBreakIndex = lineBreaks->currentIndex();
    return true;
}

bool QtPlatform::showOpen(CommonDialogSettings &dialog)
{
    return showFileDialog(dialog, false);
}

bool QtPlatform::showSave(CommonDialogSettings &dialog)
{
    return showFileDialog(dialog, true);
}

bool QtPlatform::showColor(CommonDialogSettings &dialog)
{
    const ModalDialogScope scope(m_waitCursor);
    const QColor initial = (dialog.Flags & CommonDialog::FlagRgbInit) ? colorFromRef(dialog.Color)
                                                                      : QColor(Qt::black);
    const QColor chosen = QColorDialog::getColor(initial,
                                                 nullptr,
                                                 {},
                                                 QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return false;
    dialog.Color = refFromColor(chosen);
    return true;
}

bool QtPlatform::showFont(CommonDialogSettings &dialog)
{
    const ModalDialogScope scope(m_waitCursor);
    FontDialog box;
    box.showSettings(dialog);
    if (box.exec() != QDialog::Accepted)
        return false;
    box.writeChoice(dialog);
    return true;
}

bool QtPlatform::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool QtPlatform::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QString QtPlatform::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

QString QtPlatform::title() const
{
    return programTitle();
}

ProgramVersion QtPlatform::version() const
{
    return programVersion();
}

QString QtPlatform::commandLine() const
{
    // The arguments as one string, the way a single command line reads them.
    return m_arguments.join(u' ');
}

QString QtPlatform::desktopRecentFiles() const
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + u"/recently-used.xbel"_s;
#else
    return {};
#endif
}

std::optional<bool> QtPlatform::clipboardHasText() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return std::nullopt;
    return data->hasText();
}

QDateTime QtPlatform::now() const
{
    return QDateTime::currentDateTime();
}

QLocale QtPlatform::locale() const
{
    return QLocale::system();
}

void QtPlatform::randomize()
{
    m_randomState ^= timerReading();
    splitMix(m_randomState);
}

float QtPlatform::rnd()
{
    // 24 random bits: every value is exactly representable and below 1.
    return float(splitMix(m_randomState) >> 40) / float(1 << 24);
}

void QtPlatform::setMousePointer(MousePointer pointer)
{
    const bool wait = pointer == MousePointer::Hourglass;
    if (wait == m_waitCursor)
        return;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    m_waitCursor = wait;
}

void QtPlatform::endProgram()
{
    m_ended = true;
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}
