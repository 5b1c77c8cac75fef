#pragma once

#include "core/document.h"
#include "ui/commondialog.h"

#include <QMainWindow>

#include <optional>

class EditBox;
class Platform;
class QMenu;

// The main window: the one document, its two edit boxes and the menu bar. The document state is
// public because the dialogs share it.
class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit Form1(Platform &platform, QWidget *parent = nullptr);

    // Runs before the first show: the recovering() and loading() steps, settings, the snapshot
    // cleared.
    void Form_Load();
    // Places the document's box over the whole client area; the word-wrap switch calls it too.
    void Form_Resize();
    // The edit box with the keyboard focus in the active window, or nullptr.
    EditBox *focusedBox() const;
    // Tells the user that a command found no focused edit box to work on.
    void showNoFocusedBox();
    Platform &platform() { return m_platform; }

    // The caption forms; the caption is set only through these. The document's state sets the
    // plain or the marked one each time it is set.
    void showPlainCaption();  // DefaultCaption - NowFile
    void showMarkedCaption(); // * DefaultCaption - NowFile
    void showBareCaption();   // DefaultCaption

    // The undo snapshot: the text and caret of NowTextBox.
    void takeSnapshot();
    // Takes the snapshot, then puts text in place of the focused control's selection; with no
    // focused control it says so. The steps of the commands that insert a generated text.
    void insertAtFocusedControl(const QString &text);
    void clearSnapshot() { tmptxt.reset(); }

    // Document state. The file and the changed flag are the document's, which changes them.
    Document &document() { return m_document; }
    const QString &NowFile() const { return m_document.file(); }
    bool ChgFlg() const { return m_document.isModified(); }
    QString DefaultCaption;
    std::optional<QString> tmptxt; // no value: no snapshot
    int tmpcur = 0;
    EditBox *NowTextBox = nullptr;

    EditBox *Text1 = nullptr; // wraps at the right edge
    EditBox *Text2 = nullptr; // does not wrap; hidden at start
    CommonDialog CommonDialog1;

    // The menu members keep the program's romanised names; beside each, what it is in English.
    QMenu *menFile = nullptr;          // File
    QAction *menFileSinki = nullptr;   // shinki: New
    QAction *menFileOpen = nullptr;    // Open
    QAction *menFileUwagaki = nullptr; // uwagaki, overwrite: Save
    QAction *menFileSave = nullptr;    // Save As
    QAction *menFileLine1 = nullptr;   // separator
    QAction *menFileClose = nullptr;   // Exit

    QMenu *menHenshu = nullptr;         // henshū: Edit
    QAction *menHenshuUndo = nullptr;   // Undo
    QAction *menLine1 = nullptr;        // separator
    QAction *menHenshuCut = nullptr;    // Cut
    QAction *menHenshuCopy = nullptr;   // Copy
    QAction *menHenshuPaste = nullptr;  // Paste
    QAction *menHenshuDelete = nullptr; // Delete
    QAction *menLine2 = nullptr;        // separator
    QAction *menHenshuSelall = nullptr; // Select All
    QAction *menHenshuSelfro = nullptr; // select from the start up to the caret
    QAction *menHenshuSelbac = nullptr; // select from the caret to the end
    QAction *menLine5 = nullptr;        // separator
    QAction *menHenshuWrap = nullptr;   // Wrap at the Right Edge

    QMenu *menShosiki = nullptr;       // shoshiki: Format
    QAction *menShosikiFont = nullptr; // Font
    QAction *menShosikiBack = nullptr; // Background Colour

    QMenu *menToola = nullptr;             // Tools
    QAction *menToolReplace = nullptr;     // Find (and replace)
    QAction *menToolGyou = nullptr;        // gyō, line: Go to Line
    QMenu *menToolCount = nullptr;         // Character Count
    QAction *menToolCountAll = nullptr;    // the whole text
    QAction *menToolCountSelect = nullptr; // the selection
    QAction *menToolCountGyou = nullptr;   // gyō, line: Line Count
    QAction *menLine3 = nullptr;           // separator
    QAction *menToolInsert = nullptr;      // Insert (a snippet)
    QMenu *menToolHtml = nullptr;          // HTML
    QAction *menToolHtmlColor = nullptr;   // Colour "#xxxxxx"
    QAction *menToolHtmlGrade = nullptr;   // Gradient
    QAction *menLine4 = nullptr;           // separator
    QAction *menToolHtmlNtob = nullptr;    // line break to <BR>
    QAction *menToolHtmlBton = nullptr;    // <BR> to line break
    QAction *menToolHtmlBrowse = nullptr;  // View in the Browser
    QAction *menToolDate = nullptr;        // Date and Time

    QMenu *menHelp = nullptr;          // Help
    QAction *menHelpMokuji = nullptr;  // mokuji: Contents
    QAction *menHelpVersion = nullptr; // About (version information)

signals:
    // Form_Load is under way, before the loading() steps: a step that gives back a document that
    // an ended program left unsaved. The restored document stays modified.
    void recovering();
    // Form_Load is under way: the empty document and its caption are in place, the settings are
    // not yet applied. A step may end the program; Form_Load then stops.
    void loading();
    // The close box was clicked. The window stays open: only the Exit command ends the program.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void createEditBoxes();
    void createMenus();
    void showDocumentCaption();
    void setCaption(const QString &caption);
    void Text1_Change();

    Platform &m_platform;
    Document m_document;
};
