#pragma once

#include "core/form1.h"
#include "support/scriptedplatform.h"

#include <QTemporaryDir>

// One running editor for a test: a scripted platform over a temporary program folder, the main
// window with the real command wiring. start() runs the start-up and shows the window active.
class AppFixture
{
public:
    AppFixture();
    // A run of the program in a folder that an earlier run used: a restart.
    explicit AppFixture(const QString &programFolder);
    ~AppFixture();

    void start();
    // A path in the program folder.
    QString path(const QString &name) const;
    EditBox &box() const { return *form.NowTextBox; }

    QTemporaryDir folder;  // unused on a restart
    ScriptedPlatform platform;
    Form1 form;
};
