/*
 * Writes, changes and reads small SQLite files through Qt's SQL classes. Each public function
 * opens a connection of its own and closes it on return, so nothing stays open between calls.
 * Failed statements are reported to GoogleTest as test failures, not to the caller through the
 * return value.
 */
#include "tests/support/language_db.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Makes an SQL identifier of any text by doubling the quotes inside it: a"b becomes "a""b".
QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

class Connection {
public:
    explicit Connection(const QString &path)
    {
        // Qt drops an existing connection when another is added under its name, so each object
        // takes a new number.
        static int counter = 0;
        name_ = QStringLiteral("test-language-db-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~Connection()
    {
        // The false keeps Qt from opening the file again just to close it. The temporary handle is
        // gone by the end of this statement; removeDatabase() warns when a handle or query is
        // still in use.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlQuery query() const { return QSqlQuery(QSqlDatabase::database(name_, false)); }
    // Values are bound to the ? marks in list order. A failed ASSERT leaves this method alone, so
    // the caller goes on with its next statement.
    void exec(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q = query();
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

private:
    QString name_;
};

} // namespace

QString writeLanguageDb(const QString &path, const QStringList &columns,
                        const QList<QVariantList> &rows, const QStringList *exclusions)
{
    // A file left from an earlier call would already have the table, and CREATE TABLE would fail.
    QFile::remove(path);
    Connection c(path);
    QStringList defs;
    // For the columns Key and English this gives "Key" TEXT COLLATE NOCASE, "English" TEXT.
    for (qsizetype i = 0; i < columns.size(); ++i)
        defs << quoted(columns.at(i)) + (i == 0 ? QStringLiteral(" TEXT COLLATE NOCASE") : QStringLiteral(" TEXT"));
    c.exec(QStringLiteral("CREATE TABLE Languages (%1)").arg(defs.join(QStringLiteral(", "))));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Three columns give VALUES (?,?,?), so a row must hold exactly one value per column.
    for (const QVariantList &row : rows)
        c.exec(QStringLiteral("INSERT INTO Languages VALUES (%1)").arg(marks.join(QLatin1Char(','))), row);
    // A null pointer leaves the table out; an empty list makes an empty table.
    if (exclusions) {
        c.exec(QStringLiteral("CREATE TABLE LanguageExclusions (%1 TEXT COLLATE NOCASE)").arg(quoted(columns.value(0))));
        for (const QString &key : *exclusions)
            c.exec(QStringLiteral("INSERT INTO LanguageExclusions VALUES (?)"), {key});
    }
    return path;
}

void runSql(const QString &path, const QString &sql)
{
    Connection c(path);
    c.exec(sql);
}

QList<QVariantList> readLanguageRows(const QString &path)
{
    Connection c(path);
    // Declared after the connection, so it is destroyed first and the connection can be removed
    // without a query still using it.
    QSqlQuery q = c.query();
    QList<QVariantList> rows;
    if (!q.exec(QStringLiteral("SELECT * FROM Languages"))) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return rows;
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}
