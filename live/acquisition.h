#pragma once

#include "analyser/decoded.h"
#include "core/instrument.h"

#include <QDateTime>
#include <QtGlobal>

#include <array>

// What the live acquisition's pieces (the engine, the sink of its data sets,
// the demo) share about the acquisition that runs.
namespace live {

// The three ways to acquire, in the order of the window's option buttons.
enum AcqType : int {
    atStandard = 0, // listening on the line between the analyser's two units
    atPCMaster = 1, // the program polls the analyser
    atDemo = 2,     // generated values, no port
};

// A moment as the engine sees it: the monotonic milliseconds that every
// interval is measured on (a change of the system clock moves nothing), and
// the wall-clock time that time stamps and stored dates take.
struct LiveMoment {
    qint64 ms = 0;
    QDateTime wall;
};

// One acquisition as its start settled it. The engine keeps it from the
// start to the stop; only `typeId` and `protocol` change meanwhile, when the
// first data set names the analyser of a boiler that had no analyser type.
struct LiveAcquisition {
    AcqType type = atStandard;
    // The extended frame set is decoded (listening, and analysers of type
    // 12 and 13 polled as master): the auxiliary inputs (codes 252 and 253,
    // the auxiliary columns of the analysis) are stored only then. The demo
    // keeps what the acquisition before it had.
    bool extendedSet = false;
    // The analyser type ID: the one identified at a PC-as-master start, the
    // demo's, or the boiler's stored one (0: not known until a frame tells).
    quint8 typeId = 0;
    // The protocol object of that type (decoding of coded values, error
    // texts); null while the type is not known.
    InstrumentPtr protocol;
    // The two auxiliary inputs as the PC-as-master start read them from an
    // analyser of type 12 or 13; all zero otherwise.
    std::array<AuxConfig, 2> aux{};
    // When the acquisition started.
    LiveMoment start;
    // Seconds between two stored rows ("RegistrationTime"); the first data
    // set of an acquisition is always stored.
    qint32 registrationSec = 10;
};

} // namespace live
