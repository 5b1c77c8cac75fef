#include "tools/frmhtmluser.h"

#include "core/fileio.h"
#include "core/form1.h"
#include "tools/snippetfile.h"
#include "ui/editbox.h"
#include "ui/platform.h"
#include "ui/toolwindow.h"
#include "ui/twips.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kCaption = u"挿入";
constexpr QStringView kDefaultFileName = u"InstDat.txt";
constexpr QStringView kCannotOpenDefault = u"InstDat.txt が開けません";
constexpr QStringView kOpenTitle = u"ファイルを開く";
constexpr QStringView kOpenFilter = u"テキストファイル(*.txt)|*.txt";
constexpr qsizetype kShownNameLength = 200; // characters of a name that the list draws
constexpr int kNameRole = Qt::UserRole;

// The lines of the snippet file at path, or nullopt when it cannot be opened or read. The file is
// closed again before this returns.
std::optional<QStringList> readSnippetFile(const QString &path)
{
    const FileResult<QByteArray> read = readRegularFile(path);
    if (!read)
        return std::nullopt;
    return snippetFileLines(read.value());
}

} // namespace

frmHtmlUser::frmHtmlUser(Form1 &form)
    : ToolDialog(kCaption.toString(), 4845, 3855)
    , Dialog(form.platform())
    , m_form(form)
{
    createControls();
}

void frmHtmlUser::createControls()
{
    lblSansho = new QLabel(this);
    lblSansho->move(twipsRect(60, 120, 0, 0).topLeft());
    cmdSansho = addButton(u"参照"_s, twipsRect(3960, 60, 795, 315), &frmHtmlUser::cmdSansho_Click);
    List1 = new QListWidget(this);
    List1->setGeometry(twipsRect(60, 420, 1815, 3300));
    Text1 = new EditBox(EditBox::Wrap::AtRightEdge, this);
    Text1->setGeometry(twipsRect(1980, 420, 2775, 2835));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->installEventFilter(this);
    cmdOK = addButton(u"OK"_s, twipsRect(2280, 3420, 1215, 315), &frmHtmlUser::cmdOK_Click);
    btnCancel = addButton(u"キャンセル"_s,
                          twipsRect(3540, 3420, 1215, 315),
                          &frmHtmlUser::btnCancel_Click);
    setDefaultAndCancelButton(cmdOK);

    connect(List1, &QListWidget::itemSelectionChanged, this, &frmHtmlUser::List1_Click);
    // A double click selects the name first, which loads its body, and then inserts it.
    connect(List1, &QListWidget::itemDoubleClicked, this, &frmHtmlUser::cmdOK_Click);
}

QString frmHtmlUser::snippetName(const QListWidgetItem &item)
{
    return item.data(kNameRole).toString();
}

void frmHtmlUser::Form_Load()
{
    InstDatPath = m_form.platform().programFolder() + u'/' + kDefaultFileName.toString();
    showPath(InstDatPath);
    if (LoadInstList() < 0) {
        // The message speaks for this dialog: it shows over it, so the dialog is shown first.
        bringToFront(*this);
        m_form.platform().msgBox(kCannotOpenDefault.toString(), MsgButtons::Ok, {}, this);
        showPath(QString());
    }
}

int frmHtmlUser::LoadInstList()
{
    List1->clear();
    const std::optional<QStringList> lines = readSnippetFile(InstDatPath);
    if (!lines)
        return -1;
    for (const QString &name : snippetNames(*lines)) {
        const bool shortened = name.size() > kShownNameLength;
        auto *item = new QListWidgetItem(shortened ? name.first(kShownNameLength) + u'…' : name);
        item->setData(kNameRole, name);
        // The list cuts a long name at its edge.
        item->setToolTip(name);
        List1->addItem(item);
    }
    return 0;
}

void frmHtmlUser::showPath(const QString &path)
{
    lblSansho->setText(QDir::toNativeSeparators(path));
    lblSansho->adjustSize();
}

void frmHtmlUser::cmdSansho_Click()
{
    Dialog.CancelError = true;
    Dialog.DialogTitle = kOpenTitle.toString();
    Dialog.Flags = CommonDialog::FlagHideReadOnly;
    Dialog.Filter = kOpenFilter.toString();
    Dialog.FilterIndex = 1;
    Dialog.FileName.clear();
    if (!Dialog.ShowOpen())
        return;
    InstDatPath = Dialog.FileName;
    // A file that cannot be read leaves the list empty, without a message.
    LoadInstList();
    showPath(InstDatPath);
}

void frmHtmlUser::List1_Click()
{
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    if (selected.isEmpty())
        return;
    // A file that has gone since the list was read empties the preview.
    const std::optional<QStringList> lines = readSnippetFile(InstDatPath);
    Text1->setText(lines ? snippetBody(*lines, snippetName(*selected.constFirst())) : QString());
}

void frmHtmlUser::cmdOK_Click()
{
    bringToFront(m_form);
    m_form.takeSnapshot();
    m_form.NowTextBox->setSelText(Text1->Text());
}

bool frmHtmlUser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Text1 || event->type() != QEvent::KeyPress)
        return ToolDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        cmdOK->click();
        return true;
    }
    // The preview takes the key as a plain Enter, which is its line break.
    if (modifiers == Qt::ControlModifier)
        key->setModifiers(key->modifiers() & ~Qt::ControlModifier);
    return false;
}

void frmHtmlUser::btnCancel_Click()
{
    close();
}
