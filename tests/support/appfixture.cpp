#include "support/appfixture.h"

#include "commands.h"
#include "ui/editbox.h"
#include "ui/japaneseui.h"

#include <QTest>

AppFixture::AppFixture()
    : AppFixture(QString())
{}

AppFixture::AppFixture(const QString &programFolder)
    : platform(programFolder.isEmpty() ? folder.path() : programFolder)
    , form(platform)
{
    installJapaneseFontSubstitutes();
    connectCommands(form);
}

AppFixture::~AppFixture()
{
    if (!platform.allAnswersUsed())
        QTest::qFail("a scripted answer was never asked for", __FILE__, __LINE__);
}

void AppFixture::start()
{
    form.Form_Load();
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        QTest::qFail("the main window did not become active", __FILE__, __LINE__);
    form.NowTextBox->setFocus();
}

QString AppFixture::path(const QString &name) const
{
    return platform.programFolder() + u'/' + name;
}
