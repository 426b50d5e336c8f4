#pragma once

#include <QString>

// Deleting a plant, a boiler or an analysis with everything below it. Each
// delete is one statement on one table, in its own transaction; the
// relations of Gas.mdb remove the boilers, analyses and measures that hang
// below the row. The IDs are bound. Each returns the number of rows the
// statement deleted (0 when there was no such row) and raises the
// database's error when the delete fails (nothing is then deleted).
int DeletePlantRow(const QString &plantId);
int DeleteBoilerRow(const QString &plantId, const QString &boilerId);
int DeleteGroupRow(qint64 groupId, const QString &plantId, const QString &boilerId);

// The question before a delete: a first line naming what it deletes (empty:
// none), then "! WARNING! This action will delete this record and its
// related data (including analysis)", No preselected. True when the user
// answers Yes.
bool ConfirmDelete(const QString &what);
// The first line of the question for a plant and for a boiler, by their IDs
// in the user's wording (client or plant).
QString PlantToDelete(const QString &plantId);
QString BoilerToDelete(const QString &plantId, const QString &boilerId);
