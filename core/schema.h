#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The schema of the measurement database as the program itself knows it:
// the script the build makes Gas.mdb from, compiled into the program, so
// that a fresh database never depends on a file the user can change.

// The script (SQL statements separated by ";").
const char *ProgramSchemaScriptText();

// The statements of a script of this kind, in order, without comments: a
// ";" inside quotes or inside the body of a trigger does not end a
// statement.
QStringList SplitSqlScript(const QString &script);

// Runs the program's schema into an empty database on db (tables, views,
// triggers, indexes and the rows the script adds: the formula types and
// the version stamp). Raises platform::Error on failure.
void CreateProgramSchema(const QSqlDatabase &db);

// A table of the schema with its columns, as the script creates them.
struct SchemaTable {
    QString name;
    QStringList columns;
};
// The tables of the program's schema in the order of the script.
const QList<SchemaTable> &ProgramSchemaTables();
