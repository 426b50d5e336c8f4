#include "program/registerwindows.h"
#include "core/frmMDI.h"
#include "core/instrument.h"
#include "core/windows.h"
#include "transfer/frmadvance.h"
#include "transfer/kelvragen.h"

// The subsystems register here as they are built: the browser its windows
// ("frmAnalysisSel", "frmfuels", "frmSelected" ...), the analyser link the
// transfer window "frmadvance" and the "TestComm" command, the evaluation its
// "frmMeasures" and "frmUMSettings", the live acquisition its "frmRuntime".
void RegisterProgramWindows()
{
    // The analyser-type factory makes the protocol object of the link.
    setInstrumentMaker([](quint8 typeCode) { return InstrumentPtr(KelvraGen::create(typeCode)); });

    // The transfer window. Its operations are called by name with the main
    // frame as the caller, e.g. the browser's download button:
    //   Windows::loadAndInvoke("frmadvance", "getresults", Q_ARG(QWidget *, frame));
    Windows::registerWindow(QStringLiteral("frmadvance"), WindowKind::TopLevel,
                            [] { return new frmadvance; });
    // The download with the main frame as the caller, for windows that hold
    // no reference to the frame.
    Windows::registerCommand(QStringLiteral("getresults"), [] {
        Windows::loadAndInvoke(QStringLiteral("frmadvance"), "getresults",
                               Q_ARG(QWidget *, frmMDI::instance()));
    });
}
