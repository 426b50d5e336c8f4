/*
 * Decides which texts may serve as plant or boiler IDs and matches IDs without regard to letter
 * case. The fault functions test a text and IdFaultText words the result for the user. IdIndex
 * groups stored IDs under their folded form, so a lookup first finds the group and then compares
 * exact spellings within it.
 */
#include "core/plantids.h"

#include "core/database.h"
#include "core/translate.h"

bool IsMissingPlantId(const QString &id)
{
    return id.trimmed().isEmpty();
}

// Blanks look like no ID at all in every list, and an analyser pads the
// IDs it keeps with blanks: such a boiler could not be told from another.
bool IsBlankBoilerId(const QString &id)
{
    return !id.isEmpty() && id.trimmed().isEmpty();
}

bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

IdFault PlantIdFault(const QString &id)
{
    // The blank test comes first: trimmed() also strips tabs, so a plant ID of a single tab is
    // reported as Empty, not as ControlCharacter.
    if (IsMissingPlantId(id))
        return IdFault::Empty;
    return HasControlCharacter(id) ? IdFault::ControlCharacter : IdFault::None;
}

IdFault BoilerIdFault(const QString &id)
{
    // An empty boiler ID passes both tests and gives None.
    if (IsBlankBoilerId(id))
        return IdFault::Blank;
    return HasControlCharacter(id) ? IdFault::ControlCharacter : IdFault::None;
}

QString IdFaultText(IdFault fault)
{
    switch (fault) {
    case IdFault::None:
        return QString();
    case IdFault::Empty:
        return T(QStringLiteral("msg_ImportEmptyID"), QStringLiteral("The ID is empty"));
    case IdFault::Blank:
        return T(QStringLiteral("msg_BlankBoilerID"),
                 QStringLiteral("The Boiler ID cannot be made of blanks only."));
    case IdFault::ControlCharacter:
        return T(QStringLiteral("msg_ImportControlID"),
                 QStringLiteral("The ID holds a control character"));
    }
    return QString();
}

QString PrintableId(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return text;
}

QString FoldedId(const QString &id)
{
    return id.toCaseFolded();
}

void IdIndex::add(const QString &stored)
{
    byFolded_[FoldedId(stored)] << stored;
}

std::optional<QString> IdIndex::find(const QString &id) const
{
    const auto it = byFolded_.constFind(FoldedId(id));
    if (it == byFolded_.cend())
        return std::nullopt;
    // With "Caffè" stored before "CAFFÈ", "CAFFÈ" finds itself and "caffè" finds "Caffè".
    return it->contains(id) ? id : it->first();
}

bool IdIndex::takenByAnother(const QString &id, const QString &own) const
{
    const auto it = byFolded_.constFind(FoldedId(id));
    if (it == byFolded_.cend())
        return false;
    // With only "Caffè" stored, renaming it to "CAFFÈ" is allowed, since the one match is the row
    // itself.
    for (const QString &stored : *it)
        if (stored != own)
            return true;
    return false;
}

IdIndex IdIndex::ofPlants(const Database &db)
{
    return ofQuery(db, QStringLiteral("SELECT \"Plant ID\" FROM tabPlants ORDER BY rowid"), {});
}

IdIndex IdIndex::ofBoilers(const Database &db, const QString &plant)
{
    return ofQuery(db,
                   QStringLiteral("SELECT \"Boiler ID\" FROM tabGenerators WHERE \"Plant ID\" = ? "
                                  "ORDER BY rowid"),
                   {plant});
}

IdIndex IdIndex::ofQuery(const Database &db, const QString &sql, const QVariantList &values)
{
    IdIndex index;
    // The queries order by rowid because find falls back on the first ID added.
    QSqlQuery q = db.exec(sql, values);
    while (q.next())
        index.add(q.value(0).toString());
    return index;
}
