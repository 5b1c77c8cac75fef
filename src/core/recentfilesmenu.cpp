#include "core/recentfilesmenu.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// About as wide as sixty characters of the menu's font: a long path is shortened in the middle,
// which keeps the drive or the top folders and the file's name.
constexpr int kCaptionWidthInCharacters = 60;

} // namespace

RecentFilesMenu::RecentFilesMenu(QMenu &menu, QAction *before)
    : QObject(&menu)
    , m_menu(menu)
    , m_before(before)
{}

void RecentFilesMenu::show(const QStringList &files)
{
    qDeleteAll(m_items);
    m_items.clear();
    for (int i = 0; i < files.size(); ++i) {
        QAction *item = new QAction(caption(i + 1, files[i]), &m_menu);
        const QString path = files[i];
        connect(item, &QAction::triggered, this, [this, path] { emit chosen(path); });
        m_menu.insertAction(m_before, item);
        m_items << item;
    }
    if (!files.isEmpty())
        m_items << m_menu.insertSeparator(m_before);
}

QString RecentFilesMenu::caption(int number, const QString &path) const
{
    const QFontMetrics metrics(m_menu.font());
    const QString shown = metrics.elidedText(QDir::toNativeSeparators(path),
                                             Qt::ElideMiddle,
                                             metrics.averageCharWidth() * kCaptionWidthInCharacters);
    // "&&" is a "&" of the path; the one before the number makes it the access key.
    return u"&%1 %2"_s.arg(number).arg(QString(shown).replace(u'&', u"&&"_s));
}
