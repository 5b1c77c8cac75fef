#include "core/statefolder.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString baseFolder()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("LOCALAPPDATA");
#else
    // A relative XDG_STATE_HOME is invalid and ignored, as the base directory rules say.
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + u"/.local/state"_s;
#endif
}

} // namespace

StateFolder::StateFolder(QString path)
    : m_path(std::move(path))
{}

StateFolder StateFolder::ofUser()
{
    return StateFolder(QDir::cleanPath(baseFolder() + u"/ktpon5"_s));
}

QString StateFolder::ensure() const
{
    const QString &folder = m_path;
    if (QFileInfo(folder).isDir())
        return folder;
    // Made with its mode, so that it is never open to others, not even for a moment.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner;
    if (!QDir().mkpath(QFileInfo(folder).path()) || !QDir().mkdir(folder, ownerOnly))
        return {};
    return folder;
}
