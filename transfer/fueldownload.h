#pragma once

#include "analyser/decoded.h"

#include <QList>
#include <QString>

class Database;

// The storage of a fuel table read from the analyser: tabFuels is emptied
// and gets one row for every fuel of the table, under the number the
// analyser gives it, inside the caller's transaction (a failed download
// rolls back to the old fuels). A fuel whose name cannot be read is stored
// under `unnamed` with its number for "%1%" (UnnamedFuelText); coefficients
// are stored as the analyser holds them (one that is not a number at all
// becomes Null), for the calculations to refuse. Nothing is caught here.
//
// Returns the fuel numbers that boilers use, that the table held before and
// that it no longer holds: the caller tells the user, as those boilers now
// name a fuel that is not there.
QList<int> StoreFuelTable(const FuelTable &table, Database &db, const QString &unnamed);

// The name a fuel without a readable name is stored under, "%1%" standing
// for its number (translated: call it on the window thread).
QString UnnamedFuelText();

// What the user is told after a fuel download, when there is something to
// tell: the fuels stored under a name of their number, those whose
// coefficients no calculation can use, and the fuel numbers boilers use
// that went. Empty when everything went in as it is.
QString FuelDownloadNotes(const FuelTable &table, const QList<int> &vanished);
