#pragma once

#include "analyser/decoded.h"
#include "analyser/livedecoders.h"
#include "core/instrument.h"
#include "live/livelink.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class AnalyserSession;

// The questions the live window asks the analyser before it polls it as
// master (and before its diagnostic): the type ID, the firmware version and
// its check, the cell codes, the auxiliary inputs. Two roads:
//   - over the window's own frame link (one request, one reply read with the
//     blocking receiver, at most 300 ms each): IdentifyInstrument,
//     GetFirmwareVersion, CheckFirmware, readCellConfig;
//   - through an analyser session (the Quilink control with its retries):
//     getidfrominstrument, readAuxConfig.
// Both address the same serial port, so the session is closed before the
// frame link opens it.
namespace live {

// The cell addresses of the calibration memory, cell 1 to 10: cells 7 and 9
// repeat cell 5, cells 8 and 10 cell 6.
extern const std::array<qint32, kCellCount> kCellCodeAddresses;

// Sends the identify request to type ID 255 and reads one reply; true when
// an analyser answered, with its type ID (the reply header's) now the link's
// instrumentTypeId. False at once on a closed port.
bool IdentifyInstrument(LiveLink &link);

// The firmware version text of the analyser of the link's type ID, empty
// when it did not answer or the answer's length is not its type's
// (analyser/models.h).
QString GetFirmwareVersion(LiveLink &link);

// Whether that version is at least the type's minimum (analyser/models.h;
// a type without one is refused).
bool CheckFirmware(LiveLink &link);

// Reads the ten cell codes into the record, one memory read each with a
// pause of 100 ms after it; false at the first cell without a reply (the
// cells after it keep their codes). The frame in progress, the measure
// record and the received flags are emptied after every reply.
bool readCellConfig(LiveLink &link, LiveRecord &record);

// The frame in progress, the measure record, the received and range-block
// flags emptied, the receiver hunting; with keepCells false the cell codes
// too (and cellConfigRead cleared).
void clearLiveData(LiveLink &link, LiveRecord &record, bool keepCells);

// The type ID of the analyser at the session's address; 0 when none
// answered.
quint8 getidfrominstrument(AnalyserSession &session);

// Error number of a type ID without a protocol object.
constexpr qint32 kErrInstrumentNotSupported = 1000;

// The settings of the two auxiliary inputs, read through the session from
// the analyser of type typeId: remote mode, the seven fields of each input
// from the configuration memory, local mode, then zero and gain of both from
// the calibration memory. `protocol` receives the protocol object of the
// type (which loads the parameter tables of its family); a type without one
// raises kErrInstrumentNotSupported. Link failures are raised to the caller
// (the session's release gives the analyser one try at local mode).
std::array<AuxConfig, 2> readAuxConfig(AnalyserSession &session, quint8 typeId,
                                       InstrumentPtr &protocol);

} // namespace live
