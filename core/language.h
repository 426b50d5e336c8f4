#pragma once

#include "langman/languagemanager.h"

#include <QString>

// The language manager of the run (VQLM3220), owned by the core: null until
// start-up creates it, and again after ReleaseLanguageManager(). Every text
// the program shows by key goes through it (T() in core/translate.h; windows
// through TranslateForm in ui/formutils.h).
extern LanguageManager *gLM;

// Creates the manager for a translation database through the library's
// factory and keeps it as gLM, releasing the previous one. An empty path
// stands for Language.mdb in the program folder. The manager exists also
// when the database could not be opened (the user has been told; every
// lookup then gives its default). Returns gLM.
LanguageManager *OpenLanguageManager(const QString &databasePath = QString());

// Releases gLM (the database restore does this before it replaces files).
void ReleaseLanguageManager();

// Language.mdb in the program folder: the folder, "/" and the file name.
QString LanguageDatabasePath();
