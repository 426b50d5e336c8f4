/*
 * Reads an analysis from the database as plain rows. MeasuresStore holds the queries: load() takes
 * everything at once from gDB, while the others let a reader fetch numbers first and then ranges
 * of measures. KeptMeasures builds on measuresBetween(): it fetches the rows it lacks, packs them
 * into tagged bytes and unpacks them on later use. A lent KeptMeasures looks up its owner's rows
 * but adds nothing to them.
 */
#include "core/measurestore.h"

#include "core/database.h"

#include <QDataStream>
#include <QIODevice>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstring>

namespace {

DataRow firstRow(Database &db, const QString &sql, const QVariantList &values)
{
    // No match gives a default DataRow, which callers detect with exists().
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
    // Without a group row there are no IDs to look a boiler up by; boiler then stays without a
    // row, while the fuels are still read.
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
    // run() already stands on the first row when it returns true, so the value is read before
    // next() is called.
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

// Builds one parenthesised AND term per choice and joins them with OR. A choice with filled field
// X and another with filled field Y and range Z from 1 to 2 give (1 AND X IS NOT NULL) OR (1 AND Y
// IS NOT NULL AND Z BETWEEN ? AND ?), with the group ID, 1 and 2 bound. An empty anyOf adds no
// condition, so the group's rows all go to found until it accepts one.
bool MeasuresStore::findMeasure(Database &db, qint64 groupId, const Filter &filter,
                                const std::function<bool(const DataRow &)> &found)
{
    QString sql = QStringLiteral("SELECT * FROM tabMeasures WHERE \"Group ID\" = ?");
    QVariantList values{groupId};
    QStringList choices;
    for (const Choice &choice : filter.anyOf) {
        // The constant keeps the term valid SQL when a choice has neither filled fields nor a
        // range.
        QStringList terms{QStringLiteral("1")};
        for (const QString &field : choice.filledFields)
            terms << sqlName(field) + QStringLiteral(" IS NOT NULL");
        if (!choice.rangeField.isEmpty()) {
            terms << sqlName(choice.rangeField) + QStringLiteral(" BETWEEN ? AND ?");
            // Placeholders are matched by position: the bounds must be added in the order their
            // terms enter the text, after the group ID.
            values << choice.low << choice.high;
        }
        choices << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    // The outer parentheses keep OR from reaching past the Group ID condition, which would let in
    // measures of other groups.
    if (!choices.isEmpty())
        sql += QStringLiteral(" AND (") + choices.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    sql += filter.fromLast ? QStringLiteral(" ORDER BY \"param:250\" DESC")
                           : QStringLiteral(" ORDER BY \"param:250\"");
    QSqlQuery q = db.exec(sql, values);
    const QSqlRecord record = q.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    // One column list is shared by the rows of this query instead of being built for each.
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

namespace {

// The kinds of a packed value: its tag, then its bytes.
enum : char {
    kNull = 'n',   // nothing follows
    kWhole = 'q',  // a 64-bit whole number
    kSmall = 'i',  // a whole number that 32 bits hold
    kReal = 'd',   // a double
    kSingle = 'f', // a double that a 32-bit float holds exactly (the analyser's values)
    kText = 's',   // its length in UTF-8 bytes (32 bits), then the bytes
    kOther = 'v',  // its length (32 bits), then the value as a data stream writes it
};

// Copies the value's bytes in the machine's own order, which suits data kept in memory but not a
// file. Pass the exact type that take() will read: hence the explicit qint32 casts in pack().
template <typename T>
void append(QByteArray &bytes, const T &value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// Reads a value and moves the position past it. memcpy is used because the bytes after a one-byte
// tag need not be aligned for T. Nothing checks the end, so the caller must know that the bytes
// are there.
template <typename T>
T take(const char *&at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

} // namespace

// Writes the values in column order, each as a tag and its bytes, without names: unpack() relies
// on that order and on the shared column list. A new tag must be added to both methods.
KeptMeasures::Packed KeptMeasures::pack(const DataRow &row)
{
    Packed packed;
    packed.columns = row.columns();
    QByteArray &bytes = packed.values;
    for (const QVariant &v : row.values()) {
        // Comes before the type switch, so a null of any type is packed as a bare tag and comes
        // back as an invalid QVariant.
        if (v.isNull()) {
            bytes.append(kNull);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong: {
            const qint64 whole = v.toLongLong();
            // Equal after narrowing means nothing is lost: 70000 takes 5 bytes with its tag,
            // 5000000000 takes 9.
            if (whole == qint32(whole)) {
                bytes.append(kSmall);
                append(bytes, qint32(whole));
            } else {
                bytes.append(kWhole);
                append(bytes, whole);
            }
            break;
        }
        case QMetaType::Double: {
            const double real = v.toDouble();
            // 0.5 survives the round trip through float and takes 5 bytes with its tag; 0.1 does
            // not and keeps its full double in 9.
            const float single = float(real);
            // NaN never equals itself: it keeps its 64 bits.
            if (double(single) == real) {
                bytes.append(kSingle);
                append(bytes, single);
            } else {
                bytes.append(kReal);
                append(bytes, real);
            }
            break;
        }
        case QMetaType::QString: {
            const QByteArray text = v.toString().toUtf8();
            bytes.append(kText);
            // The length is that of the UTF-8 bytes, not of the characters: "é" is stored with
            // length 2.
            append(bytes, qint32(text.size()));
            bytes.append(text);
            break;
        }
        default: {
            QByteArray streamed;
            QDataStream out(&streamed, QIODevice::WriteOnly);
            out << v;
            bytes.append(kOther);
            append(bytes, qint32(streamed.size()));
            bytes.append(streamed);
            break;
        }
        }
    }
    // Gives back the spare capacity that appending left, since the bytes stay in memory for as
    // long as the reader does.
    bytes.squeeze();
    return packed;
}

DataRow KeptMeasures::unpack(const Packed &packed)
{
    // Packed without columns marks a measure that has no stored row, unlike a row whose values are
    // all null.
    if (!packed.columns)
        return DataRow();
    QVector<QVariant> values;
    values.reserve(packed.columns->count());
    const char *at = packed.values.constData();
    const char *end = at + packed.values.size();
    while (at < end) {
        switch (*at++) {
        case kWhole:
            values.append(QVariant(take<qint64>(at)));
            break;
        case kSmall:
            // Widened again, as is the float below, so that the reader gets the type first read,
            // whichever short form was used.
            values.append(QVariant(qint64(take<qint32>(at))));
            break;
        case kReal:
            values.append(QVariant(take<double>(at)));
            break;
        case kSingle:
            values.append(QVariant(double(take<float>(at))));
            break;
        case kText: {
            const qint32 size = take<qint32>(at);
            values.append(QVariant(QString::fromUtf8(at, size)));
            at += size;
            break;
        }
        case kOther: {
            const qint32 size = take<qint32>(at);
            // fromRawData() copies nothing: the stream reads straight from packed.values, which
            // outlives it here.
            QDataStream in(QByteArray::fromRawData(at, size));
            QVariant v;
            in >> v;
            at += size;
            values.append(v);
            break;
        }
        default:
            values.append(QVariant());
            break;
        }
    }
    return DataRow(packed.columns, std::move(values));
}

// The shared pointer keeps the owner alive as long as the lent reader. The owner must not be null,
// and should be the reader that keeps the rows: a lent one has an empty kept_.
std::shared_ptr<KeptMeasures> KeptMeasures::lentFrom(std::shared_ptr<const KeptMeasures> owner)
{
    auto lent = std::make_shared<KeptMeasures>(owner->groupId());
    lent->owner_ = std::move(owner);
    return lent;
}

// Splits the numbers into kept and missing ones and reads the missing in one range. With 3, 5 and
// 9 asked for and 5 kept, it queries 3 to 9, ignores the row of 5, and keeps 3 and 9; rows 4 and 6
// may be read too but are not kept.
QVector<DataRow> KeptMeasures::rows(const QVector<qint64> &numbers)
{
    const QHash<qint64, Packed> &kept = owner_ ? owner_->kept_ : kept_;
    QVector<qint64> missing;
    for (qint64 n : numbers)
        if (!kept.contains(n))
            missing.append(n);
    QHash<qint64, DataRow> read;
    if (!missing.isEmpty()) {
        // The range may hold measures kept before: they stay as first read.
        for (const DataRow &row :
             MeasuresStore::measuresBetween(gDB, groupId_, missing.first(), missing.last())) {
            const qint64 n = row.value(QStringLiteral("param:250")).toLongLong();
            if (!kept.contains(n))
                read.insert(n, row);
        }
        // Each missing number is entered, even one that gave no row, so it is not queried again.
        // This follows the whole read, so an error there leaves kept_ unchanged.
        if (!owner_)
            for (qint64 n : missing)
                kept_.insert(n, pack(read.value(n)));
    }
    QVector<DataRow> out;
    out.reserve(numbers.size());
    for (qint64 n : numbers) {
        // Those just read as they are; the others as kept.
        const auto fresh = read.constFind(n);
        // A number found in neither place gets a default Packed from value(), which unpacks to no
        // row; the result thus has one entry for each number asked for.
        out.append(fresh != read.constEnd() ? *fresh : unpack(kept.value(n)));
    }
    return out;
}

bool FuelZeroDefined()
{
    return gDB.value(QStringLiteral("SELECT 1 FROM tabFuels WHERE \"Fuel number\" = ? LIMIT 1"),
                     {0})
        .isValid();
}
