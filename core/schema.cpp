/*
 * Splits SQL scripts into single statements, runs the program's own script on a database, and
 * works out which tables and columns that script yields. The splitter walks the text once,
 * character by character, collecting the statement text and, beside it, the current word, which is
 * how it recognises triggers and their nested blocks. The table list is not parsed from the
 * script: the script is executed in a private in-memory SQLite database, which is then asked what
 * it holds. That result is built on first use and kept for the rest of the run.
 */
#include "core/schema.h"
#include "core/errors.h"
#include "platform/error.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The index just past a quoted text or name that starts at i; a doubled
// closing quote stands for itself.
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    // The bracket is the one opener whose closer is a different character. For 'it''s' starting at
    // 0, the pair at 3 and 4 is stepped over and the result is 7.
    const QChar open = s.at(i);
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s.at(j) == close) {
            // "]" is left out of the doubling rule, so a bracketed name ends at its first "]".
            if (close != QLatin1Char(']') && j + 1 < s.size() && s.at(j + 1) == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // A quote that is never closed runs to the end of the text, which also ends the caller's loop.
    return j;
}

} // namespace

QStringList SplitSqlScript(const QString &s)
{
    QStringList statements;
    QString current;
    QStringList head; // the first words of the statement
    QString word;
    int depth = 0;    // blocks (BEGIN or CASE ... END) open in a trigger
    bool trigger = false;

    // Takes the collected word as finished. Three head words are enough for both CREATE TRIGGER
    // and CREATE TEMP TRIGGER. CASE is counted along with BEGIN because END closes either: in
    // BEGIN SELECT CASE ... END; END; the depth goes 1, 2, 1, 0, so only the last ";" ends the
    // statement.
    const auto endWord = [&] {
        if (word.isEmpty())
            return;
        const QString w = word.toUpper();
        if (head.size() < 3) {
            head << w;
            trigger = head.value(0) == QLatin1String("CREATE")
                      && (head.value(1) == QLatin1String("TRIGGER")
                          || head.value(2) == QLatin1String("TRIGGER"));
        }
        if (trigger) {
            if (w == QLatin1String("BEGIN") || w == QLatin1String("CASE"))
                ++depth;
            else if (w == QLatin1String("END"))
                --depth;
        }
        word.clear();
    };
    const auto endStatement = [&] {
        endWord();
        const QString text = current.trimmed();
        if (!text.isEmpty())
            statements << text;
        current.clear();
        head.clear();
        depth = 0;
        trigger = false;
    };

    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            endWord();
            // The newline itself is left for the next round, where it is copied and keeps the
            // words on both sides apart. A block comment leaves a space for the same reason.
            while (i < s.size() && s.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            endWord();
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment swallows the rest of the script.
            i = close < 0 ? s.size() : close + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
            || c == QLatin1Char('[')) {
            // Quoted text is copied whole and never reaches word, so a quoted 'BEGIN' or 'END'
            // cannot change the depth.
            endWord();
            const qsizetype end = skipQuoted(s, i);
            current += s.mid(i, end - i);
            i = end;
            continue;
        }
        if (isWordChar(c)) {
            word += c;
            current += c;
            ++i;
            continue;
        }
        // Must come before the test for ";": in "END;" the word END has to lower the depth first,
        // or the trigger would not end there.
        endWord();
        if (c == QLatin1Char(';') && (!trigger || depth <= 0)) {
            endStatement();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // Keeps a last statement that has no closing ";".
    endStatement();
    return statements;
}

void CreateProgramSchema(const QSqlDatabase &db)
{
    // One exec per statement, because Qt's SQLite driver refuses several in one call. The first
    // failure raises and leaves the remaining statements unrun; no transaction is opened here.
    for (const QString &statement : SplitSqlScript(QString::fromUtf8(ProgramSchemaScriptText()))) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            raiseError(kErrDatabase, q.lastError().text(), QStringLiteral("Database"));
    }
}

const QList<SchemaTable> &ProgramSchemaTables()
{
    static const QList<SchemaTable> tables = [] {
        QList<SchemaTable> list;
        const QString name = QStringLiteral("cindral-schema");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            try {
                if (!db.open())
                    raiseError(kErrDatabase, db.lastError().text(), QStringLiteral("Database"));
                CreateProgramSchema(db);
                QSqlQuery q(db);
                // The underscore is escaped because LIKE treats a bare one as a wildcard.
                q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
                while (q.next())
                    list.append({q.value(0).toString(), {}});
                for (SchemaTable &t : list) {
                    QSqlQuery c(db);
                    c.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
                    c.addBindValue(t.name);
                    c.exec();
                    while (c.next())
                        t.columns << c.value(0).toString();
                }
            } catch (const platform::Error &) {
                list.clear(); // no schema: nothing can match it
            }
            db.close();
        }
        // Comes after the inner block, when the database handle and its queries are destroyed; Qt
        // warns about a connection still in use otherwise.
        QSqlDatabase::removeDatabase(name);
        return list;
    }();
    return tables;
}
