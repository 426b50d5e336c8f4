/*
 * Keeps three views in step: a chosen plant re-reads the boilers, a chosen boiler re-reads the
 * analyses, and the chosen analysis goes to the hand-over. Control runs down one path,
 * choosePlantKeeping, showBoilersOf, chooseBoilerKeeping, showGroupsOf, chooseGroup, and each
 * choosing step emits its signal before the view below is read. Row numbers hold only until a view
 * is requeried, so a choice that must survive is carried down as IDs and looked up again in the
 * new rows.
 */
#include "browser/selectionchain.h"
#include "core/database.h"
#include "core/handover.h"
#include "core/plantids.h"

int gPlantRow = 0;

namespace {

// The row holding exactly that value; -1 when none. Reads further rows of the
// view as needed.
int findRow(DataView &view, const QString &field, const QVariant &key, bool asText)
{
    // An unknown field or an invalid key matches nothing, rather than being compared as empty text
    // or as 0.
    const int column = view.fieldIndex(field);
    if (column < 0 || !key.isValid())
        return -1;
    const QString text = key.toString();
    for (int row = 0;; ++row) {
        // Past the rows read so far, more are fetched. If the count still does not cover this row,
        // the search ends, so a fetch that brings nothing cannot loop forever.
        if (row >= view.rowCount()) {
            if (!view.canFetchMore())
                return -1;
            view.fetchMore();
            if (row >= view.rowCount())
                return -1;
        }
        const QVariant v = view.field(row, column);
        // In the number comparison a NULL cell is ruled out first, since it would convert to 0 and
        // match a key of 0.
        if (asText ? v.toString() == text : (!v.isNull() && v.toLongLong() == key.toLongLong()))
            return row;
    }
}

// Where the view holds no row spelled exactly as the ID: the row of the
// stored ID that the rule of the same ID finds (core/plantids.h); -1 when none.
int findSameIdRow(DataView &view, const QString &field, const QString &id, const IdIndex &stored)
{
    // The caller has already searched for the exact spelling, so the view is scanned again only
    // when the stored spelling differs: for "ab1" stored as "AB1" the second scan looks for "AB1".
    const std::optional<QString> found = stored.find(id);
    return found && *found != id ? findRow(view, field, *found, true) : -1;
}

} // namespace

SelectionChain::SelectionChain(QObject *parent)
    : QObject(parent),
      plants_(QStringLiteral("tabPlants"), {QStringLiteral("Plant ID")}),
      boilers_(QStringLiteral("tabGenerators"),
               {QStringLiteral("Plant ID"), QStringLiteral("Boiler ID")}),
      groups_(QStringLiteral("tabGroups"), {QStringLiteral("Group ID")})
{
    groups_.setDateFields({QStringLiteral("Starting date")});
}

QString SelectionChain::plantsTableSql()
{
    return QStringLiteral("SELECT * FROM tabPlants ORDER BY rowid");
}

QString SelectionChain::boilersOfPlantSql()
{
    return QStringLiteral(
        "SELECT * FROM tabGenerators WHERE \"Plant ID\" = ? ORDER BY \"Boiler ID\"");
}

QString SelectionChain::groupsOfBoilerSql()
{
    // The order of the tree: by date, analyses of one date by their number.
    return QStringLiteral("SELECT * FROM tabGroups WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ? "
                          "ORDER BY \"Starting date\", \"Group ID\"");
}

// The IDs have to be taken before the requery, because plantId(), boilerId() and groupId() read
// them from the current rows. If the plant is no longer found, row 0 is chosen with an empty Keep,
// which leads to the first boiler and its first analysis.
void SelectionChain::open()
{
    // The choice before, found again by its IDs in the rows read now.
    const bool chosen = plantRow_ >= 0;
    const QString plant = chosen ? plantId() : QString();
    const bool boilerChosen = chosen && boilerRow_ >= 0;
    const QString boiler = boilerChosen ? boilerId() : QString();
    const qint64 group = boilerChosen && groupRow_ >= 0 ? groupId() : -1;
    plants_.setRecordSource(plantsTableSql());
    plants_.requery();
    plantRow_ = -1;
    if (!chosen || !chooseIds(plant, boiler, group))
        choosePlantKeeping(plants_.rowCount() > 0 ? 0 : -1, true, Keep());
}

bool SelectionChain::chooseIds(const QString &plantId, const QString &boilerId, qint64 groupId)
{
    // The plant is looked up before anything changes, so a false result leaves the current choice
    // untouched. The choice is then forced: even when the plant is already current, the views
    // below must be read again to reach the wanted boiler and analysis.
    const int row = findPlant(plantId);
    if (row < 0)
        return false;
    choosePlantKeeping(row, true, Keep{boilerId, groupId});
    return true;
}

void SelectionChain::resync()
{
    open();
}

void SelectionChain::refreshGroups()
{
    // Forcing the same boiler row is what reads the analyses again; it also repeats the boiler
    // hand-over and boilerChosen. The analysis ID is taken as an argument, before the requery
    // replaces its row.
    if (boilerRow_ >= 0)
        chooseBoilerKeeping(boilerRow_, true, groupRow_ >= 0 ? groupId() : -1);
    else
        showGroupsOf(QString(), QString(), -1);
}

void SelectionChain::sortPlants(const QString &field)
{
    if (plants_.fieldIndex(field) < 0)
        return;
    // A column name cannot be a bound value, so the view's own spelling of the field goes into the
    // text through sqlName, not the caller's string. The rowid keeps plants with equal values in
    // table order.
    plants_.setRecordSource(QStringLiteral("SELECT * FROM tabPlants ORDER BY %1, rowid")
                                .arg(sqlName(plants_.fieldName(plants_.fieldIndex(field)))));
    plants_.requery();
    plantRow_ = -1;
    choosePlant(plants_.rowCount() > 0 ? 0 : -1, true);
}

QString SelectionChain::plantId() const
{
    return plants_.field(plantRow_, QStringLiteral("Plant ID")).toString();
}

QString SelectionChain::boilerId() const
{
    return boilers_.field(boilerRow_, QStringLiteral("Boiler ID")).toString();
}

// A NULL Group ID counts as none; converted directly it would read as 0, which findGroup treats as
// a real number.
qint64 SelectionChain::groupId() const
{
    const QVariant v = groups_.field(groupRow_, QStringLiteral("Group ID"));
    return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

void SelectionChain::choosePlant(int row, bool force)
{
    choosePlantKeeping(row, force, Keep());
}

void SelectionChain::choosePlantKeeping(int row, bool force, const Keep &keep)
{
    // Rows out of range become -1 before the comparison, so choosing "none" twice is also
    // recognised as the same row.
    if (row < 0 || row >= plants_.rowCount())
        row = -1;
    if (row == plantRow_ && !force)
        return;
    plantRow_ = row;
    // Choosing none leaves the global at the last real row, so it can differ from plantRow_.
    if (row >= 0)
        gPlantRow = row;
    // A slot connected directly to this signal still sees the boilers and analyses of the plant
    // before; they are read in the next step.
    Q_EMIT plantChosen(row);
    showBoilersOf(row >= 0 ? plantId() : QString(), keep);
}

void SelectionChain::showBoilersOf(const QString &plantId, const Keep &keep)
{
    // Set before the search below, because findBoiler limits its index of stored IDs to this
    // plant.
    boilersOf_ = plantId;
    boilers_.setRecordSource(boilersOfPlantSql(), {plantId});
    boilerRow_ = -1;
    boilers_.requery();
    int row = keep.boilerId.isEmpty() ? -1 : findBoiler(keep.boilerId);
    qint64 group = keep.groupId;
    if (row < 0) {
        row = boilers_.rowCount() > 0 ? 0 : -1;
        // The kept analysis was chosen under the kept boiler, so it is not looked for under the
        // first boiler that takes its place.
        group = -1;
    }
    chooseBoilerKeeping(row, true, group);
}

void SelectionChain::chooseBoiler(int row, bool force)
{
    chooseBoilerKeeping(row, force, -1);
}

void SelectionChain::chooseBoilerKeeping(int row, bool force, qint64 groupId)
{
    if (row < 0 || row >= boilers_.rowCount())
        row = -1;
    if (row == boilerRow_ && !force)
        return;
    boilerRow_ = row;
    QString plant;
    QString boiler;
    if (row >= 0) {
        plant = boilers_.field(row, QStringLiteral("Plant ID")).toString();
        boiler = boilerId();
    }
    // The hand-over is set before the signal, so slots of boilerChosen already find the new boiler
    // there. With no row, both IDs are empty.
    SetHandOverBoiler(plant, boiler);
    Q_EMIT boilerChosen(row);
    showGroupsOf(plant, boiler, groupId);
}

void SelectionChain::showGroupsOf(const QString &plantId, const QString &boilerId, qint64 groupId)
{
    groups_.setRecordSource(groupsOfBoilerSql(), {plantId, boilerId});
    groupRow_ = -1;
    groups_.requery();
    // A negative ID means that nothing is to be kept and goes straight to the first row, without a
    // search that would fetch further rows.
    int row = groupId >= 0 ? findGroup(groupId) : -1;
    if (row < 0)
        row = groups_.rowCount() > 0 ? 0 : -1;
    chooseGroup(row);
}

// Unlike the plant and boiler steps, the same row is not skipped: the analysis is handed over and
// signalled again, which a refresh relies on when the row number stays the same but its content is
// new.
void SelectionChain::chooseGroup(int row)
{
    if (row < 0 || row >= groups_.rowCount())
        row = -1;
    groupRow_ = row;
    SetHandOverGroup(groupId());
    Q_EMIT groupChosen(row);
}

int SelectionChain::findPlant(const QString &plantId)
{
    const QString field = QStringLiteral("Plant ID");
    // The exact spelling wins, so if "AB1" and "ab1" are both stored, each finds its own row. The
    // index of stored IDs is built only when this first search fails.
    const int row = findRow(plants_, field, plantId, true);
    return row >= 0 ? row : findSameIdRow(plants_, field, plantId, IdIndex::ofPlants(gDB));
}

int SelectionChain::findBoiler(const QString &boilerId)
{
    const QString field = QStringLiteral("Boiler ID");
    const int row = findRow(boilers_, field, boilerId, true);
    return row >= 0 ? row
                    : findSameIdRow(boilers_, field, boilerId, IdIndex::ofBoilers(gDB, boilersOf_));
}

int SelectionChain::findGroup(qint64 groupId)
{
    return findRow(groups_, QStringLiteral("Group ID"), groupId, false);
}
