#pragma once

#include <QDate>
#include <QString>

// Backup and restore of the measurement database Gas.mdb.

// The backup folder of the program folder ("Backup").
QString BackupFolder();
// "Backup_" and the date as abbreviated month, day and year in the user's
// language settings (Backup_Mar_5_2004).
QString DefaultBackupFileName(const QDate &date);

// Writes a consistent copy of the open database to the target (also while
// the database is in use), replacing the target only once the copy is
// complete. False when it could not be written; the target is then as it was.
bool BackupDatabaseTo(const QString &target);

// A file the program accepts as its database: it opens as a database and
// holds the seven tables tabPlants, tabOperators, tabMeasures, tabGroups,
// tabGenerators, tabFuels and tabFormtype (names compared exactly).
bool isValidDatabase(const QString &path);
// What a restore accepts: a valid database that also holds tabVersion and
// passes the engine's integrity check.
bool isRestorableDatabase(const QString &path);

// Replaces the database file at target with a consistent copy of source:
// the copy is written beside the target and then renamed into place, so the
// target is never half-written. False (target untouched) on failure. The
// target must not be open.
bool ReplaceDatabaseFile(const QString &source, const QString &target);

// Gas.mdb in the program folder.
QString DatabaseFilePath();
