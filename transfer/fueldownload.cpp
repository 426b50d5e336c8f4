/*
 * Replaces the stored fuels with those read from the analyser and words what the user has to hear
 * about it. StoreFuelTable takes the set of fuel numbers before and after the rewrite and matches
 * the difference against the fuels boilers use. The numbers it returns are meant for
 * FuelDownloadNotes, which adds what it finds in the fuel table itself and joins everything into
 * one text. The two share no state, so the caller carries the list between them.
 */
#include "transfer/fueldownload.h"

#include "core/database.h"
#include "core/translate.h"
#include "langman/placeholders.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// Null is left out because toInt() would turn it into 0, which would then pass for a fuel number.
QSet<int> numbersOf(Database &db, const QString &sql)
{
    QSet<int> numbers;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        if (!q.value(0).isNull())
            numbers.insert(q.value(0).toInt());
    return numbers;
}

QSet<int> fuelNumbers(Database &db)
{
    return numbersOf(db, QStringLiteral("SELECT \"Fuel number\" FROM tabFuels"));
}

// The list is taken by value, so sorting it leaves the caller's order alone: 7, 2, 12 becomes "2,
// 7, 12".
QString numberList(QList<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QStringLiteral(", "));
}

} // namespace

QList<int> StoreFuelTable(const FuelTable &table, Database &db, const QString &unnamed)
{
    // Has to be read before the DELETE, after which the old numbers are gone.
    const QSet<int> before = fuelNumbers(db);
    db.exec(QStringLiteral("DELETE FROM tabFuels"));
    for (const FuelRecord &f : table.fuels)
        db.exec(QStringLiteral("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\", "
                               "\"Park1\", \"Park2\", \"Parkl\", \"Parco2max\", \"Parfgj\", "
                               "\"Parkgross\", \"Parknet\", \"Parh\", \"Parmh2o\", \"ParQgross\", "
                               "\"ParQnet\", \"Formula type\") "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {f.number,
                 f.readableName ? f.name : FillPlaceholders(unnamed, {f.number}),
                 double(f.park1), double(f.park2), double(f.parkl),
                 double(f.parco2max), double(f.parfgj), double(f.parkgross), double(f.parknet),
                 double(f.parh), double(f.parmh2o), double(f.parQgross), double(f.parQnet),
                 int(f.formulaType)});
    const QSet<int> after = fuelNumbers(db);
    const QSet<int> used = numbersOf(db, QStringLiteral("SELECT DISTINCT \"Fuel\" FROM tabGenerators"));
    QList<int> vanished;
    // With 1, 2, 3 before, 1, 3 after and boilers using 2, 3, 9, only 2 is reported: 9 was already
    // missing before this download.
    for (int n : used)
        if (before.contains(n) && !after.contains(n))
            vanished << n;
    // A QSet has no defined order; sorting makes the result the same from run to run.
    std::sort(vanished.begin(), vanished.end());
    return vanished;
}

QString UnnamedFuelText()
{
    return T(QStringLiteral("msg_FuelUnnamed"), QStringLiteral("Fuel %1%"));
}

QString FuelDownloadNotes(const FuelTable &table, const QList<int> &vanished)
{
    QList<int> unnamed;
    QList<int> unusable;
    // One fuel can land in both lists and is then named in two notes.
    for (const FuelRecord &f : table.fuels) {
        if (!f.readableName)
            unnamed << f.number;
        if (!f.usableCoefficients())
            unusable << f.number;
    }
    QStringList notes;
    if (!unnamed.isEmpty())
        notes << T(QStringLiteral("msg_FuelNamesUnreadable"),
                   QStringLiteral("The instrument's fuels number %1% have no readable name: they "
                                  "were stored under a name made of their number."),
                   {numberList(unnamed)});
    if (!unusable.isEmpty())
        notes << T(QStringLiteral("msg_FuelCoefficientsUnusable"),
                   QStringLiteral("The instrument's fuels number %1% have coefficients that are "
                                  "no numbers or out of range: they were stored as the instrument "
                                  "holds them."),
                   {numberList(unusable)});
    if (!vanished.isEmpty())
        notes << T(QStringLiteral("msg_FuelsVanished"),
                   QStringLiteral("Boilers use the fuels number %1%, which the instrument does "
                                  "not hold: choose another fuel for those boilers."),
                   {numberList(vanished)});
    return notes.join(QLatin1Char('\n'));
}
