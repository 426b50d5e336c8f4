/*
 * Supplies untranslated texts about the program; only title and version are looked up elsewhere.
 */
#include "core/appinfo.h"
#include "core/utils.h"
#include "platform/programfolder.h"

QString AppProductName()
{
    return platform::programTitle();
}

QString AppLegalNotice()
{
    return QStringLiteral("Copyright (C) the Cindral developers");
}

QString AppComments()
{
    // QT_VERSION_STR names the Qt compiled against, not the one loaded.
    return QStringLiteral("Cindral %1 for Linux, Qt %2").arg(GetAppVersion(), QString::fromLatin1(QT_VERSION_STR));
}

QString AppDescription()
{
    return QStringLiteral("Analyses of boilers made with portable flue-gas analysers");
}
