#pragma once

#include <QString>

class DataView;

// Checks the edits pending in a view of plants or boilers before they are
// written, and names in the user's words (translated, by the client or plant
// wording) what stands in the way of a changed key: a plant ID that is empty
// or blanks only, a boiler ID of blanks only, an ID that another row holds
// already (the same ID, letter case aside for every letter, as the download
// and the add dialog find it: core/plantids.h), a plant whose boilers or a
// boiler whose analyses still name the old ID. Empty when nothing does. A
// change of the case of the letters A to Z only keeps the rows below (the
// database matches them so); the database would no longer match them after
// a change of the case of an accented letter, which is refused while they
// exist.
QString RefusedKeyEdit(const DataView &view);

// What the grid says when the database refuses a write for any other reason.
QString EditNotStoredMessage();
