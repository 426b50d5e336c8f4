#include "core/database.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/utils.h"
#include "platform/error.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QThread>
#include <QVersionNumber>

#include <sqlite3.h>

#include <cerrno>

Database gDB(QStringLiteral("gDB"));
QString gDBVersion;

Database::Database(QString connectionName) : name_(std::move(connectionName)) {}

// Handles still open at exit belong to a program that is ending; Qt's SQL
// layer may already be gone, so nothing is touched here.
Database::~Database() = default;

void Database::fail(const QString &what, const QString &detail) const
{
    throw platform::Error(kErrDatabase, detail.isEmpty() ? what : what + QStringLiteral(": ") + detail,
                          QStringLiteral("Database"));
}

void Database::fail(const QSqlError &error, const QString &statement) const
{
    raiseDatabaseError(error, statement, QStringLiteral("Database"), this);
}

namespace {

// The engine's connection under a handle's Qt connection.
sqlite3 *engineHandle(const QSqlDatabase &db)
{
    const QVariant v = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// The engine's codes of a file locked by another connection: busy, and
// locked within one connection's own statements.
bool isBusyCode(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// What keeps a statement from reaching the file, as far as the user can
// do something about it.
enum class FileTrouble { None, Busy, Full, ReadOnly, NotADatabase, Damaged };

// Whether the system lets this program write to the path (a read-only file
// system and a file's immutable flag refuse even the administrator).
bool writable(const QString &path)
{
    return QFileInfo(path).isWritable();
}

// Whether the disk that holds the folder has no room left.
bool diskFull(const QString &folder)
{
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.bytesAvailable() == 0;
}

// From the engine's code and, for a failure of the disk, the error the
// system gave the engine, or else what the database file (`path`, when
// known) and its folder say: the engine may have tried another way after
// the failure that counts (a file it could not make, opened read-only next).
FileTrouble troubleOf(int code, int systemError, const QString &path)
{
    if (isBusyCode(code))
        return FileTrouble::Busy;
    switch (code & 0xff) {
    case SQLITE_FULL:
        return FileTrouble::Full;
    case SQLITE_NOTADB:
        return FileTrouble::NotADatabase;
    case SQLITE_CORRUPT:
        return FileTrouble::Damaged;
    case SQLITE_READONLY:
        // A file moved away under the connection is no read-only file.
        return code == SQLITE_READONLY_DBMOVED ? FileTrouble::None : FileTrouble::ReadOnly;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: {
        switch (systemError) {
        case ENOSPC:
        case EDQUOT:
            return FileTrouble::Full;
        case EROFS:
        case EACCES:
        case EPERM:
            return FileTrouble::ReadOnly;
        default:
            break;
        }
        if (path.isEmpty())
            return FileTrouble::None;
        const QString folder = QFileInfo(path).absolutePath();
        if (!writable(path) || !writable(folder))
            return FileTrouble::ReadOnly;
        return diskFull(folder) ? FileTrouble::Full : FileTrouble::None;
    }
    default:
        return FileTrouble::None;
    }
}

// The name the messages give a database file: its own, Gas.mdb when unknown.
QString fileNameOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QStringLiteral("Gas.mdb") : name;
}

[[noreturn]] void raiseBusy(const QString &source)
{
    throw platform::Error(kErrDatabaseBusy,
                          T(QStringLiteral("err_DatabaseBusy"),
                            QStringLiteral("Database busy: another program is using Gas.mdb. "
                                           "Close it, or wait until it has finished, and try "
                                           "again")),
                          source);
}

[[noreturn]] void raiseNotADatabase(const QString &file, bool empty, const QString &source)
{
    throw platform::Error(
        kErrNotADatabase,
        empty ? T(QStringLiteral("err_DatabaseEmpty"),
                  QStringLiteral("%1% is empty: it holds no database. Copy a backup of the "
                                 "database in its place, or install the program again"),
                  {file})
              : T(QStringLiteral("err_DatabaseForeign"),
                  QStringLiteral("%1% is not a database: the file holds something else. Copy a "
                                 "backup of the database in its place, or install the program "
                                 "again"),
                  {file}),
        source);
}

// Raises the program's own error for a failure with a cause the user can
// remove; returns for any other.
void raiseTrouble(FileTrouble trouble, const QString &file, const QString &source)
{
    switch (trouble) {
    case FileTrouble::None:
        return;
    case FileTrouble::Busy:
        raiseBusy(source);
    case FileTrouble::Full:
        throw platform::Error(kErrDiskFull,
                              T(QStringLiteral("err_DiskFull"),
                                QStringLiteral("The disk is full: %1% could not be written. Free "
                                               "some space on the disk and try again"),
                                {file}),
                              source);
    case FileTrouble::ReadOnly:
        throw platform::Error(kErrDatabaseReadOnly,
                              T(QStringLiteral("err_DatabaseReadOnly"),
                                QStringLiteral("%1% cannot be written: the file or its folder is "
                                               "read-only. Make both writable and try again"),
                                {file}),
                              source);
    case FileTrouble::NotADatabase:
        raiseNotADatabase(file, false, source);
    case FileTrouble::Damaged:
        throw platform::Error(
            kErrDatabaseDamaged,
            T(QStringLiteral("err_DatabaseDamaged"),
              QStringLiteral("%1% is damaged: part of the database in it cannot be read. Restore "
                             "a backup of it: Tools > Restore Database, or, with the program "
                             "closed, copy a backup (the program makes them in its Backup "
                             "folder) in its place"),
              {file}),
            source);
    }
}

} // namespace

void raiseDatabaseError(const QSqlError &error, const QString &statement, const QString &source,
                        const Database *db)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok) {
        sqlite3 *h = db ? engineHandle(db->handle()) : nullptr;
        const QString path = db ? db->path() : QString();
        raiseTrouble(troubleOf(code, h ? sqlite3_system_errno(h) : 0, path), fileNameOf(path),
                     source);
    }
    const QString what = error.text();
    throw platform::Error(kErrDatabase,
                          statement.isEmpty() ? what : what + QStringLiteral(": ") + statement,
                          source);
}

namespace {

// How long a statement waits for another connection's lock before it fails
// busy.
constexpr int kBusyTimeoutMs = 5000;

// The write-ahead log is cut back to this size once it has been copied into
// the file: about what it grows to between two of the engine's automatic
// copies, so that a large import does not leave a large log behind.
constexpr qint64 kLogSizeLimit = 4 * 1024 * 1024;

} // namespace

bool IsDatabaseFileError(qint32 number)
{
    return number == kErrDatabaseBusy || number == kErrDiskFull || number == kErrDatabaseReadOnly
           || number == kErrNotADatabase || number == kErrDatabaseDamaged;
}

void Database::open(const QString &path)
{
    close();
    const QFileInfo file(path);
    if (!file.isFile())
        fail(QStringLiteral("Could not find file '%1'").arg(path), QString());
    // The engine would take an empty file for a new database, and write one
    // into it. The file's size is read without opening it: a descriptor of
    // our own on a file that another connection of the program has open
    // would, once closed, drop every lock the engine holds on it for the
    // program (its locks belong to the process), and another program would
    // then take itself for the last one and remove the write-ahead log the
    // program goes on writing to.
    if (file.size() == 0)
        raiseNotADatabase(file.fileName(), true, QStringLiteral("Database"));
    {
        // No handle may outlive this block: a failed check below removes the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open()) {
            const QString detail = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            fail(QStringLiteral("Cannot open '%1'").arg(path), detail);
        }
    }
    path_ = path;
    try {
        // Reading the schema tells an SQLite file from any other file (the
        // engine reads the file's header, and refuses it as no database);
        // nothing is written to it before.
        exec(QStringLiteral("PRAGMA schema_version"));
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        exec(QStringLiteral("PRAGMA journal_size_limit = %1").arg(kLogSizeLimit));
    } catch (...) {
        close();
        throw;
    }
}

void Database::useWriteAheadLog()
{
    try {
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        // A file switched just now goes over to the log at its next read:
        // that read opens the log and takes the shared lock that tells other
        // programs this one is there, so it is made at once.
        exec(QStringLiteral("PRAGMA schema_version"));
    } catch (const platform::Error &) {
        // A read-only folder, or another program holding the file: the file
        // keeps its own mode, and writers on other connections wait.
    }
}

bool Database::checkpoint(OthersHold others)
{
    // Without a wait, the engine copies what no other connection holds back
    // and returns at once.
    if (others == OthersHold::GoOn)
        exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    const auto waitAgain = qScopeGuard([&] {
        if (others == OthersHold::GoOn)
            exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
    });
    // Busy, frames in the log, frames copied; -1 for a file in another mode.
    QSqlQuery q = exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (!q.next())
        return true;
    return q.value(0).toInt() == 0 && q.value(1).toInt() == q.value(2).toInt();
}

void Database::close()
{
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    path_.clear();
    inTransaction_ = false;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(name_, false);
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values) const
{
    if (!isOpen())
        fail(QStringLiteral("The database is not open"), QString());
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        fail(q.lastError(), sql);
    return q;
}

QVariant Database::value(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q = exec(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

qint64 Database::insert(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q = exec(sql, values);
    return q.lastInsertId().toLongLong();
}

bool Database::hasTable(const QString &name) const
{
    // Table names are compared exactly, letter case included.
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (q.next())
        if (q.value(0).toString() == name)
            return true;
    return false;
}

QStringList Database::columns(const QString &table) const
{
    QStringList names;
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void Database::begin()
{
    // The write lock is taken at once: a transaction that first reads and
    // then writes could otherwise fail half-way when another connection
    // wrote in between.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    inTransaction_ = true;
}

void Database::commit()
{
    exec(QStringLiteral("COMMIT"));
    inTransaction_ = false;
}

void Database::rollback()
{
    inTransaction_ = false;
    exec(QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(Database &db) : db_(db)
{
    db_.begin();
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.rollback();
        } catch (const platform::Error &) {
            // Only a connection that is gone, or a transaction the engine
            // has already rolled back, refuses this: the work is undone
            // either way, and the failure that left it open is the one in
            // flight.
        }
    }
}

void Transaction::commit()
{
    db_.commit();
    done_ = true;
}

namespace {

// A null value as the handle takes it: no value, or a null text, bytes,
// date or time.
bool isNullValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    default: return false;
    }
}

} // namespace

PreparedStatement::PreparedStatement(const Database &db, QString sql)
    : PreparedStatement(db.handle(), std::move(sql))
{
}

PreparedStatement::PreparedStatement(const QSqlDatabase &db, QString sql)
    : sql_(std::move(sql)), connection_(db.connectionName())
{
    sqlite3 *h = engineHandle(db);
    if (!h)
        throw platform::Error(kErrDatabase, QStringLiteral("The database is not open: ") + sql_,
                              QStringLiteral("Database"));
    owner_ = db.driver()->thread();
    onOwnThread();
    const int rc = sqlite3_prepare_v2(h, sql_.toUtf8().constData(), -1, &stmt_, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

PreparedStatement::~PreparedStatement()
{
    Q_ASSERT_X(QThread::currentThread() == owner_, "PreparedStatement",
               "finalized outside the thread of its connection");
    sqlite3_finalize(stmt_);
}

void PreparedStatement::onOwnThread() const
{
    if (QThread::currentThread() != owner_)
        throw platform::Error(kErrDatabase,
                              QStringLiteral("Used outside the thread of its connection: ") + sql_,
                              QStringLiteral("Database"));
}

void PreparedStatement::fail(int code) const
{
    sqlite3 *h = stmt_ ? sqlite3_db_handle(stmt_) : engineHandle(QSqlDatabase::database(connection_, false));
    const char *file = h ? sqlite3_db_filename(h, "main") : nullptr;
    const QString path = file ? QString::fromUtf8(file) : QString();
    raiseTrouble(troubleOf(code, h ? sqlite3_system_errno(h) : 0, path), fileNameOf(path),
                 QStringLiteral("Database"));
    const QString what = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(code));
    throw platform::Error(kErrDatabase, what + QStringLiteral(": ") + sql_, QStringLiteral("Database"));
}

bool PreparedStatement::run(const QVariantList &values)
{
    onOwnThread();
    sqlite3_reset(stmt_);
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant &v = values.at(i);
        if (isNullValue(v)) {
            bindNull(i);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::UInt:
        case QMetaType::LongLong: bind(i, qint64(v.toLongLong())); break;
        case QMetaType::Double:
        case QMetaType::Float: bind(i, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            const int rc = sqlite3_bind_blob(stmt_, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK)
                fail(rc);
            break;
        }
        default: bind(i, v.toString()); break;
        }
    }
    return run();
}

void PreparedStatement::bind(int i, qint64 value)
{
    onOwnThread();
    sqlite3_reset(stmt_);
    const int rc = sqlite3_bind_int64(stmt_, i + 1, value);
    if (rc != SQLITE_OK)
        fail(rc);
}

void PreparedStatement::bind(int i, double value)
{
    onOwnThread();
    sqlite3_reset(stmt_);
    const int rc = sqlite3_bind_double(stmt_, i + 1, value);
    if (rc != SQLITE_OK)
        fail(rc);
}

void PreparedStatement::bind(int i, const QString &text)
{
    if (text.isNull()) {
        bindNull(i);
        return;
    }
    onOwnThread();
    sqlite3_reset(stmt_);
    const int rc = sqlite3_bind_text16(stmt_, i + 1, text.utf16(), int(text.size()) * 2,
                                       SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(rc);
}

void PreparedStatement::bindNull(int i)
{
    onOwnThread();
    sqlite3_reset(stmt_);
    const int rc = sqlite3_bind_null(stmt_, i + 1);
    if (rc != SQLITE_OK)
        fail(rc);
}

void PreparedStatement::clearBindings()
{
    onOwnThread();
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool PreparedStatement::run()
{
    onOwnThread();
    sqlite3_reset(stmt_);
    return next();
}

bool PreparedStatement::next()
{
    onOwnThread();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        // The statement keeps its error until it is reset.
        const int code = sqlite3_reset(stmt_);
        fail(code != SQLITE_OK ? code : rc);
    }
    sqlite3_reset(stmt_);
    return false;
}

QVariant PreparedStatement::value(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(stmt_, column)),
                       sqlite3_column_bytes16(stmt_, column) / 2);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt_, column)),
                          sqlite3_column_bytes(stmt_, column));
    default: return QVariant();
    }
}

void PreparedStatement::finish()
{
    onOwnThread();
    sqlite3_reset(stmt_);
}

qint64 PreparedStatement::lastInsertId() const
{
    return sqlite3_last_insert_rowid(sqlite3_db_handle(stmt_));
}

int PreparedStatement::changes() const
{
    return sqlite3_changes(sqlite3_db_handle(stmt_));
}

QString sqlName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList names;
    names.reserve(columns.size());
    for (const QString &c : columns)
        names << sqlName(c);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, names.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

QVariant toDbDate(const QDateTime &when)
{
    if (!when.isValid())
        return QVariant(QMetaType::fromType<QString>());
    const QDate d = when.date();
    if (d.year() < 1000 || d.year() > 9999)
        return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Digit by digit: an import writes one for every measure.
    const QTime t = when.time();
    char text[19];
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, d.year(), 4);
    text[4] = '-';
    put(5, d.month(), 2);
    text[7] = '-';
    put(8, d.day(), 2);
    text[10] = 'T';
    put(11, t.hour(), 2);
    text[13] = ':';
    put(14, t.minute(), 2);
    text[16] = ':';
    put(17, t.second(), 2);
    return QString::fromLatin1(text, 19);
}

QDateTime fromDbDate(const QVariant &stored)
{
    if (stored.isNull())
        return QDateTime();
    return QDateTime::fromString(stored.toString(), Qt::ISODate);
}

void AddTableField(const QString &table, const QString &column, FieldType type)
{
    QString sqlType;
    switch (type) {
    case dbByte:
    case dbLong: sqlType = QStringLiteral("INTEGER"); break;
    case dbSingle: sqlType = QStringLiteral("REAL"); break;
    case dbText: sqlType = QStringLiteral("TEXT"); break;
    }
    try {
        if (!gDB.hasTable(table) || gDB.columns(table).contains(column, Qt::CaseInsensitive))
            return;
        gDB.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                     .arg(sqlName(table), sqlName(column), sqlType));
    } catch (const platform::Error &) {
        // One column never stops the upgrade of the others.
    }
}

const QList<UpgradeColumn> &upgradeColumns()
{
    static const QList<UpgradeColumn> list = {
        {"tabMeasures", "param:248", dbSingle},
        {"tabGroups", "Zero_aux_1", dbSingle},
        {"tabGroups", "Zero_aux_2", dbSingle},
        {"tabGroups", "Gain_aux_1", dbSingle},
        {"tabGroups", "Gain_aux_2", dbSingle},
        {"tabGroups", "Aux1_Tipo_ingresso", dbSingle},
        {"tabGroups", "Aux2_Tipo_ingresso", dbSingle},
        {"tabGroups", "Aux1_Inizio_scala", dbSingle},
        {"tabGroups", "Aux2_Inizio_scala", dbSingle},
        {"tabGroups", "Aux1_Fondo_scala", dbSingle},
        {"tabGroups", "Aux2_Fondo_scala", dbSingle},
        {"tabGroups", "Aux1_um", dbSingle},
        {"tabGroups", "Aux2_um", dbSingle},
        {"tabGroups", "param:218", dbByte},
        {"tabGroups", "param:219", dbByte},
        {"tabGroups", "param:220", dbByte},
        {"tabGroups", "param:221", dbSingle},
        {"tabGroups", "param:151", dbSingle},
        {"tabGroups", "Note", dbText},
        {"tabMeasures", "param:244", dbSingle},
        {"tabMeasures", "param:245", dbSingle},
        {"tabMeasures", "param:222", dbLong},
        {"tabMeasures", "param:223", dbSingle},
        {"tabMeasures", "param:224", dbSingle},
        {"tabMeasures", "param:225", dbSingle},
        {"tabGenerators", "Lunghezza_Camino", dbSingle},
        {"tabGenerators", "Larghezza_Camino", dbSingle},
        {"tabGenerators", "Diametro_Camino", dbSingle},
        {"tabGenerators", "Tipo_Camino", dbByte},
        {"tabGenerators", "Co2_to_use", dbByte},
        {"tabGenerators", "bws", dbSingle},
        {"tabGenerators", "K_Vel", dbSingle},
        {"tabGenerators", "Note", dbText},
        {"tabPlants", "Note", dbText},
        {"tabPlants", "CAP", dbText},
        {"tabPlants", "PV", dbText},
    };
    return list;
}

const QStringList &requiredTables()
{
    static const QStringList tables = {
        QStringLiteral("tabPlants"),     QStringLiteral("tabOperators"),
        QStringLiteral("tabMeasures"),   QStringLiteral("tabGroups"),
        QStringLiteral("tabGenerators"), QStringLiteral("tabFuels"),
        QStringLiteral("tabFormtype"),
    };
    return tables;
}

VersionCheck CheckDatabaseVersion()
{
    if (!gDB.hasTable(QStringLiteral("tabVersion")))
        return VersionCheck::NoVersionTable;
    QSqlQuery q = gDB.exec(QStringLiteral("SELECT \"Database version\" FROM tabVersion LIMIT 1"));
    if (!q.next())
        raiseError(kErrDatabase, QStringLiteral("No current record."), QStringLiteral("Database"));
    if (q.value(0).isNull())
        raiseError(94, QStringLiteral("Invalid use of Null"));
    gDBVersion = q.value(0).toString();
    q.finish();

    const QString program = GetAppVersion();
    if (gDBVersion == program)
        return VersionCheck::Current;

    for (const UpgradeColumn &c : upgradeColumns())
        AddTableField(QString::fromLatin1(c.table), QString::fromLatin1(c.column), c.type);

    // A file written by a newer program keeps its own version.
    const QVersionNumber stored = QVersionNumber::fromString(gDBVersion);
    if (!stored.isNull() && stored > QVersionNumber::fromString(program))
        return VersionCheck::NewerKept;

    // Stamp the version only once every column is there, so that an upgrade
    // that could not finish runs again at the next start.
    for (const UpgradeColumn &c : upgradeColumns())
        if (!gDB.columns(QString::fromLatin1(c.table))
                 .contains(QString::fromLatin1(c.column), Qt::CaseInsensitive))
            return VersionCheck::Incomplete;

    gDB.exec(QStringLiteral("UPDATE tabVersion SET \"Database version\" = ?"), {program});
    gDBVersion = program;
    return VersionCheck::Upgraded;
}
