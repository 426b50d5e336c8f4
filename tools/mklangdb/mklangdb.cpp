// mklangdb OUTPUT EXCLUSIONS SOURCE...
// Makes the translation database Language.mdb from its text sources: the
// `<area>.lang` files and exclusions.txt (see data/lang/README.md). Any
// malformed line, missing translation or key given twice stops the build
// with "file:line: what" for each fault.
#include "tools/mklangdb/langsource.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

bool readFile(const QString &path, QByteArray *data)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.readAll();
    return true;
}

// Runs one or several statements given in a single string. The message that SQLite hands back is
// allocated by SQLite, so it is freed here with sqlite3_free() once printed.
bool exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "mklangdb: %s\n", error ? error : "failed");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Binds parameter i, counted from 1. SQLITE_TRANSIENT makes SQLite take its own copy at once,
// which is needed because utf8 is gone when this returns, before the statement is stepped.
void bindText(sqlite3_stmt *st, int i, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Fills OUTPUT.tmp in one transaction and renames it to OUTPUT at the end, so a failed run leaves
// an earlier database as it was. The three translations are dereferenced untested: entries must be
// complete, and main() calls this only when no fault was recorded.
bool write(const QString &out, const QList<langsource::Entry> &entries, const QStringList &exclusions)
{
    const std::string tmp = (out + QStringLiteral(".tmp")).toStdString();
    // A file left by an interrupted run would already hold the tables, and CREATE TABLE would fail
    // on them.
    std::remove(tmp.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "mklangdb: cannot create %s\n", tmp.c_str());
        // SQLite usually returns a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        return false;
    }
    // NOCASE on the primary keys makes "Save" and "SAVE" the same key, so inserting the second one
    // fails and ends the build.
    bool ok = exec(db, "BEGIN;"
                       "CREATE TABLE \"Languages\" ("
                       " \"Key\" TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,"
                       " \"English\" TEXT, \"Italiano\" TEXT, \"Français\" TEXT);"
                       "CREATE TABLE \"LanguageExclusions\" ("
                       " \"Key\" TEXT NOT NULL COLLATE NOCASE PRIMARY KEY);");
    sqlite3_stmt *st = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db, "INSERT INTO \"Languages\" VALUES (?, ?, ?, ?)", -1, &st, nullptr)
             == SQLITE_OK;
    for (const langsource::Entry &e : entries) {
        if (!ok)
            break;
        bindText(st, 1, e.key);
        bindText(st, 2, *e.en);
        bindText(st, 3, *e.it);
        bindText(st, 4, *e.fr);
        ok = sqlite3_step(st) == SQLITE_DONE;
        // A stepped statement must be reset before the next entry can be bound to it.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Finalizing a null statement does nothing. Without this line, a failure above would skip the
    // second prepare and finalize the old statement twice.
    st = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db, "INSERT INTO \"LanguageExclusions\" VALUES (?)", -1, &st, nullptr)
             == SQLITE_OK;
    for (const QString &key : exclusions) {
        if (!ok)
            break;
        bindText(st, 1, key);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (!ok)
        std::fprintf(stderr, "mklangdb: %s\n", sqlite3_errmsg(db));
    // Both statements are finalized by now; sqlite3_close() would refuse to close with one still
    // open.
    ok = ok && exec(db, "COMMIT;");
    sqlite3_close(db);
    if (!ok) {
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), out.toStdString().c_str()) != 0) {
        std::fprintf(stderr, "mklangdb: cannot write %s\n", out.toStdString().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mklangdb OUTPUT EXCLUSIONS SOURCE...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QStringList errors;
    QList<langsource::Entry> entries;
    QStringList exclusions;

    const QString exclusionsFile = QString::fromLocal8Bit(argv[2]);
    QByteArray data;
    if (!readFile(exclusionsFile, &data))
        errors << exclusionsFile + QStringLiteral(": cannot read");
    else
        langsource::parseExclusions(data, QFileInfo(exclusionsFile).fileName(), exclusions, errors);
    langsource::checkDuplicateExclusions(exclusions, QFileInfo(exclusionsFile).fileName(), errors);

    // An unreadable source is noted and passed over, so that one run reports the faults of the
    // others as well.
    for (int i = 3; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (!readFile(path, &data)) {
            errors << path + QStringLiteral(": cannot read");
            continue;
        }
        langsource::parseLang(data, path, entries, errors);
    }
    // Needs the entries of all sources together, since the same key may stand in two files.
    langsource::checkDuplicates(entries, errors);

    if (!errors.isEmpty()) {
        for (const QString &e : errors)
            std::fprintf(stderr, "%s\n", e.toUtf8().constData());
        std::fprintf(stderr, "mklangdb: %lld fault(s) in the translation sources; Language.mdb not made\n",
                     static_cast<long long>(errors.size()));
        return 1;
    }
    return write(out, entries, exclusions) ? 0 : 1;
}
