#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The files most recently opened or saved, newest first, at most Capacity of them, kept between
// runs in a file of their own beside the settings file. Each change reads the file again, makes
// the change and writes the file back whole, under a lock, so that copies of the program running
// at the same time keep each other's entries.
//
// The file is UTF-8 text: the first line "ktpon5 recent files 1" names the format and its
// version, then each line is one absolute path. A file that is missing, that is not a regular
// file, that is another user's link (see mayFollow) or that does not begin with that line is an
// empty list; nothing is written over one that is not a regular file or is such a link.
class RecentFiles
{
public:
    static constexpr int Capacity = 8;

    explicit RecentFiles(QString listPath);
    // The list of a program folder: beside its settings file, in the same folder.
    static RecentFiles ofProgramFolder(const QString &programFolder);

    QStringList files() const;
    // Puts the file first; a path that a line cannot hold (one with a line break) is not listed.
    void add(const QString &path);
    void remove(const QString &path);

private:
    // Reads the list, lets change edit it and writes the result back.
    void update(const std::function<void(QStringList &files)> &change);

    QString m_path;
};

// Adds the file, opened or saved by this program when, to the desktop's list of recently used
// files at xbelPath, as the freedesktop.org desktops keep it (recently-used.xbel, which their
// file choosers show): a new bookmark, or the file's one with its times and this program's count
// brought up to date. The rest of the list is written back as it was read, under a lock, so that
// copies of this program never lose each other's entries. A list that is not a regular file or
// not well-formed XBEL is left as it is.
void addToDesktopRecentFiles(const QString &xbelPath, const QString &file, const QDateTime &when);
