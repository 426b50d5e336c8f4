/*
 * Looks up translated texts in an SQLite file with one row per key and one column per language.
 * Opening the file reads the column names, then loads the chosen language and the excluded keys
 * into memory, so that lookups need no database access. The tables in memory and their open flags
 * are guarded by tableMutex_ and may be read from other threads, while the connection is used only
 * on the manager's own thread. In key-collecting mode an unknown key is written to the file along
 * with its default text. A lookup without a usable translation gives the caller's default.
 */
#include "langman/languagemanager.h"
#include "langman/parameters.h"
#include "langman/placeholders.h"

#include "platform/dialogs.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>

namespace {

const char kBuildModeSwitch[] = "/VQLM:C";

// Keys compare without regard to letter case.
QString folded(const QString &key)
{
    return key.toCaseFolded();
}

// Qt keeps connections in one table by name, so each manager needs its own name; with a shared
// one, closing one manager would remove the connection of another. The counter is atomic, so
// managers made on different threads still get different numbers.
QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("VQLM3220-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

// ---- factory ----------------------------------------------------------------

std::unique_ptr<LanguageManager> LanguageManagerHandler::CreateLanguageManager(const QString &DBName)
{
    // The manager is returned even if the open fails. It then reports no languages and gives the
    // default for every lookup.
    std::unique_ptr<LanguageManager> manager(new LanguageManager());
    manager->OpenLanguageDB(DBName);
    return manager;
}

// Each call makes a new object that nothing here keeps, so deleting it is up to the caller.
LanguageManagerHandler *vqlm_create_handler()
{
    return new LanguageManagerHandler();
}

// ---- lifecycle --------------------------------------------------------------

LanguageManager::LanguageManager()
    : connection_(newConnectionName()),
      makeDB_(Parameters::IsParameter(QString::fromLatin1(kBuildModeSwitch)))
{
}

LanguageManager::~LanguageManager()
{
    Class_Terminate();
}

// Empties the tables under the lock before the connection goes. Lookups made after this find the
// tables closed and return their defaults.
void LanguageManager::Class_Terminate()
{
    languagesOpen_ = false;
    {
        const std::lock_guard<std::mutex> lock(tableMutex_);
        translationsOpen_ = false;
        exclusionsOpen_ = false;
        translations_.clear();
        exclusions_.clear();
    }
    closeConnection();
}

QString LanguageManager::Version() const
{
    return QStringLiteral("3.0.1");
}

// ---- the database -----------------------------------------------------------

bool LanguageManager::openConnection(bool readOnly)
{
    // addDatabase would replace a connection of the same name still in use, so the old one is
    // removed first. This makes the function fit for reopening in another mode.
    closeConnection();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    // Read-only unless keys are to be added: a read-only installation keeps
    // its translations.
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // Remembered for addKey, which has to reopen the file before it can write.
    readOnly_ = readOnly;
    databaseOpen_ = db.open();
    return databaseOpen_;
}

void LanguageManager::closeConnection()
{
    databaseOpen_ = false;
    if (!QSqlDatabase::contains(connection_))
        return;
    {
        // The handle lives in its own block because removeDatabase must not run while a
        // QSqlDatabase for the connection still exists. The false keeps database() from opening
        // the connection again.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

void LanguageManager::OpenLanguageDB(const QString &DBName)
{
    closeConnection();
    // Holds the message for the step in progress: it speaks of a missing file until the connection
    // is open, then of a read error.
    QString failure = QStringLiteral("Cannot find languages database.");
    bool ok = false;
    // SQLite would create a missing file; the file must exist already.
    if (QFileInfo(DBName).isFile()) {
        path_ = DBName;
        ok = openConnection(!makeDB_);
    }
    if (ok) {
        failure = QStringLiteral("Error reading languages database.");
        // The query is local to this block and so is gone before the failure branch below removes
        // its connection.
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        // Reading the table's columns also tells an SQLite file from any
        // other file.
        ok = q.exec(QStringLiteral("SELECT * FROM Languages LIMIT 0"));
        if (ok) {
            // LIMIT 0 returns no rows, yet the record still describes the columns.
            const QSqlRecord record = q.record();
            columns_.clear();
            for (int i = 0; i < record.count(); ++i)
                columns_ << record.fieldName(i);
            ok = !columns_.isEmpty();
        }
    }
    if (!ok) {
        platform::showMessage(failure, platform::Icon::None, platform::Buttons::Ok);
        closeConnection();
        languagesOpen_ = false;
        {
            const std::lock_guard<std::mutex> lock(tableMutex_);
            translationsOpen_ = false;
            exclusionsOpen_ = false;
        }
        columns_.clear();
        return;
    }
    languagesOpen_ = true;
    // The index goes back to the first language because a position chosen for an earlier file may
    // not exist in this one.
    languageIndex_ = 0;
    databaseName_ = DBName;
    LoadLanguage();
}

int LanguageManager::LanguageCount() const
{
    // Column 0 holds the keys, so three columns mean two languages, and Language(0) is column 1.
    return languagesOpen_ ? int(columns_.size()) - 1 : 0;
}

QString LanguageManager::Language(int i) const
{
    if (!languagesOpen_ || i < 0 || i >= LanguageCount())
        return QString();
    return columns_.at(i + 1);
}

void LanguageManager::setLanguageIndex(int index)
{
    languageIndex_ = index;
    LoadLanguage();
    // LoadLanguage corrects a bad index only when the database is open. This covers the case where
    // it returned early: the count is then 0 and the index becomes 0.
    if (languageIndex_ < 0 || languageIndex_ >= LanguageCount())
        languageIndex_ = 0;
}

void LanguageManager::LoadLanguage()
{
    if (!databaseOpen_)
        return;
    if (languageIndex_ < 0 || languageIndex_ + 1 >= columns_.size())
        languageIndex_ = 0;

    // The new table is read aside and put in place in one step: a lookup of
    // another thread meanwhile gets the text of the language it had.
    bool translationsOpen = false;
    bool exclusionsOpen = false;
    QHash<QString, Text> translations;
    QSet<QString> exclusions;
    // Each exit after this point calls it, so a failed read installs empty, closed tables instead
    // of keeping those of the previous language. The swap keeps the lock short: the old tables end
    // up in the locals and are freed after it is released.
    const auto putInPlace = [&] {
        const std::lock_guard<std::mutex> lock(tableMutex_);
        translationsOpen_ = translationsOpen;
        exclusionsOpen_ = exclusionsOpen;
        translations_.swap(translations);
        exclusions_.swap(exclusions);
    };
    if (columns_.size() < 2) {
        putInPlace();
        return;
    }

    // The whole table is read once and kept by key; the columns are taken by
    // position, so no column name ever enters the statement.
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM Languages"))) {
        putInPlace();
        return;
    }
    const int column = languageIndex_ + 1;
    while (q.next()) {
        const QString key = folded(q.value(0).toString());
        if (translations.contains(key))
            continue; // the first row of a key is the one that counts
        const QVariant value = q.value(column);
        Text t;
        // A NULL cell is kept apart from an empty text: the first makes GetTranslation use the
        // default, the second is a translation and is returned as it is.
        t.null = value.isNull();
        if (!t.null)
            t.text = value.toString();
        translations.insert(key, t);
    }
    // next() returns false at the end of the rows and on an error alike. After an error the rows
    // read so far are dropped, so a partial table is never used.
    if (q.lastError().isValid()) {
        translations.clear();
        putInPlace();
        return;
    }
    translationsOpen = true;

    QSqlQuery ex(db);
    ex.setForwardOnly(true);
    // A file without this table is accepted: the query fails, the flag stays false and no key is
    // excluded.
    exclusionsOpen = ex.exec(QStringLiteral("SELECT * FROM LanguageExclusions"));
    if (exclusionsOpen) {
        while (ex.next())
            exclusions.insert(folded(ex.value(0).toString()));
    }
    putInPlace();
}

// ---- lookups ----------------------------------------------------------------

bool LanguageManager::KeyExists(const QString &key) const
{
    const QString k = folded(key);
    const std::lock_guard<std::mutex> lock(tableMutex_);
    return translations_.contains(k);
}

QString LanguageManager::GetTranslation(const QString &key, const QString &defaultValue, bool mayAdd)
{
    const QString k = folded(key);
    {
        // The lock ends with this block, before collectKey, because addKey takes the same mutex
        // and a std::mutex cannot be locked twice by one thread.
        const std::lock_guard<std::mutex> lock(tableMutex_);
        if (!translationsOpen_)
            return defaultValue;
        // Exclusions are tested first, so an excluded key gives the default even if it has a row,
        // and it is never collected.
        if (exclusionsOpen_ && exclusions_.contains(k))
            return defaultValue;
        const auto it = translations_.constFind(k);
        // A key with a row but no text in this language ends here as well, so it is not added a
        // second time.
        if (it != translations_.constEnd())
            return it->null ? defaultValue : it->text;
    }
    if (mayAdd && makeDB_)
        collectKey(key, defaultValue);
    return defaultValue;
}

// On another thread this only queues the work and returns at once. The lambda holds copies of key
// and default, since the caller's strings may be gone by the time it runs.
void LanguageManager::collectKey(const QString &key, const QString &defaultValue)
{
    if (QThread::currentThread() == thread()) {
        addKey(key, defaultValue);
        return;
    }
    // The connection is the manager's thread's: the key is looked up again
    // there, so that a key asked twice meanwhile is added once.
    QMetaObject::invokeMethod(
        this, [this, key, defaultValue] { GetTranslation(key, defaultValue, true); },
        Qt::QueuedConnection);
}

bool LanguageManager::addKey(const QString &key, const QString &defaultValue)
{
    if (readOnly_) {
        // Key-collecting mode was switched on after the open: the file is
        // opened again for writing.
        if (!openConnection(false)) {
            // If the file cannot be opened for writing, it is opened read-only again so that a
            // later change of language can still load its table.
            openConnection(true);
            return false;
        }
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // One value per column, by position: the key, the default in the first
    // language, nothing in the others.
    QStringList marks;
    for (qsizetype i = 0; i < columns_.size(); ++i)
        marks << QStringLiteral("?");
    // Only the number of marks depends on the table, three columns giving "VALUES (?,?,?)"; key
    // and text are bound as values and never become part of the statement.
    if (!q.prepare(QStringLiteral("INSERT INTO Languages VALUES (%1)").arg(marks.join(QLatin1Char(',')))))
        return false;
    q.addBindValue(key);
    // A null default is stored as NULL, not as an empty text, so the key still counts as
    // untranslated.
    q.addBindValue(defaultValue.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(defaultValue));
    for (qsizetype i = 2; i < columns_.size(); ++i)
        q.addBindValue(QVariant(QMetaType::fromType<QString>()));
    if (!q.exec())
        return false;
    Text t;
    // The default was written to the first language's column, so only while that language is
    // loaded does it count as the translation in memory too.
    if (languageIndex_ == 0 && !defaultValue.isNull()) {
        t.null = false;
        t.text = defaultValue;
    }
    const QString k = folded(key);
    const std::lock_guard<std::mutex> lock(tableMutex_);
    // Once in the table the key is found by the next lookup, which keeps it from being inserted
    // again.
    translations_.insert(k, t);
    return true;
}

QString LanguageManager::TranslateString(const QString &key, const QString &defaultValue,
                                         const QVariantList &args)
{
    return FillPlaceholders(GetTranslation(key, defaultValue, true), args);
}

QString LanguageManager::TranslateUncollected(const QString &key, const QString &defaultValue,
                                              const QVariantList &args)
{
    // The false is the only difference from TranslateString: an unknown key is not written to the
    // file.
    return FillPlaceholders(GetTranslation(key, defaultValue, false), args);
}

QString LanguageManager::TranslateString(QString *s, const QString &defaultValue,
                                         const QVariantList &args)
{
    // The key is copied first because *s serves as both input and output and is overwritten below.
    // A null pointer counts as an empty key and gets nothing back.
    const QString key = s ? *s : QString();
    QString unreduced;
    const QString text = FillPlaceholders(GetTranslation(key, defaultValue, true), args, &unreduced);
    if (s)
        *s = unreduced;
    return text;
}
