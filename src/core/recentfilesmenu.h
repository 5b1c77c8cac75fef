#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QMenu;

// The recent files as items of a menu, the way Windows programs list them: "&1 path", "&2 path",
// ... with the system's separators, a long path shortened in the middle, and a separator after
// them. They stand before a given item of the menu; an empty list shows nothing.
class RecentFilesMenu : public QObject
{
    Q_OBJECT
public:
    // A child of the menu; before: the item that the list stands in front of.
    RecentFilesMenu(QMenu &menu, QAction *before);

    // Shows these files, newest first, in place of the ones shown until now.
    void show(const QStringList &files);

signals:
    void chosen(const QString &path);

private:
    QString caption(int number, const QString &path) const;

    QMenu &m_menu;
    QAction *m_before;
    QList<QAction *> m_items; // the files and the separator after them
};
