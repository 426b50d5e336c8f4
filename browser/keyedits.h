#pragma once

#include <QString>

class DataView;

// Checks the edits pending in a view of plants or boilers before they are
// written, and names in the user's words (translated, by the client or plant
// wording) what stands in the way of a changed key: a plant ID that is empty
// or blanks only, a boiler ID of blanks only, an ID that another row holds
// already, a plant whose boilers or a boiler whose analyses still name the
// old ID. Empty when nothing does. A change of letter case only is no change
// of ID (the database compares IDs without regard to case).
QString RefusedKeyEdit(const DataView &view);

// What the grid says when the database refuses a write for any other reason.
QString EditNotStoredMessage();
