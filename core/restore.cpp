// The restore's side of core/backup.h: which files a restore accepts, and
// the fresh database it makes of one.
#include "core/backup.h"
#include "core/database.h"
#include "core/dbfile.h"
#include "core/schema.h"
#include "platform/error.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

// Runs one statement; false when the engine refused it.
bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    try {
        PreparedStatement(db, sql).run(values);
        return true;
    } catch (const platform::Error &) {
        return false;
    }
}

// The tables of a file, without the engine's own.
bool tablesOf(const QSqlDatabase &db, QStringList *names)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return false;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            *names << name;
    }
    return true;
}

// The columns of a table of the database schema ("main", "src"), hidden and
// generated columns included.
QStringList columnsOf(const QSqlDatabase &db, const QString &schema, const QString &table)
{
    QStringList names;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_xinfo(?, ?)"));
    q.addBindValue(table);
    q.addBindValue(schema);
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}

bool addedByUpgrade(const QString &table, const QString &column)
{
    for (const UpgradeColumn &c : upgradeColumns())
        if (table == QLatin1String(c.table)
            && column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Column names compare as the engine compares them, without regard to case.
bool columnsAcceptable(const SchemaTable &table, const QStringList &found)
{
    QSet<QString> wanted;
    for (const QString &c : table.columns)
        wanted.insert(c.toCaseFolded());
    QSet<QString> seen;
    for (const QString &c : found) {
        const QString key = c.toCaseFolded();
        if (!wanted.contains(key) || seen.contains(key))
            return false;
        seen.insert(key);
    }
    for (const QString &c : table.columns)
        if (!seen.contains(c.toCaseFolded()) && !addedByUpgrade(table.name, c))
            return false;
    return true;
}

bool oneVersionRow(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT \"Database version\" FROM tabVersion LIMIT 2")) || !q.next())
        return false;
    const QVariant version = q.value(0);
    return !version.isNull() && !version.toString().trimmed().isEmpty() && !q.next();
}

// The columns of the program's table that the attached file holds, as the
// program spells them, each quoted.
QStringList sharedColumns(const QSqlDatabase &db, const SchemaTable &table)
{
    QSet<QString> present;
    for (const QString &c : columnsOf(db, QStringLiteral("src"), table.name))
        present.insert(c.toCaseFolded());
    QStringList shared;
    for (const QString &c : table.columns)
        if (present.contains(c.toCaseFolded()))
            shared << sqlName(c);
    return shared;
}

// The rows of every program table copied from src into the fresh schema of
// main; the AutoNumber counters go on from where the file's were.
bool copyRows(const QSqlDatabase &db, const QList<SchemaTable> &schema)
{
    for (const SchemaTable &t : schema) {
        const QStringList columns = sharedColumns(db, t);
        if (columns.isEmpty())
            return false;
        const QString list = columns.join(QStringLiteral(", "));
        if (!run(db, QStringLiteral("DELETE FROM main.%1").arg(sqlName(t.name)))
            || !run(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1")
                            .arg(sqlName(t.name), list)))
            return false;
    }
    QSqlQuery counters(db);
    if (!counters.exec(QStringLiteral("SELECT name, seq FROM src.sqlite_sequence")))
        return true; // the file never used one
    while (counters.next()) {
        const QString name = counters.value(0).toString();
        const qint64 seq = counters.value(1).toLongLong();
        const bool ours = std::any_of(schema.begin(), schema.end(),
                                      [&](const SchemaTable &t) { return t.name == name; });
        if (!ours)
            continue;
        int updated = 0;
        try {
            PreparedStatement update(
                db,
                QStringLiteral("UPDATE main.sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"));
            update.run({seq, name});
            updated = update.changes();
        } catch (const platform::Error &) {
            return false;
        }
        if (updated < 1
            && !run(db,
                    QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?, ?)"),
                    {name, seq}))
            return false;
    }
    return true;
}

// The file, read-only, as a name the engine's ATTACH takes.
QString readOnlyName(const QString &path)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro"));
    return url.toString(QUrl::FullyEncoded);
}

bool fillFreshCopy(const QSqlDatabase &db, const QString &source,
                   const QList<SchemaTable> &schema)
{
    // Nothing of the file may run: not even a function its schema names.
    run(db, QStringLiteral("PRAGMA trusted_schema = OFF"));
    if (!run(db, QStringLiteral("ATTACH DATABASE ? AS src"), {readOnlyName(source)}))
        return false;
    bool ok = run(db, QStringLiteral("BEGIN"));
    if (ok) {
        try {
            CreateProgramSchema(db);
            ok = copyRows(db, schema) && run(db, QStringLiteral("COMMIT"));
        } catch (const platform::Error &) {
            ok = false;
        }
        if (!ok)
            run(db, QStringLiteral("ROLLBACK"));
    }
    run(db, QStringLiteral("DETACH DATABASE src"));
    return ok;
}

// The database file taken for one connection alone, for as long as the
// object lives, when no other connection holds it: a connection of this
// program or of another that has read a file in write-ahead-log mode holds
// on to it as long as it is open, and would go on writing to the file a
// restore replaces. (One opened and never used holds nothing the engine
// shows.) Waits for it as long as a connection waits for a lock.
class SoleUse {
public:
    explicit SoleUse(const QString &path) : connection_(path, FileConnection::ReadWrite)
    {
        const QSqlDatabase db = connection_.db();
        held_ = connection_.isOpen() && run(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"))
                && run(db, QStringLiteral("BEGIN EXCLUSIVE"));
    }
    bool held() const { return held_; }

private:
    FileConnection connection_;
    bool held_ = false;
};

} // namespace

bool isValidDatabase(const QString &path)
{
    FileConnection c(path, FileConnection::ReadOnly);
    QStringList names;
    if (!c.isOpen() || !tablesOf(c.db(), &names))
        return false;
    int found = 0;
    for (const QString &t : requiredTables())
        if (names.contains(t, Qt::CaseSensitive))
            ++found;
    return found == requiredTables().size();
}

bool isRestorableDatabase(const QString &path)
{
    const QList<SchemaTable> &schema = ProgramSchemaTables();
    FileConnection c(path, FileConnection::ReadOnly);
    if (schema.isEmpty() || !c.isOpen())
        return false;
    const QSqlDatabase db = c.db();
    {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()
            || check.value(0).toString() != QLatin1String("ok"))
            return false;
    }
    QStringList names;
    if (!tablesOf(db, &names) || names.size() != schema.size())
        return false;
    for (const SchemaTable &t : schema)
        if (!names.contains(t.name, Qt::CaseSensitive)
            || !columnsAcceptable(t, columnsOf(db, QStringLiteral("main"), t.name)))
            return false;
    return oneVersionRow(db);
}

bool ReplaceDatabaseFile(const QString &source, const QString &target)
{
    const QList<SchemaTable> &schema = ProgramSchemaTables();
    if (schema.isEmpty() || !QFileInfo(source).isFile())
        return false;
    // Kept until the new file is in place.
    std::optional<SoleUse> sole;
    if (QFileInfo::exists(target)) {
        sole.emplace(target);
        if (!sole->held())
            return false;
    }
    const QString part = PartFileFor(target);
    QFile::remove(part);
    bool ok = false;
    {
        FileConnection c(part, FileConnection::ReadWrite);
        ok = c.isOpen() && fillFreshCopy(c.db(), source, schema);
    }
    if (ok) {
        // A journal left beside the old file must never be applied to the new one.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(suffix));
        ok = MoveIntoPlace(part, target);
    }
    if (!ok) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
    }
    return ok;
}
