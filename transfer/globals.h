#pragma once

#include "analyser/kelvragen.h"

#include <QString>

#include <memory>

// Program-wide state of the analyser link and the download.

// The protocol object of the analyser last identified by the transfer window
// or the live window, as the factory made it (core/instrument.h); empty when
// the type code had no model. It is linked to no control: the requests of a
// transfer go through the session's own object (analyser/session.h).
extern std::shared_ptr<KelvraGen> gInstrument;

// The step a transfer was at when it ended, shown after "Last Task : " in
// the details of a failure (then cleared); written by the transfer
// operation on the window thread when its outcome comes.
extern QString gLastTask;

// Second family: the configuration byte that says where the two auxiliary
// values of a measure go (1: param:244/245, 0: param:253/252, other:
// param:224/225), as the last download read it (the first family leaves it
// as it was). For the program's readers: the import takes the byte from the
// analyser settings it stores, not from here.
extern quint8 gTrhAux;
