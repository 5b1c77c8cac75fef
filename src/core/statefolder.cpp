#include "core/statefolder.h"

#include "core/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_UNIX
#    include <pwd.h>
#    include <sys/stat.h>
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
    if (m_path.isEmpty()) // no home to keep it in
        return {};
    if (standing() == Standing::Missing) {
        // Made with its mode, so that it is never open to others, not even for a moment. Another
        // copy of the program may make it in the same moment; then it is there to be used.
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ExeOwner;
        if (!QDir().mkpath(QFileInfo(m_path).path()))
            return {};
        QDir().mkdir(m_path, ownerOnly);
    }
    return existing();
}

QString StateFolder::existing() const
{
    return standing() == Standing::Own ? m_path : QString();
}

bool StateFolder::refused() const
{
    return standing() == Standing::Refused;
}

#ifdef Q_OS_UNIX

StateFolder::Standing StateFolder::standing() const
{
    const QByteArray folder = QFile::encodeName(m_path);
    struct stat status;
    if (folder.isEmpty() || ::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return Standing::Missing; // and ensure() cannot make it where something else stands
    if (!mayFollow(m_path) || status.st_uid != ::geteuid())
        return Standing::Refused;
    // Closed to others; the owner's bits stay, so that a folder made read-only stays so.
    if ((status.st_mode & 077) != 0 && ::chmod(folder.constData(), status.st_mode & 0700) != 0)
        return Standing::Refused;
    return Standing::Own;
}

#else

StateFolder::Standing StateFolder::standing() const
{
    return QFileInfo(m_path).isDir() ? Standing::Own : Standing::Missing;
}

#endif
