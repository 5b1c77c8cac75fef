// The floor of the editor's stack: the least a Qt 6 Widgets program must do to show a main
// window with a menu bar and a plain text edit holding the CP932 file given on the command line.
// The start-up benchmark measures the editor against it.

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <iconv.h>

namespace {

QString decodeCp932(QByteArray bytes)
{
    const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    char *in = bytes.data();
    char *out = reinterpret_cast<char *>(text.data());
    size_t inLeft = size_t(bytes.size());
    size_t outLeft = size_t(text.size()) * 2;
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
        ++in; // a byte that is no character is left out
        --inLeft;
    }
    iconv_close(cd);
    text.truncate(qsizetype(out - reinterpret_cast<char *>(text.data())) / 2);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Open"));
    file->addAction(QStringLiteral("Save"));
    file->addAction(QStringLiteral("Exit"), &app, &QApplication::quit);
    auto *edit = new QPlainTextEdit;
    window.setCentralWidget(edit);
    if (argc > 1) {
        QFile input(QString::fromLocal8Bit(argv[1]));
        if (input.open(QIODevice::ReadOnly))
            edit->setPlainText(decodeCp932(input.readAll()));
        window.setWindowTitle(input.fileName());
    }
    // The editor's window size, so that both programs lay out and paint the same area.
    window.resize(469, 340 + window.menuBar()->sizeHint().height());
    window.show();
    return app.exec();
}
