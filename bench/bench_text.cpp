#include "benchsupport.h"
#include "text/textformat.h"
#include "text/tool.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringEncoder>

#include <chrono>

namespace {

// Ten characters with one comma: a text of n characters holds n / 10 occurrences.
QString commaText(qsizetype n)
{
    return QString(u"abcdefghi,"_qs).repeated(n / 10);
}

void replaceStr(benchmark::State &state)
{
    const QString text = commaText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceStr(text, u",", u"<,>"));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void qstringReplace(benchmark::State &state)
{
    const QString text = commaText(state.range(0));
    for (auto _ : state) {
        QString copy = text;
        benchmark::DoNotOptimize(copy.replace(u","_qs, u"<,>"_qs));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void countChars(benchmark::State &state)
{
    QString text = commaText(state.range(0));
    text.replace(u","_qs, u"\r\n"_qs);
    for (auto _ : state)
        benchmark::DoNotOptimize(CountChars(text));
}

// Opening a file is reading its bytes as the edit box's text with its form recognised: a
// 32000-byte file in each form, against the same text read from UTF-8 (of another size). The two
// are read in turn, so that a busy machine slows both alike: the time is the file's, the counter
// versusUtf8 the ratio of its time to that of the UTF-8 one.
constexpr qsizetype kFileSize = 32000;

QByteArray bytesOf(QStringView text, FileForm form)
{
    return fileBytesFromText(text, {form, {}}, Cp932Replacement::QuestionMark);
}

// The sample document as long as its bytes in the form fit the file.
QString textOfFile(FileForm form)
{
    qsizetype units = kFileSize;
    while (bytesOf(sampleDocument(units), form).size() > kFileSize)
        units -= 16;
    return sampleDocument(units);
}

void openFile(benchmark::State &state, FileForm form)
{
    using Clock = std::chrono::steady_clock;
    const QString text = textOfFile(form);
    const QByteArray bytes = bytesOf(text, form);
    const QByteArray utf8 = bytesOf(text, {FileEncoding::Utf8, form.lineBreaks});
    if (readFileText(bytes).form.form != form)
        state.SkipWithError("the form is not recognised");
    Clock::duration file{};
    Clock::duration sameTextAsUtf8{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(readFileText(bytes));
        const Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(readFileText(utf8));
        const Clock::time_point end = Clock::now();
        file += middle - start;
        sameTextAsUtf8 += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["versusUtf8"] = double(file.count()) / double(sameTextAsUtf8.count());
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The first reading of a code page 932 file in a process, with all that it sets up: run it alone,
// or first. Qt's converter writes the file, so that nothing of the program's has run before.
void firstCp932Read(benchmark::State &state)
{
    const QByteArray bytes = QStringEncoder("Shift_JIS").encode(sampleDocument(20000));
    for (auto _ : state)
        benchmark::DoNotOptimize(readFileText(bytes));
}

} // namespace

BENCHMARK(firstCp932Read)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(replaceStr)->RangeMultiplier(4)->Range(32 << 10, 10 << 20)->Complexity(benchmark::oN);
BENCHMARK(qstringReplace)->Arg(1 << 20);
BENCHMARK(countChars)->Arg(1 << 20);

#define KTPON_OPEN_FORM(name, encoding, lineBreaks) \
    BENCHMARK_CAPTURE(openFile, name, FileForm{FileEncoding::encoding, LineBreaks::lineBreaks}) \
        ->UseManualTime() \
        ->Unit(benchmark::kMicrosecond)

KTPON_OPEN_FORM(shiftJisCrLf, Cp932, CrLf);
KTPON_OPEN_FORM(eucJpLf, EucJp, Lf);
KTPON_OPEN_FORM(jisCrLf, Iso2022Jp, CrLf);
KTPON_OPEN_FORM(utf8CrLf, Utf8, CrLf);
KTPON_OPEN_FORM(utf8BomCrLf, Utf8WithBom, CrLf);
KTPON_OPEN_FORM(utf16LeCrLf, Utf16Le, CrLf);
KTPON_OPEN_FORM(utf16BeLf, Utf16Be, Lf);
KTPON_OPEN_FORM(utf16LeBomCrLf, Utf16LeWithBom, CrLf);
KTPON_OPEN_FORM(utf16BeBomCrLf, Utf16BeWithBom, CrLf);

BENCHMARK_MAIN();
