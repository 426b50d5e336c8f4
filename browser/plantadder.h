#pragma once

#include <QString>
#include <QVariant>

// Adding a plant with its first boiler, or a boiler to an existing plant.
// Both check that the new keys are free (no stored ID is the same ID, letter
// case aside for every letter, core/plantids.h) and write in one
// transaction, so a refused boiler leaves no plant behind. Every value is
// bound.

struct NewPlant {
    QString id;
    QString name;
    QString address;
    QString city;
    QString telephone;
    QString fax;
    QString shortName;
    QString shortAddress;
    QString shortCity;
    QString cap;
    QString pv;
};

struct NewBoiler {
    QString plantId;
    QString boilerId;
    QString description;
    qint64 fuel = 0; // fuel number
};

enum class AddOutcome {
    Added,
    MissingPlantId,  // "Insert Plant ID" (empty, or blanks only)
    DuplicatePlant,  // "Plant ID already exist, please change ID."
    DuplicateBoiler, // "Boiler ID already exist, please change ID."
    BlankBoilerId,   // "The Boiler ID cannot be made of blanks only."
};

// The plant (its note empty) and its first boiler (the fuel, every number 0,
// an empty note). The boiler's plant ID is the plant's.
AddOutcome AddPlantWithBoiler(const NewPlant &plant, NewBoiler boiler);
// One boiler of an existing plant.
AddOutcome AddBoiler(const NewBoiler &boiler);

// The message shown for a refusal (translated); empty for Added.
QString AddOutcomeMessage(AddOutcome outcome);

// The plant's fields for the boiler mode of the add dialog; false when no
// plant has that ID.
bool ReadPlant(const QString &plantId, NewPlant &plant);
