/*
 * Gives a test its own program folder by redirecting an environment variable and the settings
 * location, then fills it with copied or written files. The variable belongs to the whole process,
 * so two such objects must end in reverse order of creation.
 */
#include "tests/support/test_folder.h"

#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QString builtAppDir()
{
    return QStringLiteral(CINDRAL_BUILD_APP_DIR);
}

QString freshDatabase()
{
    return QStringLiteral(CINDRAL_FRESH_DATABASE);
}

TestFolder::TestFolder() : hadHome_(qEnvironmentVariableIsSet("CINDRAL_HOME"))
{
    // An unset variable and an empty one both read as empty here; hadHome_ tells them apart for
    // the destructor.
    oldHome_ = qgetenv("CINDRAL_HOME");
    qputenv("CINDRAL_HOME", dir_.path().toLocal8Bit());
    platform::settings::setLocation(dir_.filePath(QStringLiteral("user-settings.ini")));
}

TestFolder::~TestFolder()
{
    platform::settings::setLocation(QString());
    if (hadHome_)
        qputenv("CINDRAL_HOME", oldHome_);
    else
        qunsetenv("CINDRAL_HOME");
}

QString TestFolder::copyFromApp(const QString &name) const
{
    const QString from = name == QLatin1String("Gas.mdb") ? freshDatabase()
                                                           : builtAppDir() + QLatin1Char('/') + name;
    const QString to = dir_.filePath(name);
    // A name may include subfolders, which must exist before the copy.
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to)) << "cannot copy " << from.toStdString();
    // The copy takes over the source's permissions, so a read-only source would leave it
    // unwritable.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    return to;
}

QString TestFolder::write(const QString &name, const QByteArray &content) const
{
    const QString to = dir_.filePath(name);
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile f(to);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    return to;
}
