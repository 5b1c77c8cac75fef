#include "benchsupport.h"
#include "text/textformat.h"
#include "text/tool.h"

#include <benchmark/benchmark.h>

#include <QString>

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
// 32000-byte file in each form, against the same text read from UTF-8 (of another size).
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
    const QByteArray bytes = bytesOf(textOfFile(form), form);
    if (readFileText(bytes).form.form != form)
        state.SkipWithError("the form is not recognised");
    for (auto _ : state)
        benchmark::DoNotOptimize(readFileText(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void openSameTextAsUtf8(benchmark::State &state, FileForm form)
{
    const QByteArray bytes = bytesOf(textOfFile(form), {FileEncoding::Utf8, form.lineBreaks});
    for (auto _ : state)
        benchmark::DoNotOptimize(readFileText(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The first reading of code page 932 in a process, which makes the tables it needs: run it
// alone, or first.
void firstCp932Read(benchmark::State &state)
{
    const QByteArray bytes = bytesOf(textOfFile({}), {});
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
        ->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(openSameTextAsUtf8, \
                      name, \
                      FileForm{FileEncoding::encoding, LineBreaks::lineBreaks}) \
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
