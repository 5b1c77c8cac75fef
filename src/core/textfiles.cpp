#include "core/textfiles.h"

#include "core/failures.h"
#include "core/filesaver.h"
#include "core/form1.h"
#include "ui/commondialog.h"
#include "ui/editbox.h"
#include "ui/platform.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kFilter
    = u"テキストファイル(*.txt)|*.txt|HTMLファイル(*.htm;*.html)|*.htm;*.html";
constexpr QStringView kNoLargeFileEditor = u"お兄ちゃんが見つかりません";
constexpr QStringView kChangedElsewhere
    = u"ファイル %1 は、開いた後でほかのプログラムによって変更されています。上書きしますか?";

// The editors that take over a file too large for this one, in order of preference.
QStringList largeFileEditors()
{
#ifdef Q_OS_WIN
    return {u"notepad.exe"_s};
#else
    return {u"gnome-text-editor"_s,
            u"gedit"_s,
            u"kwrite"_s,
            u"kate"_s,
            u"mousepad"_s,
            u"featherpad"_s,
            u"pluma"_s,
            u"xed"_s};
#endif
}

QString unencodablePrompt(const QList<Cp932Unencodable> &unencodable)
{
    const char32_t first = unencodable.constFirst().codePoint;
    return u"この文書には Shift-JIS で保存できない文字が %1 個あります（最初の文字: %2）。\r\n"
           u"はい: HTML の数値文字参照（&#x…;）に置き換えて保存します\r\n"
           u"いいえ: 「?」に置き換えて保存します\r\n"
           u"キャンセル: 保存しません"_s.arg(unencodable.size())
               .arg(QString::fromUcs4(&first, 1));
}

} // namespace

TextFiles::TextFiles(Form1 &form, StateFolder state)
    : m_form(form)
    , m_state(std::move(state))
{}

bool TextFiles::handOffLargeFile(const QString &path)
{
    // Absolute, so that the other editor never reads a name beginning with "-" as an option; with
    // the system's separators, as its own programs expect.
    const QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    for (const QString &editor : largeFileEditors()) {
        if (m_form.platform().startProgram(editor, {absolute}))
            return true;
    }
    return false;
}

TextFiles::Read TextFiles::ReadTextFile(const QString &path)
{
    Platform &platform = m_form.platform();
    const HourglassScope hourglass(platform);
    const QFileInfo info(path);
    if (info.isFile() && info.size() > SizeLimit) {
        if (handOffLargeFile(path)) {
            platform.endProgram();
            return Read{Read::Outcome::HandedOff, {}, {}, {}};
        }
        platform.msgBox(kNoLargeFileEditor.toString(), MsgButtons::Ok);
    }

    // Taken before the bytes are read: a change made while reading then shows as a change.
    const std::optional<FileIdentity> identity = fileIdentity(path);
    const FileResult<QByteArray> read = readRegularFile(path);
    if (!read)
        return Read{Read::Outcome::Failed, {}, {}, read.failure()};
    return Read{Read::Outcome::Read, readFileText(read.value()), identity, {}};
}

void TextFiles::showRead(const QString &path, Read read, EditBox &box)
{
    box.setText(read.file.text);
    m_form.document().opened(path, std::move(read.file.form), read.identity);
}

int TextFiles::OpenWithDialog(CommonDialog &dialog, EditBox &box)
{
    dialog.CancelError = true;
    dialog.DialogTitle = u"ファイルを開く"_s;
    dialog.Flags = CommonDialog::FlagHideReadOnly;
    dialog.Filter = kFilter.toString();
    dialog.FilterIndex = 1;
    dialog.FileName.clear();
    if (!dialog.ShowOpen())
        return -1;
    return OpenFile(dialog.FileName, box);
}

int TextFiles::OpenFile(const QString &path, EditBox &box)
{
    Read read = ReadTextFile(path);
    if (read.outcome != Read::Outcome::Read) {
        if (read.failure)
            showFailure(m_form.platform(), *read.failure);
        return -1;
    }
    showRead(path, std::move(read), box);
    m_form.clearSnapshot();
    return 0;
}

int TextFiles::SaveWithDialog(CommonDialog &dialog, const QString &text)
{
    dialog.CancelError = true;
    dialog.Flags = CommonDialog::FlagOverwritePrompt | CommonDialog::FlagHideReadOnly;
    dialog.DialogTitle = u"名前を付けて保存"_s;
    dialog.Filter = kFilter.toString();
    dialog.FilterIndex = 1;
    dialog.FileName.clear();
    if (!dialog.ShowSave())
        return -1;

    const HourglassScope hourglass(m_form.platform());
    return saveDocument(dialog.FileName, text) ? 0 : -1;
}

int TextFiles::SaveNow(const QString &text)
{
    const QString path = m_form.NowFile();
    if (path.isEmpty())
        return SaveWithDialog(m_form.CommonDialog1, text);
    return mayOverwriteNowFile() && saveDocument(path, text) ? 0 : -1;
}

bool TextFiles::saveDocument(const QString &path, const QString &text)
{
    Document &document = m_form.document();
    const DocumentForm form = document.form();
    const Written written = writeTextFile(path, text, form);
    if (!written)
        return false;
    if (written->ok()) {
        document.saved(path, form, written->value());
        return true;
    }
    const FileFailure &failure = written->failure();
    // What this program left on disk is no change of another program's.
    if (failure.oldContents == FileFailure::OldContents::PutBack && path == document.file())
        document.fileKept(failure.fileNow);
    showFailure(m_form.platform(), failure);
    return false;
}

bool TextFiles::mayOverwriteNowFile()
{
    const Document &document = m_form.document();
    const std::optional<FileIdentity> now = fileIdentity(document.file());
    if (!now || now == document.fileIdentity()) // a deleted file is simply written again
        return true;
    return m_form.platform().msgBox(kChangedElsewhere.arg(document.file()),
                                    {MsgButtons::YesNo, MsgAnswer::No})
           == MsgAnswer::Yes;
}

// Writes the text in the document's form, with one final line break. Characters that CP932
// cannot hold are never dropped silently: in a CP932 document the user chooses how to write them
// first; the other encodings hold every character. A whole copy of the old or the new text is on
// disk at every moment of the write; a failed write leaves the old file as it was, or names the
// backup that holds its old text.
TextFiles::Written TextFiles::writeTextFile(const QString &path,
                                            const QString &text,
                                            const DocumentForm &form)
{
    Platform &platform = m_form.platform();
    Cp932Replacement policy = Cp932Replacement::QuestionMark;
    const bool cp932 = form.form.encoding == FileEncoding::Cp932;
    const QList<Cp932Unencodable> unencodable = cp932 ? findUnencodableCp932(text)
                                                      : QList<Cp932Unencodable>();
    if (!unencodable.isEmpty()) {
        switch (platform.msgBox(unencodablePrompt(unencodable),
                                {MsgButtons::YesNoCancel, MsgAnswer::Yes})) {
        case MsgAnswer::Yes:
            policy = Cp932Replacement::HtmlNumericReference;
            break;
        case MsgAnswer::No:
            break;
        default:
            return std::nullopt;
        }
    }
    return FileSaver(m_state).save(path, fileBytesFromText(text, form, policy));
}
