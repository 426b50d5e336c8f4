#include "program/registerwindows.h"
#include "browser/registerbrowser.h"

// The subsystems register here as they are built: the browser its windows
// ("frmAnalysisSel", "frmfuels", "frmSelected" ...), the analyser link the
// transfer window "frmadvance", the "TestComm" command and the protocol
// object's maker (setInstrumentMaker), the evaluation its "frmMeasures" and
// "frmUMSettings", the live acquisition its "frmRuntime".
void RegisterProgramWindows()
{
    RegisterBrowserWindows();
}
