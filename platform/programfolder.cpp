/*
 * Gives the program's title, its folder and the paths of files in it.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString programFolder()
{
    const QString home = qEnvironmentVariable("CINDRAL_HOME");
    // An empty variable counts as unset. cleanPath() drops a trailing slash before programFile()
    // adds its own.
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString &name)
{
    return programFolder() + QLatin1Char('/') + name;
}

QString programTitle()
{
    return QStringLiteral("Cindral");
}

} // namespace platform
