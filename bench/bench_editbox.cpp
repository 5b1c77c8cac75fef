#include "benchsupport.h"

#include <QTextCursor>

// The edit box against a bare QPlainTextEdit doing the same work, both shown at 800 x 600.
// Setting the text is measured up to the first paint: Qt lays the visible lines out lazily, the
// bare widget at its next paint and the edit box already when it puts the caret at the start.
namespace {

void editBoxSetText(benchmark::State &state)
{
    EditBox *box = shownWidget<EditBox>();
    const QString text = sampleDocument(state.range(0));
    for (auto _ : state) {
        box->setText(text);
        box->viewport()->repaint();
    }
}

void plainSetText(benchmark::State &state)
{
    QPlainTextEdit *edit = shownWidget<QPlainTextEdit>();
    const QString text = sampleDocument(state.range(0)).replace(u"\r\n"_qs, u"\n"_qs);
    for (auto _ : state) {
        edit->setPlainText(text);
        edit->viewport()->repaint();
    }
}

void editBoxGetText(benchmark::State &state)
{
    EditBox *box = shownWidget<EditBox>();
    box->setText(sampleDocument(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(box->Text());
}

void plainGetText(benchmark::State &state)
{
    QPlainTextEdit *edit = shownWidget<QPlainTextEdit>();
    edit->setPlainText(sampleDocument(state.range(0)).replace(u"\r\n"_qs, u"\n"_qs));
    for (auto _ : state)
        benchmark::DoNotOptimize(edit->toPlainText());
}

// Caret jumps between spread-out positions, so no call repeats the one before.
void editBoxSetSelStart(benchmark::State &state)
{
    EditBox *box = shownWidget<EditBox>();
    const QString text = sampleDocument(state.range(0));
    box->setText(text);
    int position = 0;
    for (auto _ : state) {
        position = (position + 7919) % int(text.size());
        box->setSelStart(position);
    }
    state.SetComplexityN(state.range(0));
}

// Reading the caret maps a document position to a model position: the cost of the mapping alone.
void editBoxSelStartRead(benchmark::State &state)
{
    EditBox *box = shownWidget<EditBox>();
    const QString text = sampleDocument(state.range(0));
    box->setText(text);
    box->setSelStart(int(text.size() * 3 / 4));
    for (auto _ : state)
        benchmark::DoNotOptimize(box->SelStart());
    state.SetComplexityN(state.range(0));
}

void plainSetCursor(benchmark::State &state)
{
    QPlainTextEdit *edit = shownWidget<QPlainTextEdit>();
    const QString text = sampleDocument(state.range(0)).replace(u"\r\n"_qs, u"\n"_qs);
    edit->setPlainText(text);
    int position = 0;
    for (auto _ : state) {
        position = (position + 7919) % int(text.size());
        QTextCursor cursor(edit->document());
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    }
}

void editBoxSetSelText(benchmark::State &state)
{
    EditBox *box = shownWidget<EditBox>();
    const QString text = sampleDocument(state.range(0));
    box->setText(text);
    box->setSelStart(int(text.size() / 2));
    for (auto _ : state)
        box->setSelText(u"abc"_qs);
}

void plainInsertText(benchmark::State &state)
{
    QPlainTextEdit *edit = shownWidget<QPlainTextEdit>();
    const QString text = sampleDocument(state.range(0)).replace(u"\r\n"_qs, u"\n"_qs);
    edit->setPlainText(text);
    QTextCursor cursor(edit->document());
    cursor.setPosition(int(text.size() / 2));
    edit->setTextCursor(cursor);
    for (auto _ : state)
        edit->insertPlainText(u"abc"_qs);
}

constexpr int k32K = 32 << 10;
constexpr int k1M = 1 << 20;

} // namespace

BENCHMARK(editBoxSetText)->Arg(k32K)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK(plainSetText)->Arg(k32K)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK(editBoxGetText)->Arg(k32K)->Arg(k1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainGetText)->Arg(k32K)->Arg(k1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(editBoxSetSelStart)->Arg(k32K)->Arg(k1M)->Arg(8 * k1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(editBoxSelStartRead)
    ->RangeMultiplier(4)
    ->Range(k32K, 8 * k1M)
    ->Complexity(benchmark::oLogN);
BENCHMARK(plainSetCursor)->Arg(k32K)->Arg(k1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(editBoxSetSelText)->Arg(k32K)->Arg(k1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainInsertText)->Arg(k32K)->Arg(k1M)->Unit(benchmark::kMicrosecond);

KTPON_BENCHMARK_MAIN_WITH_APP()
