/*
 * Owns the run's single language manager through the raw pointer gLM.
 */
#include "core/language.h"

#include "platform/programfolder.h"

#include <memory>

LanguageManager *gLM = nullptr;

QString LanguageDatabasePath()
{
    return platform::programFolder() + QStringLiteral("/Language.mdb");
}

LanguageManager *OpenLanguageManager(const QString &databasePath)
{
    // The old manager goes first, so gLM is null, not dangling, if creating the new one raises.
    ReleaseLanguageManager();
    const std::unique_ptr<LanguageManagerHandler> handler(vqlm_create_handler());
    gLM = handler
              ->CreateLanguageManager(databasePath.isEmpty() ? LanguageDatabasePath() : databasePath)
              .release();
    return gLM;
}

void ReleaseLanguageManager()
{
    delete gLM;
    gLM = nullptr;
}
