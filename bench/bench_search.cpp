// Replace all and the line count through the program's own commands, against the same work done
// with QString on a bare QPlainTextEdit. Run: bench_search [--benchmark_filter=...]
#include "commands.h"
#include "core/form1.h"
#include "tools/frmreplace.h"
#include "ui/editbox.h"
#include "ui/qtplatform.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The real platform, except that message boxes answer OK at once.
class SilentPlatform : public QtPlatform
{
public:
    MsgAnswer msgBox(const QString &, MsgChoices, const QString &, QWidget *) override
    {
        return MsgAnswer::Ok;
    }
};

// A document of at least the given number of characters: lines of Japanese text, each with one
// 置換 in it, each ended by lineBreak.
QString document(int characters, QStringView lineBreak)
{
    const QString line = u"ことぽんで書いた文章の一行です。置換の対象はここ: 0123456789 abcdef"_s;
    QString text;
    text.reserve(characters + line.size());
    while (text.size() < characters)
        text.append(line).append(lineBreak);
    return text;
}

constexpr int kSmall = 32 * 1024;
constexpr int kLarge = 1024 * 1024;

// The editor as the user has it: the main window shown, with the document in its edit box.
struct Editor
{
    explicit Editor(int characters)
    {
        connectCommands(form, StateFolder(state.filePath(u"ktpon5"_qs)));
        form.NowTextBox = form.Text1;
        form.show();
        form.NowTextBox->setText(document(characters, u"\r\n"));
        QCoreApplication::processEvents();
    }

    frmReplace *openReplace()
    {
        form.menToolReplace->trigger();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<frmReplace *>(window))
                return dialog;
        }
        return nullptr;
    }

    QTemporaryDir state; // the state folder, away from the user's own
    SilentPlatform platform;
    Form1 form{platform};
};

struct BareEdit
{
    explicit BareEdit(int characters)
    {
        edit.resize(640, 480);
        edit.show();
        edit.setPlainText(document(characters, u"\n"));
        QCoreApplication::processEvents();
    }

    QPlainTextEdit edit;
};

// Each iteration swaps the word back and forth, so the text keeps its size.
QString word(int turn)
{
    return turn == 0 ? u"置換"_s : u"変換"_s;
}

void replaceAllThroughTheDialog(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    frmReplace *dialog = editor.openReplace();
    int turn = 0;
    for (auto _ : state) {
        dialog->before->setText(word(turn));
        dialog->after->setText(word(1 - turn));
        dialog->btnAll->click();
        turn = 1 - turn;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void replaceAllOnBarePlainTextEdit(benchmark::State &state)
{
    BareEdit bare(int(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        QString text = bare.edit.toPlainText();
        text.replace(word(turn), word(1 - turn));
        bare.edit.setPlainText(text);
        turn = 1 - turn;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void lineCountThroughTheMenu(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    for (auto _ : state)
        editor.form.menToolCountGyou->trigger();
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void lineCountOnBarePlainTextEdit(benchmark::State &state)
{
    BareEdit bare(int(state.range(0)));
    for (auto _ : state) {
        const QString text = bare.edit.toPlainText();
        benchmark::DoNotOptimize(text.isEmpty() ? 0 : text.count(u'\n') + 1);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

} // namespace

BENCHMARK(replaceAllThroughTheDialog)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(replaceAllOnBarePlainTextEdit)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(lineCountThroughTheMenu)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(lineCountOnBarePlainTextEdit)->Arg(kLarge)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
