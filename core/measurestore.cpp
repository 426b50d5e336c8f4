#include "core/measurestore.h"

#include "core/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

DataRow firstRow(Database &db, const QString &sql, const QVariantList &values)
{
    const QVector<DataRow> rows = SelectRows(db, sql, values);
    return rows.isEmpty() ? DataRow() : rows.first();
}

DataRow boilerRow(Database &db, const QString &plantId, const QString &boilerId)
{
    return firstRow(db,
                    QStringLiteral("SELECT * FROM tabGenerators WHERE \"Plant ID\" = ? AND "
                                   "\"Boiler ID\" = ?"),
                    {plantId, boilerId});
}

QVector<DataRow> fuelRows(Database &db)
{
    return SelectRows(db, QStringLiteral("SELECT * FROM tabFuels ORDER BY rowid"));
}

} // namespace

StoredAnalysis MeasuresStore::load(qint64 groupId)
{
    StoredAnalysis a = loadWithoutMeasures(gDB, groupId);
    a.measures = SelectRows(QStringLiteral("SELECT * FROM tabMeasures WHERE \"Group ID\" = ? "
                                           "ORDER BY \"param:250\""),
                            {groupId});
    return a;
}

StoredAnalysis MeasuresStore::loadWithoutMeasures(Database &db, qint64 groupId)
{
    StoredAnalysis a;
    a.groupId = groupId;
    a.group = firstRow(db, QStringLiteral("SELECT * FROM tabGroups WHERE \"Group ID\" = ?"),
                       {groupId});
    if (a.group.exists())
        a.boiler = boilerRow(db, a.group.value(QStringLiteral("Plant ID")).toString(),
                             a.group.value(QStringLiteral("Boiler ID")).toString());
    a.fuels = fuelRows(db);
    return a;
}

QVector<qint64> MeasuresStore::measureNumbers(Database &db, qint64 groupId)
{
    // Through the engine's own interface: a large analysis has many.
    PreparedStatement q(db, QStringLiteral("SELECT \"param:250\" FROM tabMeasures WHERE "
                                           "\"Group ID\" = ? ORDER BY \"param:250\""));
    QVector<qint64> numbers;
    for (bool row = q.run({groupId}); row; row = q.next())
        numbers.append(q.value(0).toLongLong());
    return numbers;
}

QVector<DataRow> MeasuresStore::measuresBetween(Database &db, qint64 groupId, qint64 first,
                                                qint64 last)
{
    return SelectRows(db, QStringLiteral("SELECT * FROM tabMeasures WHERE \"Group ID\" = ? AND "
                                     "\"param:250\" BETWEEN ? AND ? ORDER BY \"param:250\""),
                      {groupId, first, last});
}

bool MeasuresStore::findMeasure(Database &db, qint64 groupId, const Filter &filter,
                                const std::function<bool(const DataRow &)> &found)
{
    QString sql = QStringLiteral("SELECT * FROM tabMeasures WHERE \"Group ID\" = ?");
    QVariantList values{groupId};
    QStringList choices;
    for (const Choice &choice : filter.anyOf) {
        QStringList terms{QStringLiteral("1")};
        for (const QString &field : choice.filledFields)
            terms << sqlName(field) + QStringLiteral(" IS NOT NULL");
        if (!choice.rangeField.isEmpty()) {
            terms << sqlName(choice.rangeField) + QStringLiteral(" BETWEEN ? AND ?");
            values << choice.low << choice.high;
        }
        choices << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    if (!choices.isEmpty())
        sql += QStringLiteral(" AND (") + choices.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    sql += filter.fromLast ? QStringLiteral(" ORDER BY \"param:250\" DESC")
                           : QStringLiteral(" ORDER BY \"param:250\"");
    QSqlQuery q = db.exec(sql, values);
    const QSqlRecord record = q.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    const auto columns = std::make_shared<const RowColumns>(names);
    while (q.next()) {
        QVector<QVariant> values(columns->count());
        for (int i = 0; i < values.size(); ++i)
            values[i] = q.value(i);
        if (found(DataRow(columns, std::move(values))))
            return true;
    }
    return false;
}

DataRow MeasuresStore::boiler(const QString &plantId, const QString &boilerId)
{
    return boilerRow(gDB, plantId, boilerId);
}

QVector<DataRow> MeasuresStore::fuels()
{
    return fuelRows(gDB);
}

AnalysisSnapshot::AnalysisSnapshot()
{
    static int opened = 0;
    db_ = std::make_unique<Database>(QStringLiteral("analysis-snapshot-%1").arg(++opened));
}

AnalysisSnapshot::~AnalysisSnapshot()
{
    db_->close(); // ends the read transaction
}

std::shared_ptr<AnalysisSnapshot> AnalysisSnapshot::open()
{
    const QString mode = gDB.value(QStringLiteral("PRAGMA journal_mode")).toString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return nullptr;
    std::shared_ptr<AnalysisSnapshot> s(new AnalysisSnapshot);
    s->db_->open(gDB.path());
    // The transaction reads the file as it is at its first read, and every
    // later read sees that.
    s->db_->exec(QStringLiteral("BEGIN"));
    s->db_->value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    return s;
}

bool FuelZeroDefined()
{
    return gDB.value(QStringLiteral("SELECT 1 FROM tabFuels WHERE \"Fuel number\" = ? LIMIT 1"),
                     {0})
        .isValid();
}
