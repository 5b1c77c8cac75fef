#include "benchsupport.h"
#include "core/recoverykeeper.h"
#include "core/statefolder.h"

#include <QKeyEvent>
#include <QTemporaryDir>

// A key typed in the middle of a document, with and without the recovery copy listening to the
// box's Change signal, and what the copy costs when it is due: reading the document on the
// window's thread, and encoding and writing it, which runs on a thread of its own.
namespace {

// The state folder of the benchmarks, away from the user's own.
StateFolder benchStateFolder()
{
    static QTemporaryDir folder;
    return StateFolder(folder.filePath(u"ktpon5"_qs));
}

EditBox *documentBox(qsizetype units)
{
    EditBox *box = shownWidget<EditBox>();
    box->setText(sampleDocument(units));
    box->setSelStart(int(units / 2));
    box->setFocus();
    return box;
}

RecoveryKeeper::Taken documentOf(const EditBox *box)
{
    return {[copy = box->copyText()]() mutable { return std::move(copy).modelText(); },
            u"/tmp/a.txt"_qs,
            {},
            DocumentForm{}};
}

// A key as the window system delivers it: pressed, then released.
void typeKeys(benchmark::State &state, EditBox *box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_qs);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_qs);
    for (auto _ : state) {
        QCoreApplication::sendEvent(box, &press);
        QCoreApplication::sendEvent(box, &release);
    }
}

void keyWithoutCopy(benchmark::State &state)
{
    typeKeys(state, documentBox(state.range(0)));
}

void keyWithCopy(benchmark::State &state)
{
    EditBox *box = documentBox(state.range(0));
    RecoveryKeeper keeper([box] { return documentOf(box); }, benchStateFolder(), {});
    const QMetaObject::Connection changes = QObject::connect(box,
                                                             &EditBox::Change,
                                                             &keeper,
                                                             &RecoveryKeeper::documentChanged);
    typeKeys(state, box);
    QObject::disconnect(changes);
    keeper.documentUnchanged();
}

// The window's part when the copy is due: the document is copied and handed to the writer.
void copyDue(benchmark::State &state)
{
    EditBox *box = documentBox(state.range(0));
    RecoveryKeeper keeper([box] { return documentOf(box); }, benchStateFolder(), {});
    for (auto _ : state) {
        keeper.keepNow();
        state.PauseTiming();
        keeper.waitForWriting();
        state.ResumeTiming();
    }
    keeper.documentUnchanged();
}

// The writer's part: encoding, the checksum and the atomic write.
void copyWrite(benchmark::State &state)
{
    const QString path = recoveryCopyPath(benchStateFolder().ensure(), ProcessIdentity::current());
    const RecoveryCopy copy{sampleDocument(state.range(0)),
                            u"/tmp/a.txt"_qs,
                            {},
                            DocumentForm{},
                            {},
                            {}};
    for (auto _ : state)
        writeRecoveryCopy(path, copy);
    QFile::remove(path);
}

constexpr int k1M = 1 << 20;

} // namespace

BENCHMARK(keyWithoutCopy)->Arg(k1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(keyWithCopy)->Arg(k1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyDue)->Arg(k1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyWrite)->Arg(k1M)->Unit(benchmark::kMicrosecond);

KTPON_BENCHMARK_MAIN_WITH_APP()
