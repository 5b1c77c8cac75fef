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

} // namespace

BENCHMARK(replaceStr)->RangeMultiplier(4)->Range(32 << 10, 10 << 20)->Complexity(benchmark::oN);
BENCHMARK(qstringReplace)->Arg(1 << 20);
BENCHMARK(countChars)->Arg(1 << 20);
BENCHMARK_MAIN();
