#include "program/registerwindows.h"
#include "browser/registerbrowser.h"
#include "core/instrument.h"
#include "core/language.h"
#include "core/windows.h"
#include "transfer/frmadvance.h"
#include "transfer/kelvragen.h"
#include "transfer/testcomm.h"

// The subsystems register here as they are built: the browser its windows
// ("frmAnalysisSel", "frmfuels", "frmSelected" ...), the analyser link the
// transfer window "frmadvance" and the "TestComm" command, the evaluation its
// "frmMeasures" and "frmUMSettings", the live acquisition its "frmRuntime".
void RegisterProgramWindows()
{
    // The analyser-type factory makes the protocol object of the link.
    setInstrumentMaker([](quint8 typeCode) { return InstrumentPtr(KelvraGen::create(typeCode)); });

    // The transfer window. Its operations are called by name with the main
    // frame as the caller; the browser's download button calls
    //   Windows::loadAndInvoke("frmadvance", "getresults", Q_ARG(QWidget *, frame));
    Windows::registerWindow(QStringLiteral("frmadvance"), WindowKind::TopLevel,
                            [] { return new frmadvance; });

    // The USB serial-port finder of the frame's menu.
    Windows::registerCommand(QStringLiteral("TestComm"), [] {
        clsTestComm finder;
        finder.Setlm(gLM);
        finder.TestComm();
    });

    RegisterBrowserWindows();
}
