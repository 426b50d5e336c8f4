#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The measurement database Gas.mdb (an SQLite file). One handle, gDB, lives
// for the whole run. Every statement binds its values; a failing statement
// raises platform::Error with number kErrDatabase and the engine's message,
// or a number and a message of the program's own where the failure has a
// cause the user can remove (raiseDatabaseError): kErrDatabaseBusy while
// another program holds the file locked beyond the wait of the handle,
// kErrDiskFull, kErrDatabaseReadOnly (the file or its folder cannot be
// written), kErrNotADatabase (an empty file, or one that holds something
// else) and kErrDatabaseDamaged (a file cut short or written over in part).
//
// A handle never keeps a read open beyond the statement that reads: a
// statement read to its end or finished leaves nothing of the file held,
// so that the write-ahead log is copied back into the file (checkpointed)
// as it grows, and a writer that waits for another program's lock begins
// its transaction as a writer (begin(), BEGIN IMMEDIATE), which is what
// gives it the wait.
class Database {
public:
    explicit Database(QString connectionName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing database file (never creates one, never writes to
    // it); foreign keys on, and the write-ahead log cut back to a few MB
    // whenever it has been copied into the file. An empty file, or a file
    // that is no database, is refused (kErrNotADatabase).
    void open(const QString &path);
    void close();
    bool isOpen() const;
    // Keeps the file in write-ahead-log mode (the mode stays with the file):
    // a writer on another connection (core/dbworker.h) and the readers of
    // this one do not block each other. Changes the file, so the start-up
    // calls it only once it knows that no other instance uses the folder
    // and that the file is a database of the program.
    void useWriteAheadLog();
    // Copies the whole write-ahead log into the file and empties it, as far
    // as no other connection's read holds part of it back; true when all of
    // it was copied. Nothing to do (true) for a file in another mode. A
    // database error reaches the caller. Another program's read or write
    // is waited for as long as any wait for a lock (Wait), or not at all
    // (GoOn: the end of the program, which nothing may hold up; the log
    // keeps the rest, and the next start reads it).
    enum class OthersHold { Wait, GoOn };
    bool checkpoint(OthersHold others = OthersHold::Wait);
    QString path() const { return path_; }
    const QString &connectionName() const { return name_; }
    QSqlDatabase handle() const;

    // Runs one statement with its values bound by position ("?").
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    // The first column of the first row; an invalid QVariant when no row.
    QVariant value(const QString &sql, const QVariantList &values = {}) const;
    // Runs an INSERT and gives the key the database assigned to the row.
    qint64 insert(const QString &sql, const QVariantList &values = {}) const;

    // Whether a table of exactly this name (letter case included) exists.
    bool hasTable(const QString &name) const;
    QStringList columns(const QString &table) const;

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

private:
    [[noreturn]] void fail(const QString &what, const QString &detail) const;
    [[noreturn]] void fail(const QSqlError &error, const QString &statement) const;

    QString name_;
    QString path_;
    bool inTransaction_ = false;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &db_;
    bool done_ = false;
};

extern Database gDB;

struct sqlite3_stmt;
class QThread;

// The program's one statement of its own: prepared once on a connection and
// run many times, its values bound by position through the database
// engine's own interface: nothing is parsed or formatted per value, which
// is what a statement run for every row of a large import needs. A failure
// raises as Database::exec does (kErrDatabaseBusy while another program
// holds the file locked), its description the engine's words, ": " and the
// statement. Values are bound as the handle binds them: null values (also a
// null text) as Null, whole numbers and Booleans as integers, double and
// single precision numbers as reals, texts as texts. The statement must go
// before its connection is closed.
//
// A connection belongs to the thread that opened it: the statement is made
// and used there only (a database worker's statements on the worker's own
// thread); a use on another thread is refused with kErrDatabase.
class PreparedStatement {
public:
    PreparedStatement(const Database &db, QString sql);
    // The same on a connection that is no Database handle (a file of its
    // own, core/dbfile.h).
    PreparedStatement(const QSqlDatabase &db, QString sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // Runs the statement with these values, one for each "?" in order.
    // Returns whether it gave a row; value() reads that row until the next
    // run. A statement that writes gives none.
    bool run(const QVariantList &values);

    // The same a value at a time, without a QVariant for every one: the
    // value of the i-th "?" (from 0) stays bound from one run to the next,
    // until it is bound again or cleared (every value Null).
    void bind(int i, qint64 value);
    void bind(int i, double value);
    void bind(int i, const QString &text); // a null text as Null
    void bindNull(int i);
    void clearBindings();
    bool run();
    // Steps on to the next row of a run that gave rows; false once there is
    // none left (the run is then over).
    bool next();
    // A column of the row the last run gave.
    QVariant value(int column) const;
    // Ends a run that gave a row, so that the statement holds nothing of
    // the file until its next run.
    void finish();
    // The key given to the row the last run inserted, and the number of
    // rows it changed.
    qint64 lastInsertId() const;
    int changes() const;

private:
    [[noreturn]] void fail(int code) const;
    void onOwnThread() const;

    QString sql_;
    QString connection_;
    QThread *owner_ = nullptr; // the thread of the connection
    sqlite3_stmt *stmt_ = nullptr;
};

// Raises the error of a failed statement: kErrDatabaseBusy and the
// translated "Database busy" text while another program holds the file
// locked, kErrDiskFull or kErrDatabaseReadOnly with a translated text that
// names the file when the disk is full or the file or its folder cannot be
// written, kErrNotADatabase when the file holds no database,
// kErrDatabaseDamaged when part of it cannot be read, else
// kErrDatabase with the engine's message and the statement. The connection
// the statement ran on (when given) names the file and tells the cause of
// a failure of the disk.
[[noreturn]] void raiseDatabaseError(const QSqlError &error, const QString &statement,
                                     const QString &source = QStringLiteral("Database"),
                                     const Database *db = nullptr);
// Whether a database error number says that the file cannot be used at all
// for now (another program's lock, a full disk, a read-only file or folder,
// no database), rather than that one statement was refused: work of many
// rows stops at it instead of going on with the next row.
bool IsDatabaseFileError(qint32 number);

// The "Database version" text read from tabVersion at start-up.
extern QString gDBVersion;

// Identifier between double quotes, for names with blanks and colons.
QString sqlName(const QString &name);
// "INSERT INTO table ("column", ...) VALUES (?, ...)": the values are bound.
QString insertSql(const QString &table, const QStringList &columns);

// Dates and times are stored one way: ISO text "yyyy-MM-ddTHH:mm:ss" in local
// time, so that text order is time order.
QVariant toDbDate(const QDateTime &when);
QDateTime fromDbDate(const QVariant &stored);

// Field types of added columns.
enum FieldType { dbByte = 2, dbLong = 4, dbSingle = 6, dbText = 10 };

// Adds one column; an existing column or a missing table changes nothing and
// raises nothing.
void AddTableField(const QString &table, const QString &column, FieldType type);

enum class VersionCheck {
    Current,        // same version: nothing written
    Upgraded,       // columns added, program's version stored
    NewerKept,      // the file comes from a newer program: never downgraded
    Incomplete,     // a column could not be added: version left for next start
    NoVersionTable, // not a database of this program
};

// Reads tabVersion into gDBVersion and upgrades an older file. An empty
// tabVersion or a Null version raises an error.
VersionCheck CheckDatabaseVersion();

// The columns that a file of an older program may lack, in the order they
// are added.
struct UpgradeColumn {
    const char *table;
    const char *column;
    FieldType type;
};
const QList<UpgradeColumn> &upgradeColumns();

// The seven tables that make a file a database of the program.
const QStringList &requiredTables();
