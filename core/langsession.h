#pragma once

#include <QString>

// The program's use of the language manager (gLM) for the run: created at
// start-up for Language.mdb, released and created again by a database
// restore. While none exists, texts show their English defaults and the
// language cannot be changed.

// Creates the manager for the language database (raises on failure) and
// keeps it for the run.
void CreateProgramLanguageManager(const QString &languageDbPath);
void ReleaseProgramLanguageManager();
bool ProgramLanguageManagerExists();

// Key-collecting mode of the manager.
void SetLanguageMakeDB(bool on);

int LanguageCount();
QString LanguageName(int index);
int CurrentLanguageIndex();
void SetCurrentLanguageIndex(int index);
// Whether the language database could be read, so that a language can be chosen.
bool CanChangeLanguage();
