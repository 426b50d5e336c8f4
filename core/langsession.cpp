#include "core/langsession.h"

// No language manager library is linked into this build yet: no manager
// exists, so the program shows English texts and offers no language choice.

void CreateProgramLanguageManager(const QString &languageDbPath)
{
    Q_UNUSED(languageDbPath);
}

void ReleaseProgramLanguageManager() {}

bool ProgramLanguageManagerExists()
{
    return false;
}

void SetLanguageMakeDB(bool on)
{
    Q_UNUSED(on);
}

int LanguageCount()
{
    return 0;
}

QString LanguageName(int index)
{
    Q_UNUSED(index);
    return QString();
}

int CurrentLanguageIndex()
{
    return 0;
}

void SetCurrentLanguageIndex(int index)
{
    Q_UNUSED(index);
}

bool CanChangeLanguage()
{
    return false;
}
