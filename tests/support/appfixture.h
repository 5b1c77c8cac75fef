#pragma once

#include "core/form1.h"
#include "core/recoverykeeper.h"
#include "core/statefolder.h"
#include "support/scriptedplatform.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// One running editor for a test: a scripted platform over a temporary program folder, the main
// window with the real command wiring. start() runs the start-up and shows the window active.
class AppFixture
{
public:
    AppFixture();
    // A run of the program in a folder that an earlier run used: a restart. The recovery copy is
    // kept with the timing given.
    explicit AppFixture(const QString &programFolder, RecoveryKeeper::Timing recoveryTiming = {});
    ~AppFixture();

    void start();
    // A path in the program folder.
    QString path(const QString &name) const;
    // The program's state folder, in the program folder, so that a restart finds what the run
    // before left, and no test sees another's.
    StateFolder state() const { return StateFolder(path(QStringLiteral("state/ktpon5"))); }
    EditBox &box() const { return *form.NowTextBox; }
    // Chooses File > Open and picks path in the open dialog.
    void openThroughMenu(const QString &path);
    // The prompt of the one dialog shown, once it is known to be a message box with the OK button
    // and title (the program's title when empty) that belongs to owner (the main window when
    // null); otherwise what it is instead, so that a comparison with the prompt expected fails and
    // says why.
    QString onlyMessage(const QString &title = {}, const QWidget *owner = nullptr) const;

    QTemporaryDir folder; // unused on a restart
    ScriptedPlatform platform;
    Form1 form;
};

// Runs work on the modal dialog of type T as soon as it is shown, for tests of the real dialogs.
// When none or another one is shown, the test fails and that dialog is rejected, so the test
// cannot hang.
template<typename T>
void whenModalShown(std::function<void(T &)> work)
{
    QTimer::singleShot(0, [work] {
        QWidget *modal = QApplication::activeModalWidget();
        if (T *dialog = qobject_cast<T *>(modal)) {
            work(*dialog);
            return;
        }
        QTest::qFail("the expected modal dialog is not shown", __FILE__, __LINE__);
        if (auto *other = qobject_cast<QDialog *>(modal))
            other->reject();
    });
}
