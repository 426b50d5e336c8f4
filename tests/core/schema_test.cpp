/*
 * Checks the database schema built into the program: that running it gives the same database as
 * the shipped file, that its tables and columns can be listed in script order, and that the script
 * is split into the right statements. Two databases are compared by turning each into a list of
 * text lines, covering the schema objects with their SQL and the rows of the fixed tables.
 */
#include "core/database.h"
#include "core/schema.h"
#include "tests/support/test_folder.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The schema objects of a database file and the rows of its fixed tables,
// one line each.
QStringList describe(const QString &path)
{
    QStringList lines;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "describe");
        db.setDatabaseName(path);
        if (!db.open())
            return {"cannot open " + path};
        QSqlQuery q(db);
        // Sorted by type and name, so the order in which objects were created does not matter; the
        // SQL text is part of the line and must match to the letter.
        q.exec("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
        while (q.next())
            lines << QStringList{q.value(0).toString(), q.value(1).toString(),
                                 q.value(2).toString(), q.value(3).toString()}
                         .join(" | ");
        q.exec("SELECT * FROM tabFormtype ORDER BY 1");
        while (q.next())
            lines << "formula " + q.value(0).toString() + " " + q.value(1).toString();
        q.exec("SELECT * FROM tabVersion");
        while (q.next())
            lines << "version " + q.value(0).toString();
        // The query has to let go of its statement before the connection closes, and both
        // variables must be gone before removeDatabase, since Qt expects no use of a connection
        // being removed.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("describe");
    return lines;
}

} // namespace

TEST(ProgramSchema, MakesTheSameDatabaseAsTheShippedFile)
{
    TestFolder folder;
    const QString fresh = folder.file("fresh.mdb");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fresh");
        db.setDatabaseName(fresh);
        ASSERT_TRUE(db.open());
        CreateProgramSchema(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("fresh");
    const QStringList shipped = describe(freshDatabase());
    // Guards the comparison below: two descriptions with next to nothing in them could be equal
    // and prove nothing.
    EXPECT_GT(shipped.size(), 12);
    EXPECT_EQ(describe(fresh), shipped);
}

TEST(ProgramSchema, TablesAndColumnsInTheOrderOfTheScript)
{
    const QList<SchemaTable> &tables = ProgramSchemaTables();
    QStringList names;
    for (const SchemaTable &t : tables)
        names << t.name;
    EXPECT_EQ(names, (QStringList{"tabPlants", "tabGenerators", "tabGroups", "tabMeasures",
                                  "tabFuels", "tabFormtype", "tabOperators", "tabVersion"}));
    // Counted from 0, so this is the twelfth column of tabPlants. value gives an empty entry for
    // an index out of range, so a table missing from the list fails the check and does not crash
    // the test.
    EXPECT_EQ(tables.value(0).columns.value(11), "PV");
    EXPECT_EQ(tables.value(2).columns.size(), 58);
    EXPECT_EQ(tables.value(7).columns, QStringList{"Database version"});
}

TEST(ProgramSchema, ScriptSplitsAtSemicolonsOutsideTextsCommentsAndTriggerBodies)
{
    // Statements come without their closing semicolon, and comments between them are dropped. In a
    // trigger the semicolons of the body stay, and the END of a CASE must not be taken for the end
    // of the body. The last statement needs no semicolon, and empty ones vanish.
    struct Case {
        const char *script;
        QStringList statements;
    } cases[] = {
        {"CREATE TABLE a (x);\nINSERT INTO a VALUES ('x;y');",
         {"CREATE TABLE a (x)", "INSERT INTO a VALUES ('x;y')"}},
        {"-- a comment; with a semicolon\nSELECT 1; /* and; here */ SELECT \"a;b\";",
         {"SELECT 1", "SELECT \"a;b\""}},
        {"INSERT INTO a VALUES ('it''s; fine');SELECT 2",
         {"INSERT INTO a VALUES ('it''s; fine')", "SELECT 2"}},
        {"CREATE TRIGGER t AFTER INSERT ON a BEGIN\n  UPDATE a SET x = CASE WHEN x THEN 1 ELSE 2 END;\n"
         "  DELETE FROM b;\nEND;\nSELECT 3;",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN\n  UPDATE a SET x = CASE WHEN x THEN 1 ELSE 2 "
          "END;\n  DELETE FROM b;\nEND",
          "SELECT 3"}},
        {"CREATE TEMP TRIGGER u INSTEAD OF UPDATE ON v BEGIN SELECT 1; END; SELECT 4;",
         {"CREATE TEMP TRIGGER u INSTEAD OF UPDATE ON v BEGIN SELECT 1; END", "SELECT 4"}},
        {" ;\n;  ", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(SplitSqlScript(QString::fromUtf8(c.script)), c.statements);
    }
}
