/*
 * Runs the File menu, the recent list, dropped files and two start-up steps on one object, which
 * leaves reading and writing documents to m_files. A command that would replace or close a
 * modified document goes through saveChangesFirst and stops when that returns false. The
 * document's stateSet signal brings an opened or saved file into the recent lists, so the commands
 * don't do that themselves.
 */
#include "core/filecommands.h"

#include "core/commandgroup.h"
#include "core/failures.h"
#include "core/filesaver.h"
#include "core/form1.h"
#include "core/recentfilesmenu.h"
#include "core/settingrec.h"
#include "text/tool.h"
#include "ui/editbox.h"
#include "ui/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kBackupLeftBehind
    = u"ファイル %1 の保存が途中で終わっています。保存前の内容はバックアップ %2 "
      u"に残してあります。ファイルの内容を確かめ、壊れていればバックアップから戻してください。";

} // namespace

FileCommands::FileCommands(Form1 &form, const StateFolder &state)
    : QObject(&form)
    , m_form(form)
    , m_state(state)
    , m_files(form, state)
    , m_recentMenu(new RecentFilesMenu(*form.menFile, form.menFileClose))
{
    connect(m_recentMenu, &RecentFilesMenu::chosen, this, &FileCommands::openRecentFile);
}

bool FileCommands::saveChangesFirst()
{
    const QString prompt = m_form.NowFile().isEmpty()
                               ? u"現在の内容を保存しますか"_s
                               : u"現在の内容を %1 に保存しますか"_s.arg(m_form.NowFile());
    switch (m_form.platform().msgBox(prompt, {MsgButtons::YesNoCancel, MsgAnswer::Yes})) {
    case MsgAnswer::Yes:
        // Only a result of 0 lets the caller go on, so a save that did not succeed keeps the
        // changed text in the window.
        return m_files.SaveNow(m_form.NowTextBox->Text()) == 0;
    case MsgAnswer::No:
        return true;
    // Cancel lands here, as does any answer other than Yes and No.
    default:
        return false;
    }
}

void FileCommands::menFileSinki_Click()
{
    if (m_form.ChgFlg() && !saveChangesFirst())
        return;
    m_form.showBareCaption();
    m_form.NowTextBox->setText(QString());
    // Comes after the text is emptied: should that mark the document as edited, the flag is reset
    // here.
    m_form.document().cleared();
}

void FileCommands::menFileOpen_Click()
{
    if (m_form.ChgFlg() && !saveChangesFirst())
        return;
    m_files.OpenWithDialog(m_form.CommonDialog1, *m_form.NowTextBox);
}

void FileCommands::menFileUwagaki_Click()
{
    m_files.SaveNow(m_form.NowTextBox->Text());
}

void FileCommands::menFileSave_Click()
{
    m_files.SaveWithDialog(m_form.CommonDialog1, m_form.NowTextBox->Text());
}

void FileCommands::menFileClose_Click()
{
    // Written before the prompt, so the settings are kept even when the user then cancels closing.
    writeSettingRec(settingsPath(), *m_form.NowTextBox);
    if (m_form.ChgFlg() && !saveChangesFirst())
        return;
    m_form.platform().endProgram();
}

void FileCommands::Text1_OLEDragDrop(const QStringList &paths)
{
    if (m_form.ChgFlg() && !saveChangesFirst())
        return;
    if (paths.isEmpty()) {
        showFailure(m_form.platform(), Failure::NoFileInDrop);
        forgetFile();
        return;
    }
    // Only the first of several dropped files is opened.
    TextFiles::Read read = m_files.ReadTextFile(paths.constFirst());
    switch (read.outcome) {
    case TextFiles::Read::Outcome::Read:
        m_files.showRead(paths.constFirst(), std::move(read), *m_form.NowTextBox);
        break;
    case TextFiles::Read::Outcome::Failed:
        // Relies on ReadTextFile filling in failure whenever the outcome is Failed.
        showFailure(m_form.platform(), *read.failure);
        forgetFile();
        break;
    // Nothing is shown or forgotten here: the document keeps its text and its file.
    case TextFiles::Read::Outcome::HandedOff:
        break;
    }
}

void FileCommands::openRecentFile(const QString &path)
{
    if (m_form.ChgFlg() && !saveChangesFirst())
        return;
    // As the open dialog gives it, for the caption and the messages.
    const QString file = QDir::toNativeSeparators(path);
    // The entry goes only if opening failed, the program is still running and the file is gone;
    // one that exists but can't be read stays listed. The list is given path as it came from the
    // menu, not the converted form: on Windows C:/a.txt is opened as C:\a.txt but removed as
    // C:/a.txt.
    if (m_files.OpenFile(file, *m_form.NowTextBox) != 0 && !m_form.platform().hasEnded()
        && !QFileInfo::exists(file))
        recentFiles().remove(path);
}

void FileCommands::showRecentFiles()
{
    m_recentMenu->show(recentFiles().files());
}

void FileCommands::rememberDocumentFile()
{
    // Of the document's verbs, only opened and saved leave it unmodified with a file.
    const Document &document = m_form.document();
    if (document.isModified() || document.file().isEmpty())
        return;
    recentFiles().add(document.file());
    const QString desktop = m_form.platform().desktopRecentFiles();
    if (!desktop.isEmpty())
        addToDesktopRecentFiles(desktop, document.file(), m_form.platform().now());
}

void FileCommands::forgetFile()
{
    m_form.document().fileLost();
    m_form.showBareCaption();
}

void FileCommands::openCommandLineFile()
{
    const QString argument = m_form.platform().commandLine();
    if (argument.isEmpty())
        return;
    // The whole command line is taken as one path, spaces included, once its quotes are dropped:
    // "C:\my notes.txt" becomes C:\my notes.txt.
    const QString path = ReplaceStr(argument, u"\"", u"");
    // Only a restored document is modified at this point of start-up; it is not thrown away.
    if (m_form.ChgFlg()) {
        m_form.platform()
            .msgBox(u"保存されていない文書を復元したため、%1 は開きませんでした。"_s.arg(path),
                    MsgButtons::Ok);
        return;
    }
    TextFiles::Read read = m_files.ReadTextFile(path);
    // With any other outcome the document stays as it is, and unlike a drop, a failed read shows
    // no message from here.
    if (read.outcome == TextFiles::Read::Outcome::Read)
        m_files.showRead(path, std::move(read), *m_form.NowTextBox);
}

void FileCommands::reportBackupsLeftBehind()
{
    // An earlier slot of the same signal may already have ended the program, and then no message
    // should follow.
    if (m_form.platform().hasEnded())
        return;
    // A refused folder is reported in place of its backups, which are not looked up.
    if (m_state.refused()) {
        showFailure(m_form.platform(), Failure::StateFolderNotOwn, m_state.path());
        return;
    }
    for (const LeftBackup &left : unreportedBackups(m_state)) {
        m_form.platform().msgBox(kBackupLeftBehind.arg(left.file, left.backup), MsgButtons::Ok);
        // Marked one by one, after the message has been answered: if the program dies while a box
        // is open, that backup is reported again at the next start.
        markReported(left);
    }
}

QString FileCommands::settingsPath()
{
    return settingRecPath(m_form.platform().programFolder());
}

RecentFiles FileCommands::recentFiles()
{
    return RecentFiles::ofProgramFolder(m_form.platform().programFolder());
}

void connectFileCommands(Form1 &form, const StateFolder &state)
{
    // Not deleted here: the constructor makes the window its parent, and Qt deletes children with
    // their parent.
    auto *files = new FileCommands(form, state);
    connectItems(files,
                 {{form.menFileSinki, &FileCommands::menFileSinki_Click},
                  {form.menFileOpen, &FileCommands::menFileOpen_Click},
                  {form.menFileUwagaki, &FileCommands::menFileUwagaki_Click},
                  {form.menFileSave, &FileCommands::menFileSave_Click},
                  {form.menFileClose, &FileCommands::menFileClose_Click}});
    // The close box runs the same command as Exit, so it too writes the settings and asks about
    // changes.
    QObject::connect(&form, &Form1::closeRequested, files, &FileCommands::menFileClose_Click);
    // Connected before reportBackupsLeftBehind, so the command-line file is dealt with before any
    // message about backups.
    QObject::connect(&form, &Form1::loading, files, &FileCommands::openCommandLineFile);
    QObject::connect(&form, &Form1::loading, files, &FileCommands::reportBackupsLeftBehind);
    QObject::connect(form.menFile, &QMenu::aboutToShow, files, &FileCommands::showRecentFiles);
    QObject::connect(&form.document(),
                     &Document::stateSet,
                     files,
                     &FileCommands::rememberDocumentFile);
    // A drop is opened once the drag has ended: the save prompt or a failure message shown
    // inside the drop would keep the program the drag came from waiting until it is answered.
    for (EditBox *box : {form.Text1, form.Text2}) {
        QObject::connect(box,
                         &EditBox::FileDropped,
                         files,
                         &FileCommands::Text1_OLEDragDrop,
                         Qt::QueuedConnection);
    }
}
