/*
 * Adds rows to tabPlants and tabGenerators, and reads a plant back for the dialog. Both adding
 * functions refuse blank IDs before they open a SavePoint, look for duplicates inside it, and
 * release it only after the last insert. A return before the release therefore stores nothing. A
 * refusal comes back as an AddOutcome, which AddOutcomeMessage turns into the text to show.
 */
#include "browser/plantadder.h"
#include "browser/savepoint.h"
#include "core/database.h"
#include "core/plantids.h"
#include "core/translate.h"

#include <QSqlRecord>

namespace {

// An ID is taken when a stored one is the same ID, letter case aside for
// every letter (core/plantids.h), as a download finds it.
bool plantExists(const QString &id)
{
    // The index is built from the database at each call, so it also sees rows written earlier in
    // the same transaction.
    return IdIndex::ofPlants(gDB).find(id).has_value();
}

bool boilerExists(const QString &plantId, const QString &boilerId)
{
    return IdIndex::ofBoilers(gDB, plantId).find(boilerId).has_value();
}

void insertBoiler(const NewBoiler &b)
{
    // The column list and the values must stay in step: four bound values, twelve zeros from
    // "Select for download" to "K_Vel", then the empty note.
    gDB.exec(QStringLiteral(
                 "INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Description\", "
                 "\"Fuel\", \"Select for download\", \"Leak test - Plant type\", "
                 "\"Leak test - Length\", \"Leak test - Diameter\", \"InstrumentID\", "
                 "\"Lunghezza_Camino\", \"Larghezza_Camino\", \"Diametro_Camino\", "
                 "\"Tipo_Camino\", \"Co2_to_use\", \"bws\", \"K_Vel\", \"Note\") "
                 "VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '')"),
             {b.plantId, b.boilerId, b.description, b.fuel});
}

} // namespace

AddOutcome AddPlantWithBoiler(const NewPlant &p, NewBoiler boiler)
{
    if (IsMissingPlantId(p.id))
        return AddOutcome::MissingPlantId;
    if (IsBlankBoilerId(boiler.boilerId))
        return AddOutcome::BlankBoilerId;
    // The boiler was passed by value, so this changes the local copy and the caller's struct keeps
    // its own plant ID.
    boiler.plantId = p.id;
    SavePoint t("browser_add");
    if (plantExists(p.id))
        return AddOutcome::DuplicatePlant;
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\", \"Name\", \"Address\", \"City\", "
                            "\"Telephone\", \"Fax\", \"Short Name\", \"Short Address\", "
                            "\"Short City\", \"Note\", \"CAP\", \"PV\") "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?)"),
             {p.id, p.name, p.address, p.city, p.telephone, p.fax, p.shortName, p.shortAddress,
              p.shortCity, p.cap, p.pv});
    // Even a plant that was new a moment ago can fail here, when tabGenerators still holds a
    // boiler under the same plant ID without a row in tabPlants.
    if (boilerExists(boiler.plantId, boiler.boilerId))
        return AddOutcome::DuplicateBoiler; // the plant goes with the transaction
    insertBoiler(boiler);
    t.release();
    return AddOutcome::Added;
}

AddOutcome AddBoiler(const NewBoiler &boiler)
{
    if (IsBlankBoilerId(boiler.boilerId))
        return AddOutcome::BlankBoilerId;
    SavePoint t("browser_add");
    if (boilerExists(boiler.plantId, boiler.boilerId))
        return AddOutcome::DuplicateBoiler;
    insertBoiler(boiler);
    t.release();
    return AddOutcome::Added;
}

QString AddOutcomeMessage(AddOutcome outcome)
{
    switch (outcome) {
    case AddOutcome::Added:
        return QString();
    case AddOutcome::MissingPlantId:
        return T(QStringLiteral("msg_InsertPlantsID"), QStringLiteral("Insert Plant ID"));
    case AddOutcome::DuplicatePlant:
        return T(QStringLiteral("err_DuplicatePlantID"),
                 QStringLiteral("Plant ID already exist, please change ID."));
    case AddOutcome::DuplicateBoiler:
        return T(QStringLiteral("err_DuplicateBoilerID"),
                 QStringLiteral("Boiler ID already exist, please change ID."));
    case AddOutcome::BlankBoilerId:
        return IdFaultText(IdFault::Blank);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new outcome lacks a message.
    return QString();
}

bool ReadPlant(const QString &plantId, NewPlant &plant)
{
    // Here SQL compares the IDs, not IdIndex, so an ID that differs in the case of an accented
    // letter is not found.
    QSqlQuery q = gDB.exec(QStringLiteral("SELECT * FROM tabPlants WHERE \"Plant ID\" = ?"),
                           {plantId});
    // On false the caller's struct is left untouched.
    if (!q.next())
        return false;
    const QSqlRecord r = q.record();
    // Columns are found by name, so their order in the table does not matter; a NULL column reads
    // as an empty string.
    auto text = [&](const char *name) { return q.value(r.indexOf(QLatin1String(name))).toString(); };
    plant.id = text("Plant ID");
    plant.name = text("Name");
    plant.address = text("Address");
    plant.city = text("City");
    plant.telephone = text("Telephone");
    plant.fax = text("Fax");
    plant.shortName = text("Short Name");
    plant.shortAddress = text("Short Address");
    plant.shortCity = text("Short City");
    plant.cap = text("CAP");
    plant.pv = text("PV");
    return true;
}
