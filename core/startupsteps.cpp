#include "core/startupsteps.h"
#include "core/app.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/instancelock.h"
#include "core/instrument.h"
#include "core/language.h"
#include "core/params.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/utils.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The command line of the run, kept for the re-initialisation.
QString g_commandLine;
bool g_haveCommandLine = false;

QString folderFile(const QString &name)
{
    return AddBackslash(platform::programFolder()) + name;
}

} // namespace

void OpenSharedResources()
{
    // Another instance runs: end without a word, before anything of the
    // folder is opened. Its database connections hold locks that tell other
    // programs they are not alone on the files; this one would open and
    // close the files for nothing.
    if (!ProgramInstanceLock().acquire(platform::programFolder())) {
        EndProgram(0);
        return;
    }
    OpenLanguageManager(platform::programFolder() + QStringLiteral("/Language.mdb"));
    gDB.open(folderFile(QStringLiteral("Gas.mdb")));
    gLM->setMakeDB(false);
}

void ResetRunState()
{
    ResetParameterFiles();
    gMeasuresGridValue = QVariant();
    gGridPrintSettings = QVariant();
    FillPressureFactors();
}

void TakeCommandLine(const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        g_commandLine = ProgramCommandLine(arguments);
        g_haveCommandLine = true;
    } else if (!g_haveCommandLine) {
        g_commandLine = ProgramCommandLine(QCoreApplication::arguments());
    }
    gDebugMode = HasDebugToken(g_commandLine);
}

void ReadClientType()
{
    bool ok = false;
    const double client = localeNumber(
        platform::settings::read(QStringLiteral("Options"), QStringLiteral("ClientType"),
                                 QStringLiteral("0")),
        &ok);
    gClientType = ok && client != 0.0 ? quint8(qBound(1.0, client, 255.0)) : 0;
}

// The group file first, so that with both missing only the group file is
// named.
void LoadParameterTables()
{
    if (!LoadGroupParameters())
        EndForParameterFile(gGroupIniFile);
    if (!LoadMeasParameters())
        EndForParameterFile(gMeasIniFile);
}

void CheckDatabaseVersionOrEnd()
{
    if (CheckDatabaseVersion() == VersionCheck::NoVersionTable) {
        platform::showMessage(T(QStringLiteral("dbdifferent"),
                                QStringLiteral("Incompatible version of %1% file. You must install "
                                               "the full version package"),
                                {QStringLiteral("Gas.mdb")}),
                              platform::Icon::Critical);
        EndProgram(1);
    }
    // Only a database of the program is changed.
    gDB.useWriteAheadLog();
}

QString SplashPicturePath()
{
    const QString name = gClientType != 0
                             ? T(QStringLiteral("path_SplashIndustry"),
                                 QStringLiteral("SplashIndustry.JPG"))
                             : T(QStringLiteral("path_Splash"), QStringLiteral("Splash.JPG"));
    return AddBackslash(platform::programFolder()) + QStringLiteral("Icone/") + name;
}

void ShowThroughTrap(const QString &procedure)
{
    gErr = GetErrorInfo(std::current_exception(), procedure);
    sendErrorMessagge(QString());
}

void EndThroughTrap(const QString &procedure)
{
    gErr = GetErrorInfo(std::current_exception(), procedure);
    // The program ends after the message: of the ways out of a damaged
    // database only the one taken with the program closed is left.
    if (gErr.Number == kErrDatabaseDamaged) {
        const QString file = QFileInfo(gDB.path()).fileName();
        gErr.Description = T(QStringLiteral("err_DatabaseDamagedAtEnd"),
                             QStringLiteral("%1% is damaged: part of the database in it cannot be "
                                            "read. The program ends now: with it closed, copy a "
                                            "backup (the program makes them in its Backup "
                                            "folder) in its place, then start the program again"),
                             {file.isEmpty() ? QStringLiteral("Gas.mdb") : file});
    }
    sendErrorMessagge(QString());
    EndProgram(1);
}
