#include "program/registerwindows.h"
#include "browser/registerbrowser.h"
#include "core/instrument.h"
#include "transfer/kelvragen.h"

// The subsystems register here as they are built: the browser its windows
// ("frmAnalysisSel", "frmfuels", "frmSelected" ...), the analyser link the
// transfer window "frmadvance" and the "TestComm" command, the evaluation its
// "frmMeasures" and "frmUMSettings", the live acquisition its "frmRuntime".
void RegisterProgramWindows()
{
    // The analyser-type factory makes the protocol object of the link.
    setInstrumentMaker([](quint8 typeCode) { return InstrumentPtr(KelvraGen::create(typeCode)); });
    RegisterBrowserWindows();
}
