#include "ui/runsetup.h"
#include "core/app.h"
#include "core/database.h"
#include "core/language.h"
#include "core/qttranslations.h"
#include "core/settings.h"
#include "core/startupsteps.h"
#include "ui/frmconfig.h"

namespace {

// A language index as Config.ini holds it; false when it is no whole number.
bool readLanguageIndex(const QString &fallback, int &index)
{
    bool ok = false;
    const int v = ReadConfig(QStringLiteral("Language"), QStringLiteral("LanguageIndex"), fallback)
                      .trimmed()
                      .toInt(&ok);
    if (ok)
        index = v;
    return ok;
}

} // namespace

int ChooseLanguage()
{
    int index = -1;
    if (!readLanguageIndex(QStringLiteral("-1"), index) || index < 0) {
        // Not chosen yet: one question, then whatever is stored, else 0.
        if (frmconfig::definemode(1))
            frmconfig::showModal(nullptr);
        index = 0;
        if (!readLanguageIndex(QStringLiteral("0"), index) || index < 0)
            index = 0;
    }
    if (gLM)
        gLM->setLanguageIndex(index);
    InstallQtTranslations();
    return gLM ? gLM->LanguageIndex() : index;
}

void ReinitAfterRestore()
{
    try {
        OpenSharedResources();
        ResetRunState();
        TakeCommandLine({});
        ChooseLanguage();
        LoadParameterTables();
        CheckDatabaseVersionOrEnd();
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        // The frame is open: the run goes on as long as it has a database.
        if (gDB.isOpen())
            ShowThroughTrap(QStringLiteral("Public Sub ReinitAfterRestore()"));
        else
            EndThroughTrap(QStringLiteral("Public Sub ReinitAfterRestore()"));
    }
}
