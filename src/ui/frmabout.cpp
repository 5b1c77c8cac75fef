#include "ui/frmabout.h"

#include "ui/page.h"
#include "ui/platform.h"
#include "ui/toolwindow.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kCaptionSuffix = u"のﾊﾞｰｼﾞｮﾝ情報";
constexpr QStringView kNotice = u"無保証のフリーソフトウェアです";

QString versionLine(const QString &title, const ProgramVersion &version)
{
    return u"%1   Version %2.%3.%4"_s.arg(title,
                                          QString::number(version.major),
                                          QString::number(version.minor),
                                          QString::number(version.revision));
}

} // namespace

frmAbout::frmAbout(const Platform &platform)
    : QDialog(nullptr, toolWindowFlags())
{
    setFixedSize(twipsToPixels(5205), twipsToPixels(1035));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint screenOrigin = screen ? screen->geometry().topLeft() : QPoint();
    move(screenOrigin + QPoint(twipsToPixels(2340), twipsToPixels(1935)));
    createControls();
    Form_Load(platform);
}

void frmAbout::createControls()
{
    cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setGeometry(twipsRect(3600, 120, 1380, 345));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    lblTitle = new QLabel(this);
    lblTitle->setGeometry(twipsRect(300, 180, 3165, 600));
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTitle->setTextFormat(Qt::PlainText);
    // Black text, on white so that a dark theme's dialog colours leave it readable.
    showAsPage(*lblTitle);
}

void frmAbout::Form_Load(const Platform &platform)
{
    setWindowTitle(u"%1%2"_s.arg(platform.title(), kCaptionSuffix));
    lblTitle->setText(
        u"%1\r\n\r\n%2"_s.arg(versionLine(platform.title(), platform.version()), kNotice));
    // The design's height holds three lines of the original's small font only: the label grows
    // downwards, within the box, so that the notice line is not cut off.
    const int needed = qMin(lblTitle->sizeHint().height(), height() - lblTitle->y());
    lblTitle->resize(lblTitle->width(), qMax(lblTitle->height(), needed));
}

void frmAbout::cmdOK_Click()
{
    close();
}

void frmAbout::reject()
{
    // Esc: OK is the cancel button as well.
    cmdOK->click();
}

void frmAbout::closeEvent(QCloseEvent *e)
{
    // QDialog would turn the close into a reject, which presses OK and closes again.
    e->accept();
    emit unloaded();
}
