/*
 * Times opening and saving in each widget, with a Sample value choosing the source file and, on
 * the bare side, the converter. The sources are made once through files() and read from disk on
 * every open, so file access counts in the time. The save loops start from text already in the
 * widget and time fetching, encoding and committing it to one shared target.
 */
#include "benchsupport.h"
#include "text/textformat.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

// Opening and saving a 32000-byte file, a Shift-JIS one with CR LF and a UTF-8 one with LF,
// against reading the same bytes into a bare QPlainTextEdit with Qt's own converter (ICU for
// Shift_JIS), so both widgets get the same text. Opening is measured up to the first paint, as
// in bench_editbox.
namespace {

enum class Sample { ShiftJisCrLf, Utf8Lf };

constexpr qsizetype kFileSize = 32000;

// The first kFileSize bytes of the UTF-8 text, cut before a character, not inside one.
QByteArray utf8Sample()
{
    QByteArray bytes = sampleDocument(20000).replace(u"\r\n"_qs, u"\n"_qs).toUtf8();
    qsizetype size = kFileSize;
    // A UTF-8 continuation byte has 10 as its top bits, so the cut moves back to a byte that
    // starts a character. A full line takes 88 bytes here, which puts index 32000 on the last byte
    // of a three-byte character, and the sample ends at 31998 bytes.
    while ((uchar(bytes[size]) & 0xC0) == 0x80)
        --size;
    return bytes.left(size);
}

struct Files
{
    // Must stay the first member, as the paths below are built from it during initialisation. Its
    // destructor removes the folder and the files.
    QTemporaryDir folder;
    QString shiftJis = folder.filePath(u"shiftjis.txt"_qs);
    QString utf8 = folder.filePath(u"utf8.txt"_qs);
    QString target = folder.filePath(u"target.txt"_qs);

    Files()
    {
        write(shiftJis,
              fileBytesFromText(sampleDocument(20000), {}, Cp932Replacement::QuestionMark)
                  .left(kFileSize));
        write(utf8, utf8Sample());
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    const QString &source(Sample sample) const
    {
        return sample == Sample::Utf8Lf ? utf8 : shiftJis;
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

QString decodedByQt(Sample sample, const QByteArray &bytes)
{
    return sample == Sample::Utf8Lf ? QString::fromUtf8(bytes)
                                    : QStringDecoder("Shift_JIS").decode(bytes);
}

QByteArray encodedByQt(Sample sample, const QString &text)
{
    // encode() returns a proxy that encodes only on conversion, so the cast runs it and gives both
    // branches one type.
    return sample == Sample::Utf8Lf ? text.toUtf8()
                                    : QByteArray(QStringEncoder("Shift_JIS").encode(text));
}

void openFile(benchmark::State &state, Sample sample)
{
    EditBox *box = shownWidget<EditBox>();
    for (auto _ : state) {
        box->setText(readFileText(readAll(files().source(sample))).text);
        box->viewport()->repaint();
    }
}

void openIntoBareWidget(benchmark::State &state, Sample sample)
{
    QPlainTextEdit *edit = shownWidget<QPlainTextEdit>();
    for (auto _ : state) {
        edit->setPlainText(decodedByQt(sample, readAll(files().source(sample))));
        edit->viewport()->repaint();
    }
}

void saveFile(benchmark::State &state, Sample sample)
{
    EditBox *box = shownWidget<EditBox>();
    const FileText read = readFileText(readAll(files().source(sample)));
    box->setText(read.text);
    for (auto _ : state) {
        // QSaveFile writes to a temporary file, and commit() puts that in the target's place;
        // without it the target would stay unchanged.
        QSaveFile file(files().target);
        file.open(QIODevice::WriteOnly);
        file.write(fileBytesFromText(box->Text(), read.form, Cp932Replacement::QuestionMark));
        file.commit();
    }
}

void saveFromBareWidget(benchmark::State &state, Sample sample)
{
    QPlainTextEdit *edit = shownWidget<QPlainTextEdit>();
    edit->setPlainText(decodedByQt(sample, readAll(files().source(sample))));
    for (auto _ : state) {
        QSaveFile file(files().target);
        file.open(QIODevice::WriteOnly);
        // toPlainText() separates lines with LF alone, so no CR is written even for the CR LF
        // sample.
        file.write(encodedByQt(sample, edit->toPlainText()));
        file.commit();
    }
}

} // namespace

// The second argument only names the case, as in openFile/shiftJisCrLf; the third is what the
// function receives.
BENCHMARK_CAPTURE(openFile, shiftJisCrLf, Sample::ShiftJisCrLf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openIntoBareWidget, shiftJisCrLf, Sample::ShiftJisCrLf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveFile, shiftJisCrLf, Sample::ShiftJisCrLf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveFromBareWidget, shiftJisCrLf, Sample::ShiftJisCrLf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openFile, utf8Lf, Sample::Utf8Lf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openIntoBareWidget, utf8Lf, Sample::Utf8Lf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveFile, utf8Lf, Sample::Utf8Lf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveFromBareWidget, utf8Lf, Sample::Utf8Lf)->Unit(benchmark::kMillisecond);

KTPON_BENCHMARK_MAIN_WITH_APP()
