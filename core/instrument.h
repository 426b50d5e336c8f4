#pragma once

#include <QString>

#include <functional>
#include <memory>

// The analyser protocol object (the model classes of the analyser link).
// Core only hands references around; the link subsystem defines the class
// and registers the maker that creates one per type code.
class KelvraGen;
using InstrumentPtr = std::shared_ptr<KelvraGen>;

// The protocol object of the analyser last identified by the transfer
// window or the live window.
extern InstrumentPtr gInstrument;

// Makes the protocol object of a type code (an empty reference for a code
// without a model). Registered once by the program at start.
using InstrumentMaker = std::function<InstrumentPtr(quint8 typeCode)>;
void setInstrumentMaker(InstrumentMaker maker);
bool hasInstrumentMaker();

// The analyser-type factory: creates the protocol object of the type code
// (through the registered maker; an empty reference for a code without a
// model or while no maker is registered), selects the parameter files of
// the code's family and reloads the measure and then the group table. A
// file that cannot be loaded shows "File %1% missing or invalid" and ends
// the program.
InstrumentPtr CreateInstrumentProtocol(quint8 typeCode);

// The fatal end of a parameter file that could not be loaded: a critical
// message naming the file, then the end of the program.
[[noreturn]] void EndForParameterFile(const QString &fileName);
