/*
 * Reads the latest analysis of each boiler, adds the wanted months with DueFrom() and marks in
 * tabGenerators the boilers whose moment has come.
 */
#include "browser/dueboilers.h"

#include "core/database.h"

#include <QSqlQuery>

QDateTime DueFrom(const QDateTime &latest, int months)
{
    // QDate::addMonths keeps the day where the month has it, else takes the
    // month's last day.
    return latest.addMonths(months);
}

std::optional<int> MonthsOfText(const QString &text)
{
    bool ok = false;
    // " 6 " gives 6; an empty text or "6.5" gives nothing.
    const int months = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return months;
}

DueMarking MarkBoilersDue(std::optional<int> months, const QDateTime &now)
{
    DueMarking result;
    QSqlQuery latest = gDB.exec(
        QStringLiteral("SELECT \"Plant ID\", \"Boiler ID\", maxdate FROM Qrymaxdate"));
    // Read whole before the boilers change under the query.
    struct Row {
        QString plant;
        QString boiler;
        QVariant maxdate;
    };
    QList<Row> rows;
    while (latest.next())
        rows << Row{latest.value(0).toString(), latest.value(1).toString(), latest.value(2)};
    // Set before the months are looked at, so a result with nothing marked still tells whether
    // there are analyses.
    result.anyAnalysis = !rows.isEmpty();
    if (!months)
        return result;
    for (const Row &r : rows) {
        const QDateTime when = fromDbDate(r.maxdate);
        // The exact moment counts as due: with 6 months, an analysis of 15 January 10:00 is marked
        // from 15 July 10:00 on. A date that cannot be read is skipped.
        if (!when.isValid() || DueFrom(when, *months) > now)
            continue;
        gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"Select for download\" = 1 "
                                "WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ?"),
                 {r.plant, r.boiler});
        ++result.marked;
    }
    return result;
}
