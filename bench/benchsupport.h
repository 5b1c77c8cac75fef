#pragma once

#include "ui/editbox.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QString>

#include <type_traits>

#include <benchmark/benchmark.h>

// A document of 60-character lines of mixed Latin and Japanese text joined by CR LF.
inline QString sampleDocument(qsizetype units)
{
    const QString line
        = QStringLiteral(u"ことぽんは小さなテキストエディタです。The quick brown fox 0123456789")
              .left(58)
          + QStringLiteral(u"\r\n");
    QString text;
    text.reserve(units + line.size());
    while (text.size() < units)
        text += line;
    text.truncate(units);
    if (text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// One widget of each kind, shown at 800 x 600 as in a real window, shared by the benchmarks.
template<typename Widget>
Widget *shownWidget()
{
    static Widget *widget = [] {
        Widget *w;
        if constexpr (std::is_same_v<Widget, EditBox>)
            w = new EditBox(EditBox::Wrap::AtRightEdge);
        else
            w = new QPlainTextEdit;
        w->resize(800, 600);
        w->show();
        QApplication::processEvents();
        return w;
    }();
    return widget;
}

// A main for benchmarks of widgets: the offscreen platform unless another one was asked for.
#define KTPON_BENCHMARK_MAIN_WITH_APP() \
    int main(int argc, char **argv) \
    { \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) \
            qputenv("QT_QPA_PLATFORM", "offscreen"); \
        QApplication app(argc, argv); \
        benchmark::Initialize(&argc, argv); \
        benchmark::RunSpecifiedBenchmarks(); \
        benchmark::Shutdown(); \
        return 0; \
    }
