#pragma once

#include "analyser/linkparameters.h"
#include "live/enginemessages.h"
#include "platform/dialogs.h"

#include <QString>

#include <optional>

class Database;

// What the live acquisition checks of the boiler selected in the analysis
// selector before it stores anything (and what the demo checks at its
// start): the boiler exists, and the analyser type stored for it fits the
// connected analyser; a boiler not yet bound to an analyser (type 0) is
// bound to it.
namespace live {

// The tail of every message of the checks: a line with "Port:" and the
// configured port number, a line with "Baudrate:" and the configured rate.
QString PortText(const LinkSettings &link);

// Where the analysis selector stands when the acquisition starts or stores
// its first data set.
struct BrowserSelection {
    QString plantId;                 // "Plant ID" of the plants grid's current row
    std::optional<QString> boilerId; // "Boiler ID" of the boilers grid's current row;
                                     // none when that grid stands at its end
};

enum class BoilerBinding {
    Missing,  // no boiler selected, or none of that plant and ID in tabGenerators
    Accepted, // its analyser type is the analyser's, or empty (left empty)
    Bound,    // its analyser type was 0: it now holds the analyser's
    Wrong,    // it is bound to another analyser type
};

struct BoilerCheck {
    BoilerBinding binding = BoilerBinding::Missing;
    // The boiler's keys as tabGenerators spells them.
    QString plantId;
    QString boilerId;
    bool fits() const { return binding == BoilerBinding::Accepted || binding == BoilerBinding::Bound; }
};

// Reads "InstrumentID" of the selected boiler on the connection and, when it
// is 0, sets it to typeId. A database error reaches the caller.
BoilerCheck CheckBoilerForAnalyser(Database &db, const BrowserSelection &selection, quint8 typeId);

// The same check, reading only: a boiler of type 0 comes back Bound, its
// binding still to be written by BindBoilerToAnalyser (on a writer's own
// connection, so that the reader never waits on a lock).
BoilerCheck ReadBoilerForAnalyser(Database &db, const BrowserSelection &selection, quint8 typeId);

// Writes the binding of a boiler the read found Bound: its "InstrumentID"
// becomes typeId while it is still 0 (a type stored meanwhile stays).
void BindBoilerToAnalyser(Database &db, const BoilerCheck &boiler, quint8 typeId);

// The messages of a boiler that cannot take the acquisition, with the
// English default the caller's procedure names, and the port text.
LiveMessage BoilerNotPresentMessage(const QString &defaultText, const LinkSettings &link);
LiveMessage WrongAnalyserMessage(const QString &defaultText, const LinkSettings &link);

} // namespace live
