#pragma once

#include "analyser/kelvragen.h"

#include <QString>

#include <memory>

// The analyser protocol object as the program hands it around (shared: the
// program's current one is gInstrument, transfer/globals.h).
using InstrumentPtr = std::shared_ptr<KelvraGen>;

// The analyser-type factory: creates the protocol object of the type code
// (an empty reference for a code without a model), selects the parameter
// files of the code's family and reloads the measure and then the group
// table. A file that cannot be loaded shows "File %1% missing or invalid"
// and ends the program. The object it gives is linked to no control: a
// session links its own (analyser/session.h).
InstrumentPtr CreateInstrumentProtocol(quint8 typeCode);

// The fatal end of a parameter file that could not be loaded: a critical
// message naming the file, then the end of the program.
[[noreturn]] void EndForParameterFile(const QString &fileName);
