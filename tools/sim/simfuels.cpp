/*
 * Turns fuel records into the analyser's slot bytes and writes them into its configuration memory
 * as one whole table; the records can come from an SQLite fuel file. readFuels yields the list,
 * and loadFuels has fuelSlot encode each record and places it by its position in that list. The
 * fuel number in the file only sorts the records, so gaps in the numbering close up: fuels 0, 2
 * and 5 go to slots 0, 1 and 2.
 */
#include "tools/sim/simfuels.h"

#include "tools/sim/analysersim.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <cstring>

namespace sim {

namespace {

void appendSingle(QByteArray &out, float value)
{
    // memcpy takes the float's bits without breaking the aliasing rules. 1.0 is 0x3F800000 and
    // goes out as 00 00 80 3F.
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    char le[4];
    qToLittleEndian(bits, le);
    out.append(le, 4);
}

} // namespace

QByteArray fuelSlot(const Fuel &fuel)
{
    // Cut to 16 before padding to 18, so at least two zero bytes follow the name.
    QByteArray slot = fuel.name.left(16).toLatin1();
    slot.append(QByteArray(18 - slot.size(), '\0'));
    // The order is the slot's layout: eleven singles fill bytes 18 to 61, which puts the formula
    // type at byte 62.
    for (float v : {fuel.park1, fuel.park2, fuel.parkl, fuel.parco2max, fuel.parfgj, fuel.parkgross,
                    fuel.parknet, fuel.parh, fuel.parmh2o, fuel.parQgross, fuel.parQnet})
        appendSingle(slot, v);
    slot.append(char(fuel.formulaType));
    slot.append(QByteArray(kFuelSlotSize - slot.size(), '\0'));
    return slot;
}

bool loadFuels(Analyser &analyser, const QList<Fuel> &fuels)
{
    if (fuels.size() > kFuelSlots)
        return false;
    QByteArray table(kFuelSlots * kFuelSlotSize, char(kFreeSlot));
    for (int n = 0; n < fuels.size(); ++n)
        table.replace(n * kFuelSlotSize, kFuelSlotSize, fuelSlot(fuels[n]));
    return analyser.loadMemory(Configuration, table, kFuelTableOffset);
}

QList<Fuel> readFuels(const QString &fuelsFile, const QString &table, QString *error)
{
    const QString connection = QStringLiteral("sim-fuels");
    QList<Fuel> fuels;
    QString why;
    if (!QFileInfo(fuelsFile).isFile()) {
        why = QStringLiteral("no file %1").arg(fuelsFile);
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(fuelsFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral(
                    "SELECT \"Fuel name\", \"Formula type\", Park1, Park2, Parkl, Parco2max, "
                    "Parfgj, Parkgross, Parknet, Parh, Parmh2o, ParQgross, ParQnet FROM \"%1\" "
                    "ORDER BY \"Fuel number\"").arg(table))) {
                why = q.lastError().text();
            }
            while (why.isEmpty() && q.next()) {
                Fuel f;
                f.name = q.value(0).toString();
                f.formulaType = quint8(q.value(1).toInt());
                float *const values[] = {&f.park1, &f.park2, &f.parkl, &f.parco2max,
                                         &f.parfgj, &f.parkgross, &f.parknet, &f.parh,
                                         &f.parmh2o, &f.parQgross, &f.parQnet};
                for (int i = 0; i < 11; ++i)
                    *values[i] = q.value(2 + i).toFloat();
                fuels << f;
            }
        }
        // Qt wants no handle left on a connection when it is removed; the query has already gone
        // with its block.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
    if (error)
        *error = why;
    return why.isEmpty() ? fuels : QList<Fuel>();
}

} // namespace sim
