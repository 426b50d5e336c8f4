#pragma once

#include <QDate>
#include <QString>

// Backup and restore of the measurement database Gas.mdb.

// The backup folder of the program folder ("Backup").
QString BackupFolder();
// "Backup_", the date as abbreviated month, day and year in the user's
// language settings, and ".mdb" (Backup_Mar_5_2004.mdb). The extension is
// part of the name: a month abbreviated with a point (French "févr.")
// would otherwise leave the file dialog a name that seems to have one.
QString DefaultBackupFileName(const QDate &date);

// Whether a path names the database in use (Gas.mdb of the program folder
// while none is open), also through a symbolic or a hard link.
bool IsDatabaseInUse(const QString &path);

// Writes a consistent copy of the open database to the target (also while
// the database is in use), replacing the target only once the copy is
// complete. False when it could not be written, and for a target that is
// the database in use; the target is then as it was.
bool BackupDatabaseTo(const QString &target);

// A file the program accepts as its database: it opens as a database and
// holds the seven tables tabPlants, tabOperators, tabMeasures, tabGroups,
// tabGenerators, tabFuels and tabFormtype (names compared exactly).
bool isValidDatabase(const QString &path);
// What a restore accepts, read without running anything the file carries:
// a database that passes the engine's integrity check, whose ordinary
// tables are exactly those of the program's schema, each with the
// program's columns (only columns that the version upgrade adds may be
// missing, as in a file of an older program), and whose tabVersion holds
// one row with a version text.
bool isRestorableDatabase(const QString &path);

// Replaces the database file at target with the data of source: a fresh
// database of the program's own schema is written beside the target, the
// rows of the program's tables are copied into it from source (opened
// read-only; no trigger, view or index of it is taken over), and it is
// then renamed into place, so the target is never half-written. False
// (target untouched) on failure, also while another connection (of this
// program or of another; waited for as long as a lock is) holds the target
// in use, as a program that has Gas.mdb open and has read it does: its
// later writes would go to the file that is replaced. A connection opened
// but never used holds nothing the engine shows, and is not seen.
bool ReplaceDatabaseFile(const QString &source, const QString &target);

// Gas.mdb in the program folder.
QString DatabaseFilePath();
