#pragma once

#include "analyser/linkparameters.h"
#include "analyser/livedecoders.h"
#include "core/errors.h"
#include "core/params.h"
#include "live/boilercheck.h"

#include <QDateTime>

#include <functional>

// The demo acquisition: the live window without an analyser and without a
// port. Its start checks the selected boiler against the demo's analyser
// type (the record's type ID, set by the demo start) and gives the record
// the cell codes of an imaginary analyser; every tick of the demo timer
// (300 ms) then writes a generated data set into the record, which the
// engine takes as a complete data set (storage, live values, displays).
//
// Each value moves around a fixed share of its parameter's chart range
// (RangeMin .. RangeMax of the measure parameter table; -1000 in either is
// an automatic range, whose base is share / 10), by up to 2.9 % of itself
// either way, and never leaves the range.
namespace live {

class DemoAcquisition {
public:
    // A draw uniform in [0, 1); by default a generator seeded from the clock,
    // so that every run differs.
    using Random = std::function<double()>;
    explicit DemoAcquisition(Random random = {});

    // Writes the binding of a boiler of type 0 to the demo's type (the
    // acquisition's writer, LiveStorage::bindBoiler); the start does not
    // wait for it.
    using BindBoiler = std::function<void(const BoilerCheck &boiler, quint8 typeId)>;

    // The start: checks the boiler selected in the analysis selector
    // (missing: "msg_BoilernotPresent"; bound to another analyser type:
    // "msg_WrongIntstumentId"; type 0: handed to bind, to be bound to the
    // demo's type) and sets the demo cell codes: the extended ones for a
    // boiler of the demo's type (or of none) when the type is 12 or 13, the
    // basic ones otherwise, the extended ones for a boiler bound now. It
    // reads gDB and writes nothing itself. The message, when not empty, is
    // shown; the demo goes on in any case (the check of the first data set
    // stops it when the boiler cannot take it).
    LiveMessage ConfigDemoCell(LiveRecord &record, const BrowserSelection &selection,
                               const LinkSettings &link, const BindBoiler &bind) const;

    // The message of a start whose database work failed: "Cell
    // configuration failed.", the error's description and number when
    // there is one, and the port text.
    static LiveMessage configFailedMessage(const LinkSettings &link, const ErrRecord &error = {});

    // Cells 1 to 10: 1, 2, 5, 4, 6, 7, 3, 22, 9, 25.
    static void SetDemoCellsExtended(LiveRecord &record);
    // Cells 1 to 4: 1, 2, 5, 7; cells 5 to 10 none (255).
    static void SetDemoCellsBasic(LiveRecord &record);

    // One tick: the time stamp (now), the pressure 1021.0 hPa and one value
    // of every demo parameter, each with its code, into the record's slots.
    void makeDemoValues(LiveRecord &record, const ParamTable &table, const QDateTime &now) const;

    // The generated value of a code at a share (percent) of its range.
    float demoValue(quint8 code, quint8 sharePercent, const ParamTable &table) const;

    // A copy of the first entry of the table with the code; an empty entry
    // (range 0 .. 0, so the value 0) when none has it.
    static ParamDef findParamRange(quint8 code, const ParamTable &table);

private:
    Random random_;
};

// The English texts of the start's messages (the keys' defaults).
extern const char *const kBoilerNotPresentDemoText;
extern const char *const kWrongAnalyserDemoText;

} // namespace live
