#include "core/textfiles.h"

#include "core/failures.h"
#include "core/form1.h"
#include "text/textformat.h"
#include "ui/commondialog.h"
#include "ui/editbox.h"
#include "ui/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

FileBytes readRegularFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {std::nullopt, describe(Failure::FileNotFound, path)};
    if (info.isDir())
        return {std::nullopt, describe(Failure::IsFolder, path)};
    if (!info.isFile())
        return {std::nullopt, describe(Failure::NotRegularFile, path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, describeFileError(file, path, false)};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, describeFileError(file, path, false)};
    return {bytes, {}};
}

TextFiles::TextFiles(Form1 &form)
    : m_form(form)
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
            return Read{Read::Outcome::HandedOff, {}, {}};
        }
        platform.msgBox(kNoLargeFileEditor.toString(), MsgButtons::Ok);
    }

    // Taken before the bytes are read: a change made while reading then shows as a change.
    const std::optional<FileIdentity> identity = fileIdentity(path);
    const FileBytes read = readRegularFile(path);
    if (!read.bytes)
        return Read{Read::Outcome::Failed, {}, read.failure};
    FileText file = readFileText(*read.bytes);
    m_form.NowFile = path;
    m_form.nowFileIdentity = identity;
    m_form.documentForm = std::move(file.form);
    return Read{Read::Outcome::Read, std::move(file.text), {}};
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

    const Read read = ReadTextFile(dialog.FileName);
    if (read.outcome != Read::Outcome::Read) {
        if (read.outcome == Read::Outcome::Failed)
            showFailure(m_form.platform(), read.failure);
        return -1;
    }
    box.setText(read.text);
    m_form.markUnchanged();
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
    if (!reportWrite(writeTextFile(dialog.FileName, text)))
        return -1;
    m_form.NowFile = dialog.FileName;
    m_form.markUnchanged();
    return 0;
}

int TextFiles::SaveNow(const QString &text)
{
    if (m_form.NowFile.isEmpty())
        return SaveWithDialog(m_form.CommonDialog1, text);
    if (!mayOverwriteNowFile() || !reportWrite(writeTextFile(m_form.NowFile, text)))
        return -1;
    m_form.markUnchanged();
    return 0;
}

bool TextFiles::mayOverwriteNowFile()
{
    const std::optional<FileIdentity> now = fileIdentity(m_form.NowFile);
    if (!now || now == m_form.nowFileIdentity) // a deleted file is simply written again
        return true;
    return m_form.platform().msgBox(kChangedElsewhere.arg(m_form.NowFile), MsgButtons::YesNo)
           == MsgAnswer::Yes;
}

// Writes the text in the document's form, with one final line break. Characters that CP932
// cannot hold are never dropped silently: in a CP932 document the user chooses how to write them
// first; the other encodings hold every character. A whole copy of the old or the new text is on
// disk at every moment of the write; a failed write leaves the old file as it was, or names the
// backup that holds its old text.
TextFiles::Written TextFiles::writeTextFile(const QString &path, const QString &text)
{
    Platform &platform = m_form.platform();
    Cp932Replacement policy = Cp932Replacement::QuestionMark;
    const bool cp932 = m_form.documentForm.form.encoding == FileEncoding::Cp932;
    const QList<Cp932Unencodable> unencodable = cp932 ? findUnencodableCp932(text)
                                                      : QList<Cp932Unencodable>();
    if (!unencodable.isEmpty()) {
        switch (platform.msgBox(unencodablePrompt(unencodable), MsgButtons::YesNoCancel)) {
        case MsgAnswer::Yes:
            policy = Cp932Replacement::HtmlNumericReference;
            break;
        case MsgAnswer::No:
            break;
        default:
            return Written{Written::Outcome::Cancelled, {}};
        }
    }

    const SaveResult saved = FileSaver().save(path,
                                              fileBytesFromText(text, m_form.documentForm, policy));
    // What this program left on disk is no change of another program's. A saved path becomes
    // NowFile, or already is; a failed one stays NowFile only if it was.
    if (saved.identity && (saved.saved || path == m_form.NowFile))
        m_form.nowFileIdentity = saved.identity;
    if (!saved.saved)
        return Written{Written::Outcome::Failed, saved.failure};
    return Written{Written::Outcome::Written, {}};
}

bool TextFiles::reportWrite(const Written &written)
{
    if (written.outcome == Written::Outcome::Failed)
        showFailure(m_form.platform(), written.failure);
    return written.outcome == Written::Outcome::Written;
}
