#include "core/statefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_UNIX
#    include <pwd.h>
#    include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_UNIX
// $HOME, else the home that the password database gives the user: a program started with a
// cleaned environment still keeps its state in the user's own folder, not at the root.
QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    const passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}
#endif

QString baseFolder()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("LOCALAPPDATA");
#else
    // A relative XDG_STATE_HOME is invalid and ignored, as the base directory rules say.
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + u"/.local/state"_s;
#endif
}

} // namespace

StateFolder::StateFolder(QString path)
    : m_path(std::move(path))
{}

StateFolder StateFolder::ofUser()
{
    const QString base = baseFolder();
    return StateFolder(base.isEmpty() ? QString() : QDir::cleanPath(base + u"/ktpon5"_s));
}

QString StateFolder::ensure() const
{
    const QString &folder = m_path;
    if (folder.isEmpty()) // no home to keep it in
        return {};
    if (QFileInfo(folder).isDir())
        return folder;
    // Made with its mode, so that it is never open to others, not even for a moment.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner;
    if (!QDir().mkpath(QFileInfo(folder).path()))
        return {};
    // Another copy of the program may make it in the same moment; then it is there to be used.
    if (!QDir().mkdir(folder, ownerOnly) && !QFileInfo(folder).isDir())
        return {};
    return folder;
}
