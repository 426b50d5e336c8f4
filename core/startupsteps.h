#pragma once

#include <QString>
#include <QStringList>

// The steps of the program's start-up that need no window, shared by the
// start-up sequence and the re-initialisation after a database restore
// (ui/startup.h, ui/runsetup.h). The fatal ones end the program through
// EndProgram (core/app.h).

// Steps 1 to 4: a second instance of the program folder ending at once
// without a word, before it opens any file of the folder; then the language
// manager for Language.mdb, Gas.mdb opened and key collecting off.
void OpenSharedResources();
// Step 5 without the decimal separator: the start-up pair of parameter
// files, the measures window's grid value and print settings emptied, the
// pressure factors.
void ResetRunState();
// Step 6: the command line of the run, kept for the re-initialisation, and
// the "debug" token. An empty argument list keeps the line already kept
// (the program's own when none was).
void TakeCommandLine(const QStringList &arguments);
// Step 8: the client/plant wording from the settings store.
void ReadClientType();
// Steps 12 and 13: the group and then the measure parameter file; a file
// that cannot be loaded ends the program naming it.
void LoadParameterTables();
// Step 14: the database version checked and upgraded; a file without
// tabVersion ends the program. A database of the program is then kept in
// write-ahead-log mode (Database::useWriteAheadLog).
void CheckDatabaseVersionOrEnd();

// The path of the splash picture for the client/plant wording.
QString SplashPicturePath();

// The error trap of the sequences: the error in flight is shown as the
// procedure's (and the error record cleared).
void ShowThroughTrap(const QString &procedure);
// The same, and then the program ends in an orderly way. A damaged database
// is named with the one way out left once the program has ended.
[[noreturn]] void EndThroughTrap(const QString &procedure);
