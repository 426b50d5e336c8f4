#pragma once

#include "analyser/kelvragen.h"
#include "transfer/lastcsv.h"

#include <QString>

#include <memory>

// Program-wide state of the analyser link and the download.

// The protocol object of the analyser last identified by the transfer window
// or the live window, as the factory made it (core/instrument.h); empty when
// the type code had no model. It is linked to no control: the requests of a
// transfer go through the session's own object (analyser/session.h).
extern std::shared_ptr<KelvraGen> gInstrument;

// The running transfer step, shown after "Last Task : " when a transfer
// fails; the download sets it before each step and the import appends the
// values it stores.
extern QString gLastTask;

// Second family: the configuration byte that says where the two auxiliary
// values of a measure go (1: param:244/245, 0: param:253/252, other:
// param:224/225). The first family leaves it as it was.
extern quint8 gTrhAux;

// The open LastFile.csv of the running download.
extern LastCsvFile gCsvFile;
