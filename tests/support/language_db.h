#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A small translation database for a test: table Languages with the given
// columns (key column first, then one per language; names are quoted, so any
// text will do) and rows (a null QVariant is a Null cell), and, unless
// exclusions is null, LanguageExclusions with those keys. Keys compare
// without letter case, as in the shipped file. Returns the path.
QString writeLanguageDb(const QString &path, const QStringList &columns,
                        const QList<QVariantList> &rows,
                        const QStringList *exclusions = nullptr);

// Runs one statement on an SQLite file (made when missing).
void runSql(const QString &path, const QString &sql);

// Rows of Languages as the file now holds them (every column, file order).
QList<QVariantList> readLanguageRows(const QString &path);
