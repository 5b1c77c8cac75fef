#include "benchsupport.h"
#include "core/textformat.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

// Opening and saving a 32000-byte Shift-JIS file, against reading the same bytes into a bare
// QPlainTextEdit with Qt's own Shift_JIS converter (ICU), so both widgets get the same text.
// Opening is measured up to the first paint, as in bench_editbox.
namespace {

struct Files
{
    QTemporaryDir folder;
    QString source = folder.filePath(u"source.txt"_qs);
    QString target = folder.filePath(u"target.txt"_qs);

    Files()
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(
            fileBytesFromText(sampleDocument(20000), Cp932Replacement::QuestionMark).left(32000));
    }
};

Files &files()
{
    static Files instance;
    return instance;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void openShiftJisFile(benchmark::State &state)
{
    EditBox *box = shownWidget<EditBox>();
    for (auto _ : state) {
        box->setText(textFromFileBytes(readAll(files().source)));
        box->viewport()->repaint();
    }
}

void openIntoBareWidget(benchmark::State &state)
{
    QPlainTextEdit *edit = shownWidget<QPlainTextEdit>();
    for (auto _ : state) {
        edit->setPlainText(QStringDecoder("Shift_JIS").decode(readAll(files().source)));
        edit->viewport()->repaint();
    }
}

void saveShiftJisFile(benchmark::State &state)
{
    EditBox *box = shownWidget<EditBox>();
    box->setText(textFromFileBytes(readAll(files().source)));
    for (auto _ : state) {
        QSaveFile file(files().target);
        file.open(QIODevice::WriteOnly);
        file.write(fileBytesFromText(box->Text(), Cp932Replacement::QuestionMark));
        file.commit();
    }
}

void saveFromBareWidget(benchmark::State &state)
{
    QPlainTextEdit *edit = shownWidget<QPlainTextEdit>();
    edit->setPlainText(QStringDecoder("Shift_JIS").decode(readAll(files().source)));
    for (auto _ : state) {
        QSaveFile file(files().target);
        file.open(QIODevice::WriteOnly);
        file.write(QStringEncoder("Shift_JIS").encode(edit->toPlainText()));
        file.commit();
    }
}

} // namespace

BENCHMARK(openShiftJisFile)->Unit(benchmark::kMillisecond);
BENCHMARK(openIntoBareWidget)->Unit(benchmark::kMillisecond);
BENCHMARK(saveShiftJisFile)->Unit(benchmark::kMillisecond);
BENCHMARK(saveFromBareWidget)->Unit(benchmark::kMillisecond);

KTPON_BENCHMARK_MAIN_WITH_APP()
