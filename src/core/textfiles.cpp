#include "core/textfiles.h"

#include "core/failures.h"
#include "core/filesaver.h"
#include "core/form1.h"
#include "text/encodingchoices.h"
#include "text/htmlcharset.h"
#include "ui/commondialog.h"
#include "ui/editbox.h"
#include "ui/platform.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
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

constexpr QStringView kAsReferences = u"&&#x…; で書く";
constexpr QStringView kAsUtf8 = u"UTF-8 で保存";
constexpr QStringView kRewriteDeclaration
    = u"文書の中の文字コードの宣言（%1）を %2 に書き換えますか?";

// The name the save dialog gives an encoding; the open dialog's for one it does not offer (UTF-16
// without a byte-order mark, which a file read as such is written in again).
QString encodingName(FileEncoding encoding)
{
    for (const SaveEncodingChoice &choice : kSaveEncodingChoices) {
        if (choice.encoding == encoding)
            return choice.name.toString();
    }
    for (const OpenEncodingChoice &choice : kOpenEncodingChoices) {
        if (choice.encoding == encoding)
            return choice.name.toString();
    }
    return {};
}

QString unencodablePrompt(const QList<Cp932Unencodable> &unencodable, FileEncoding encoding)
{
    const char32_t first = unencodable.constFirst().codePoint;
    return u"この文書には %1 で保存できない文字が %2 個あります（最初の文字: %3）。\r\n"
           u"&#x…; で書く: HTML の数値文字参照に置き換えて保存します\r\n"
           u"UTF-8 で保存: すべての文字を保てる UTF-8 で保存します\r\n"
           u"キャンセル: 保存しません"_s.arg(encodingName(encoding))
               .arg(unencodable.size())
               .arg(QString::fromUcs4(&first, 1));
}

// The encodings that the save dialog offers for a document in form: its own among them.
QList<FileEncoding> saveEncodings(const FileForm &form)
{
    QList<FileEncoding> encodings;
    for (const SaveEncodingChoice &choice : kSaveEncodingChoices)
        encodings << choice.encoding;
    if (!encodings.contains(form.encoding))
        encodings << form.encoding;
    return encodings;
}

// Sets the save dialog's fields to the form, with the encodings offered.
void offerForms(CommonDialog &dialog, const QList<FileEncoding> &encodings, const FileForm &form)
{
    dialog.encodingChoices.clear();
    for (FileEncoding encoding : encodings)
        dialog.encodingChoices << encodingName(encoding);
    dialog.encodingIndex = int(encodings.indexOf(form.encoding));
    dialog.lineBreakChoices.clear();
    for (const LineBreakChoice &choice : kLineBreakChoices) {
        if (choice.lineBreaks == form.lineBreaks)
            dialog.lineBreakIndex = int(dialog.lineBreakChoices.size());
        dialog.lineBreakChoices << choice.name.toString();
    }
}

FileForm chosenForm(const CommonDialog &dialog, const QList<FileEncoding> &encodings)
{
    return {encodings.value(dialog.encodingIndex, FileEncoding::Cp932),
            kLineBreakChoices.at(std::clamp(dialog.lineBreakIndex, 0, 1)).lineBreaks};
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

TextFiles::Read TextFiles::ReadTextFile(const QString &path, std::optional<FileEncoding> chosen)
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
    return Read{Read::Outcome::Read, readFileText(read.value(), chosen), identity, {}};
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
    dialog.InitDir = dialogFolder();
    dialog.encodingChoices.clear();
    for (const OpenEncodingChoice &choice : kOpenEncodingChoices)
        dialog.encodingChoices << choice.name.toString();
    dialog.encodingIndex = 0;
    dialog.lineBreakChoices.clear();
    if (!dialog.ShowOpen())
        return -1;
    m_lastFolder = QFileInfo(dialog.FileName).absolutePath();
    const int chosen = std::clamp(dialog.encodingIndex, 0, int(kOpenEncodingChoices.size()) - 1);
    return OpenFile(dialog.FileName, box, kOpenEncodingChoices.at(chosen).encoding);
}

int TextFiles::OpenFile(const QString &path, EditBox &box, std::optional<FileEncoding> chosen)
{
    Read read = ReadTextFile(path, chosen);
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
    dialog.InitDir = dialogFolder();
    const DocumentForm &current = m_form.document().form();
    const QList<FileEncoding> encodings = saveEncodings(current.form);
    offerForms(dialog, encodings, current.form);
    if (!dialog.ShowSave())
        return -1;
    m_lastFolder = QFileInfo(dialog.FileName).absolutePath();

    // A form of its own is written anew: the kept bytes of lines belong to the old one.
    const FileForm chosen = chosenForm(dialog, encodings);
    const DocumentForm form = chosen == current.form ? current : DocumentForm{chosen, {}};
    const QString written = declarationRewritten(text, chosen).value_or(text);
    const HourglassScope hourglass(m_form.platform());
    return saveDocument(dialog.FileName, written, form) ? 0 : -1;
}

QString TextFiles::dialogFolder() const
{
    const QString file = m_form.NowFile();
    return file.isEmpty() ? m_lastFolder : QFileInfo(file).absolutePath();
}

std::optional<QString> TextFiles::declarationRewritten(const QString &text, const FileForm &form)
{
    const std::optional<HtmlCharsetDeclaration> declared = findHtmlCharsetDeclaration(text, form);
    const QString label = htmlCharsetLabel(form.encoding).toString();
    if (!declared || declared->namesEncoding || label.isEmpty())
        return std::nullopt;
    if (m_form.platform().msgBox(kRewriteDeclaration.arg(declared->label, label),
                                 {MsgButtons::YesNo, MsgAnswer::Yes})
        != MsgAnswer::Yes)
        return std::nullopt;
    // Through the box, so that the document shows what is written and Undo takes it back.
    EditBox &box = *m_form.NowTextBox;
    box.setSelStart(int(declared->position));
    box.setSelLength(int(declared->length));
    box.setSelText(label);
    return box.Text();
}

int TextFiles::SaveNow(const QString &text)
{
    const QString path = m_form.NowFile();
    if (path.isEmpty())
        return SaveWithDialog(m_form.CommonDialog1, text);
    return mayOverwriteNowFile() && saveDocument(path, text, m_form.document().form()) ? 0 : -1;
}

bool TextFiles::saveDocument(const QString &path, const QString &text, const DocumentForm &form)
{
    Document &document = m_form.document();
    const std::optional<Written> written = writeTextFile(path, text, form);
    if (!written)
        return false;
    if (written->result.ok()) {
        document.saved(path, written->form, written->result.value());
        return true;
    }
    const FileFailure &failure = written->result.failure();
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

// Writes the text in the form, with one final line break. Characters that the form's encoding
// cannot hold are never dropped silently: the user chooses first to write them as references or
// to write the whole document as UTF-8, which holds every character. A whole copy of the old or
// the new text is on disk at every moment of the write; a failed write leaves the old file as it
// was, or names the backup that holds its old text.
std::optional<TextFiles::Written> TextFiles::writeTextFile(const QString &path,
                                                           const QString &text,
                                                           DocumentForm form)
{
    const QList<Cp932Unencodable> unencodable = findUnencodable(text, form.form.encoding);
    if (!unencodable.isEmpty()) {
        const MsgAnswer answer
            = m_form.platform().msgBox(unencodablePrompt(unencodable, form.form.encoding),
                                       MsgChoices(MsgButtons::YesNoCancel, MsgAnswer::Yes)
                                           .labelled(kAsReferences.toString(), kAsUtf8.toString()));
        if (answer == MsgAnswer::No)
            form = DocumentForm{{FileEncoding::Utf8, form.form.lineBreaks}, {}};
        else if (answer != MsgAnswer::Yes)
            return std::nullopt;
    }
    const QByteArray bytes = fileBytesFromText(text, form, Cp932Replacement::HtmlNumericReference);
    return Written{FileSaver(m_state).save(path, bytes), std::move(form)};
}
