#include "benchsupport.h"

#include "core/form1.h"
#include "tools/frmgrade.h"
#include "ui/qtplatform.h"

#include <QKeyEvent>
#include <QLineEdit>

// A key typed into the gradient dialog's text box holding a 20,000-character selection, against
// the same key in a bare QLineEdit holding the same text. The dialog rebuilds its live preview
// once typing pauses, so the key itself must cost about what the line edit's does. Each
// iteration types a character at the end and takes it back with Backspace, and lets the posted
// events (the repaints) run, so the text keeps its length.
namespace {

constexpr int kSelectionLength = 20000;

void typeAndTakeBack(QWidget *target)
{
    for (const auto &[key, text] : {std::pair{Qt::Key_X, u"x"_qs}, {Qt::Key_Backspace, QString()}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    QApplication::processEvents();
}

QString selectionText()
{
    return sampleDocument(kSelectionLength);
}

void gradeDialogKey(benchmark::State &state)
{
    QtPlatform platform;
    Form1 form(platform);
    form.NowTextBox = form.Text1; // as start-up sets it
    form.NowTextBox->setText(selectionText());
    form.NowTextBox->SelectAll();
    frmGrade dialog(form);
    dialog.Form_Load();
    dialog.show();
    dialog.txtStr->setFocus();
    dialog.txtStr->end(false);
    QApplication::processEvents();
    for (auto _ : state)
        typeAndTakeBack(dialog.txtStr);
}

void plainLineEditKey(benchmark::State &state)
{
    QLineEdit edit;
    edit.setMaxLength(kSelectionLength * 2);
    edit.resize(360, 24);
    edit.setText(selectionText());
    edit.show();
    edit.setFocus();
    edit.end(false);
    QApplication::processEvents();
    for (auto _ : state)
        typeAndTakeBack(&edit);
}

} // namespace

BENCHMARK(gradeDialogKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainLineEditKey)->Unit(benchmark::kMicrosecond);

KTPON_BENCHMARK_MAIN_WITH_APP();
