/*
 * Takes the program from its command line to the point where the main window can be shown, and
 * repeats most of that work after a database restore. Both sequences run through the same helpers
 * and leave their results in program-wide state such as the language manager, the database, the
 * debug flag and the error record. The order matters: the language manager has to exist before
 * texts are translated, and the language and client type have to be known before the splash
 * picture is chosen. Errors that escape a step are shown under the name of the sequence and end
 * the program, while ProgramEnded passes through untouched.
 */
#include "core/startup.h"
#include "core/app.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/formutils.h"
#include "core/frmMDI.h"
#include "core/frmSplash.h"
#include "core/frmconfig.h"
#include "core/qttranslations.h"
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
#include <QImageReader>

namespace {

// The command line of the run, kept for the re-initialisation.
QString g_commandLine;
// Separate from the text, since a stored command line may itself be empty.
bool g_haveCommandLine = false;

QString folderFile(const QString &name)
{
    return AddBackslash(platform::programFolder()) + name;
}

// Steps 1 to 4: language manager, database, key collecting off, one
// instance per program folder.
void openSharedResources()
{
    // Comes first because setMakeDB below is called on gLM without a null check.
    OpenLanguageManager(platform::programFolder() + QStringLiteral("/Language.mdb"));
    gDB.open(folderFile(QStringLiteral("Gas.mdb")));
    gLM->setMakeDB(false);
    if (!ProgramInstanceLock().acquire(platform::programFolder()))
        EndProgram(0); // another instance runs: end without a word
}

// Step 5 without the decimal separator.
void resetRunState()
{
    // After a restore these still hold values of the earlier run, so they are reset before
    // loadParameterTables reads the files again.
    ResetParameterFiles();
    gMeasuresGridValue = QVariant();
    gGridPrintSettings = QVariant();
    FillPressureFactors();
}

// Steps 12 and 13: the group file first, so that with both missing only the
// group file is named.
void loadParameterTables()
{
    if (!LoadGroupParameters())
        EndForParameterFile(gGroupIniFile);
    if (!LoadMeasParameters())
        EndForParameterFile(gMeasIniFile);
}

// Step 14.
void checkDatabaseVersion()
{
    // Only a missing version table ends the program here; with any other result the sequence goes
    // on.
    if (CheckDatabaseVersion() == VersionCheck::NoVersionTable) {
        platform::showMessage(T(QStringLiteral("dbdifferent"),
                                QStringLiteral("Incompatible version of %1% file. You must install "
                                               "the full version package"),
                                {QStringLiteral("Gas.mdb")}),
                              platform::Icon::Critical);
        EndProgram(1);
    }
}

// A language index as Config.ini holds it; false when it is no whole number.
bool readLanguageIndex(const QString &fallback, int &index)
{
    // On failure index keeps the caller's value, so callers set their default beforehand. Texts
    // such as "2.5" or an empty one fail.
    bool ok = false;
    const int v = ReadConfig(QStringLiteral("Language"), QStringLiteral("LanguageIndex"), fallback)
                      .trimmed()
                      .toInt(&ok);
    if (ok)
        index = v;
    return ok;
}

// The error trap of the two sequences: the error is shown as the procedure's
// and the program ends in an orderly way.
[[noreturn]] void endThroughTrap(const QString &procedure)
{
    // Must be called from inside a catch block: elsewhere std::current_exception gives a null
    // pointer and the error would be lost. gErr is filled before the message routine runs.
    gErr = GetErrorInfo(std::current_exception(), procedure);
    sendErrorMessagge(QString());
    EndProgram(1);
}

} // namespace

// The file name itself goes through T, so a language can name its own picture. Call it only once
// gClientType and the language are set.
QString SplashPicturePath()
{
    const QString name = gClientType != 0
                             ? T(QStringLiteral("path_SplashIndustry"),
                                 QStringLiteral("SplashIndustry.JPG"))
                             : T(QStringLiteral("path_Splash"), QStringLiteral("Splash.JPG"));
    return AddBackslash(platform::programFolder()) + QStringLiteral("Icone/") + name;
}

int ChooseLanguage()
{
    int index = -1;
    // A missing entry reads as "-1", so it is treated like a stored negative index.
    if (!readLanguageIndex(QStringLiteral("-1"), index) || index < 0) {
        // Not chosen yet: one question, then whatever is stored, else 0.
        if (frmconfig::definemode(1))
            frmconfig::showModal(nullptr);
        // Set again because a failed read leaves index alone, and it may still be -1 from above.
        // The dialog's choice is picked up by reading Config.ini a second time.
        index = 0;
        if (!readLanguageIndex(QStringLiteral("0"), index) || index < 0)
            index = 0;
    }
    if (gLM)
        gLM->setLanguageIndex(index);
    InstallQtTranslations();
    // Returns the index the manager reports, not the one passed to it.
    return gLM ? gLM->LanguageIndex() : index;
}

StartupSequence::StartupSequence(QStringList arguments) : arguments_(std::move(arguments)) {}

void StartupSequence::run()
{
    // ProgramEnded has its own handler before the general one, which would otherwise report an
    // intended end as an error. The splash window is closed before the error message appears.
    try {
        steps();
    } catch (const ProgramEnded &) {
        throw; // a test's end of the program
    } catch (...) {
        if (splash_)
            splash_->close();
        endThroughTrap(QStringLiteral("Public Sub Main()"));
    }
}

void StartupSequence::steps()
{
    openSharedResources();                                       // 1-4
    resetRunState();                                             // 5
    // Taken at start-up only; ReinitAfterRestore leaves the separator as it is.
    gDecimalSep = LocaleDecimalSeparator();
    g_commandLine = ProgramCommandLine(arguments_);              // 6
    g_haveCommandLine = true;
    gDebugMode = HasDebugToken(g_commandLine);
    ChooseLanguage();                                            // 7
    bool ok = false;                                             // 8
    const double client = localeNumber(
        platform::settings::read(QStringLiteral("Options"), QStringLiteral("ClientType"),
                                 QStringLiteral("0")),
        &ok);
    // Clamped before the cast so that the value fits a quint8 and a non-zero number never becomes
    // 0: 0.4 gives 1, 300 gives 255, -3 gives 1. A text that is no number gives 0.
    gClientType = ok && client != 0.0 ? quint8(qBound(1.0, client, 255.0)) : 0;

    const QString picture = SplashPicturePath();                 // 9-10
    // The picture is read even when no splash is to be shown, so a missing one stops the start-up
    // in both cases.
    QImageReader reader(picture);
    QImage image = reader.read();
    if (image.isNull())
        raiseError(53, QStringLiteral("File not found: %1").arg(picture));
    if (showSplash_) {
        splash_ = new frmSplash();
        splash_->show();
        splash_->setPicture(image);
        splash_->setStatus(QStringLiteral("Loading language manager..."));   // 11
        TranslateForm(splash_);
        splash_->setStatus(T(QStringLiteral("loadlangman"),
                             QStringLiteral("Loading language manager...")));
        splash_->setStatus(T(QStringLiteral("loaddatabase"), QStringLiteral("Loading database...")));
    }
    loadParameterTables();                                       // 12-13
    checkDatabaseVersion();                                      // 14
    // splash_ stays unset when showSplash_ is off.
    if (splash_)
        splash_->startTimer();                                   // 15
    // No exception is in flight here, hence the null pointer; gErr is rewritten before the message
    // routine uses it.
    gErr = GetErrorInfo(nullptr, QStringLiteral("Public Sub Main()")); // 16
    sendErrorMessagge(QString());
}

frmMDI *StartupSequence::showMainFrame()
{
    // An existing main window is reused, so repeated calls do not create a second one.
    frmMDI *frame = frmMDI::instance();
    if (!frame)
        frame = new frmMDI();
    frame->show();
    return frame;
}

// Runs the start-up steps again without the splash, the decimal separator and the client type,
// which keep their state from the first run.
void ReinitAfterRestore()
{
    try {
        openSharedResources();
        resetRunState();
        // Applies when start-up never stored a command line. The flag stays false, so a later call
        // takes the line from the application again.
        if (!g_haveCommandLine)
            g_commandLine = ProgramCommandLine(QCoreApplication::arguments());
        gDebugMode = HasDebugToken(g_commandLine);
        ChooseLanguage();
        loadParameterTables();
        checkDatabaseVersion();
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        endThroughTrap(QStringLiteral("Public Sub ReinitAfterRestore()"));
    }
}
