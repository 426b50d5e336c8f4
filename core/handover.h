#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A query handed from one window to another: the statement with "?" in place
// of every value, and the values in the order of the placeholders.
struct BoundQuery {
    QString sql;
    QVariantList values;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The analysis chosen in the analysis selector, handed over to the windows
// that show it (the measures window, printing, the CSV export, the chart,
// the live window). Written only by the selector's selection chain, which
// then notifies analysisChosen (core/notices.h); readers load the analysis
// through the measures store (core/measurestore.h) by gGroupID.
//
// gPlantID, gBoilerID: the IDs of the current boiler row (the measures
//   window's plant and boiler captions).
// gGroupID: "Group ID" of the current analysis row, -1 when the analyses view
//   has no rows (0 before the first choice). The full 64-bit key.
// gMeasuresSQL: that analysis's measures, ordered by measure number.
// gGroupSQL: that analysis's row of tabGroups.
//
// The two queries can also be run on gDB with their values bound:
//     QSqlQuery group = OpenHandOver(gGroupSQL);
//     QSqlQuery measures = OpenHandOver(gMeasuresSQL);
extern QString gPlantID;
extern QString gBoilerID;
extern qint64 gGroupID;
extern BoundQuery gMeasuresSQL;
extern BoundQuery gGroupSQL;

// Sets gGroupID and the two queries for one analysis (-1: none).
void SetHandOverGroup(qint64 groupId);
// Sets gPlantID and gBoilerID.
void SetHandOverBoiler(const QString &plantId, const QString &boilerId);

// Runs a handed-over query on gDB (values bound); raises the database's
// error like every gDB statement.
QSqlQuery OpenHandOver(const BoundQuery &query);
