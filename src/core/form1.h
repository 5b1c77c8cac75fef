#pragma once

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

    // Runs before the first show: the loading() steps, settings, the snapshot cleared.
    void Form_Load();
    // Places the document's box over the whole client area; the word-wrap switch calls it too.
    void Form_Resize();
    // The edit box with the keyboard focus in the active window, or nullptr.
    EditBox *focusedBox() const;
    // Tells the user that a command found no focused edit box to work on.
    void showNoFocusedBox() const;
    Platform &platform() const { return m_platform; }

    // The caption forms; the caption is set only through these.
    void showPlainCaption();  // DefaultCaption - NowFile
    void showMarkedCaption(); // * DefaultCaption - NowFile
    void showBareCaption();   // DefaultCaption

    // The undo snapshot: the text and caret of NowTextBox.
    void takeSnapshot();
    // Takes the snapshot, then puts text in place of the focused control's selection; with no
    // focused control it says so. The steps of the commands that insert a generated text.
    void insertAtFocusedControl(const QString &text);
    void clearSnapshot() { tmptxt.reset(); }

    // Document state.
    QString NowFile;
    QString DefaultCaption;
    bool ChgFlg = false;
    std::optional<QString> tmptxt; // no value: no snapshot
    int tmpcur = 0;
    EditBox *NowTextBox = nullptr;

    EditBox *Text1 = nullptr; // wraps at the right edge
    EditBox *Text2 = nullptr; // does not wrap; hidden at start
    CommonDialog CommonDialog1;

    QMenu *menFile = nullptr;
    QAction *menFileSinki = nullptr;
    QAction *menFileOpen = nullptr;
    QAction *menFileUwagaki = nullptr;
    QAction *menFileSave = nullptr;
    QAction *menFileLine1 = nullptr;
    QAction *menFileClose = nullptr;

    QMenu *menHenshu = nullptr;
    QAction *menHenshuUndo = nullptr;
    QAction *menLine1 = nullptr;
    QAction *menHenshuCut = nullptr;
    QAction *menHenshuCopy = nullptr;
    QAction *menHenshuPaste = nullptr;
    QAction *menHenshuDelete = nullptr;
    QAction *menLine2 = nullptr;
    QAction *menHenshuSelall = nullptr;
    QAction *menHenshuSelfro = nullptr;
    QAction *menHenshuSelbac = nullptr;
    QAction *menLine5 = nullptr;
    QAction *menHenshuWrap = nullptr;

    QMenu *menShosiki = nullptr;
    QAction *menShosikiFont = nullptr;
    QAction *menShosikiBack = nullptr;

    QMenu *menToola = nullptr;
    QAction *menToolReplace = nullptr;
    QAction *menToolGyou = nullptr;
    QMenu *menToolCount = nullptr;
    QAction *menToolCountAll = nullptr;
    QAction *menToolCountSelect = nullptr;
    QAction *menToolCountGyou = nullptr;
    QAction *menLine3 = nullptr;
    QAction *menToolInsert = nullptr;
    QMenu *menToolHtml = nullptr;
    QAction *menToolHtmlColor = nullptr;
    QAction *menToolHtmlGrade = nullptr;
    QAction *menLine4 = nullptr;
    QAction *menToolHtmlNtob = nullptr;
    QAction *menToolHtmlBton = nullptr;
    QAction *menToolDate = nullptr;

    QMenu *menHelp = nullptr;
    QAction *menHelpMokuji = nullptr;
    QAction *menHelpVersion = nullptr;

signals:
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
    void setCaption(const QString &caption);
    void Text1_Change();

    Platform &m_platform;
};
