#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Database;

// The IDs of plants and boilers: which texts the program takes as one,
// wherever they come from (typed in, read from a plant list, brought by an
// analyser), and how an ID finds the stored one it names.

// What makes a text no ID of a plant or of a boiler.
enum class IdFault {
    None,
    Empty,            // a plant ID that is empty or blanks only
    Blank,            // a boiler ID of blanks only
    ControlCharacter, // a tab, a line break or another control character
};

// A plant ID that names no plant: empty or blanks only.
bool IsMissingPlantId(const QString &id);
// A boiler ID of blanks only. An empty boiler ID is a valid one.
bool IsBlankBoilerId(const QString &id);
bool HasControlCharacter(const QString &text);

IdFault PlantIdFault(const QString &id);
IdFault BoilerIdFault(const QString &id);
// The reason the user reads (translated); empty for IdFault::None.
QString IdFaultText(IdFault fault);

// The text on one line with nothing unprintable: every control character
// shown as U+FFFD.
QString PrintableId(QString text);

// IDs that differ only in the case of their letters are the same ID, for
// every letter, accented ones included (the database's own comparison of
// its key columns folds A to Z only): two IDs are the same when their
// folded forms are equal. The folding is Unicode's, which writes the
// letters of English, Italian and French in either case as those
// languages do.
QString FoldedId(const QString &id);

// Stored IDs found by the ID that names them: the one spelled exactly so,
// else the first added that is the same ID. Every path that finds, adds or
// renames a plant or a boiler by an ID asks this one rule: an ID it finds is
// taken, whatever the letter case of its letters. A file written by an older
// version or another program may hold two IDs that are the same ID (say
// "Caffè" and "CAFFÈ"); both stay, each is found by its own spelling, and any
// other spelling finds the one stored first.
class IdIndex {
public:
    void add(const QString &stored);
    // The stored ID; none when no stored ID is the same ID.
    std::optional<QString> find(const QString &id) const;
    // Whether a stored ID other than `own` (spelled exactly so: the row that
    // is renamed) is the same ID as id.
    bool takenByAnother(const QString &id, const QString &own) const;

    // Every plant of Gas.mdb, in the order they were stored.
    static IdIndex ofPlants(const Database &db);
    // The boilers of the plant with this stored ID.
    static IdIndex ofBoilers(const Database &db, const QString &plant);

private:
    static IdIndex ofQuery(const Database &db, const QString &sql, const QVariantList &values);

    QHash<QString, QStringList> byFolded_;
};
