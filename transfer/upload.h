#pragma once

#include "analyser/decoded.h"
#include "analyser/memoryreader.h"
#include "core/datarow.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class Database;

// The upload of the boilers selected for the next visits: the checks of the
// selection, the tag sector built from it, the analyses the analyser still
// holds, and the binding of boilers to the analyser. The link work itself
// runs in the transfer window's session (frmadvance::sendtagselected).
//
// The selected boilers are rows of QuerySelecttoDownload as the selection
// window shows them: "tabPlants.Plant ID", "Boiler ID", "Short Name",
// "Short Address", "Short City", "Telephone", "Leak Test - Plant type",
// "Leak Test - Length", "Leak Test - Diameter", "Fuel".
//
// A refused upload shows its reason in an exclamation box and raises
// platform::Error with that reason and one of these numbers, before anything
// is written to the analyser.
enum : qint32 {
    kErrTooManyBoilers = 1001,
    kErrBoilerMissing = 1002,
    kErrFamilyMismatch = 1003,
    kErrCodeRefused = 1004,
    kErrUploadDeclined = 1005,
};

// Checks that need no analyser, before the port opens: at most maxTags rows;
// every plant and boiler code one the analyser keeps whole (at most 16
// characters it can hold), so that a later download meets the same plant and
// boiler; every boiler still in tabGenerators.
void CheckUploadSelection(const QVector<DataRow> &boilers, int maxTags, Database &db);

// What the upload writes and binds.
struct UploadPlan {
    QByteArray image; // the whole tag sector
    // Boilers bound to no analyser yet (plant, boiler): they are bound to the
    // connected one.
    QList<QPair<QString, QString>> unbound;
};

// Checks every selected boiler against the connected analyser's type code
// (a boiler bound to the other family is refused) and builds the tag sector:
// one tag per row, in order, with the operator's name. A leak-test or fuel
// value that is empty or does not fit a byte raises a conversion error.
UploadPlan PlanUpload(const QVector<DataRow> &boilers, const QString &operatorName,
                      quint8 typeCode, Database &db);

// The analyses the analyser holds that tabGroups lacks (no analysis of that
// plant, boiler and starting date, the IDs found as a download finds them;
// one without a date counts as lacking).
QList<HeldAnalysis> AnalysesNotDownloaded(const QList<HeldAnalysis> &held, Database &db);

// Asks whether to overwrite analyses not yet downloaded (default No); on No
// raises kErrUploadDeclined.
void ConfirmOverwriting(const QList<HeldAnalysis> &pending);

// Binds the plan's unbound boilers to the analyser's type code.
void BindBoilers(const UploadPlan &plan, quint8 typeCode, Database &db);
