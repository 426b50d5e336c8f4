#pragma once

#include "analyser/decoded.h"

#include <QList>

class Database;

// The storage of a fuel table read from the analyser: tabFuels is emptied
// and gets one row per fuel, numbered by its slot, inside the caller's
// transaction (a failed download rolls back to the old fuels). Nothing is
// caught here.
//
// Returns the fuel numbers that boilers use, that the table held before and
// that it no longer holds: the caller tells the user, as those boilers now
// name a fuel that is not there.
QList<int> StoreFuelTable(const FuelTable &table, Database &db);

// What the user is told after a fuel download, when there is something to
// tell: the analyser's slots that held no valid fuel, and the fuel numbers
// boilers use that went. Empty when everything went in.
QString FuelDownloadNotes(const FuelTable &table, const QList<int> &vanished);
