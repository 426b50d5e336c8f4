#pragma once

#include <QString>

// The IDs of plants and boilers: which texts the program takes as one,
// wherever they come from (typed in, read from a plant list, brought by an
// analyser).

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
