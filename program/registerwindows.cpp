#include "program/registerwindows.h"
#include "browser/registerbrowser.h"
#include "browser/selectorlinks.h"
#include "core/language.h"
#include "liveui/registerlive.h"
#include "transfer/testcomm.h"
#include "transfer/transfers.h"
#include "ui/framecommands.h"
#include "ui/windows.h"

// The subsystems register here as they are built: the browser its windows
// ("frmAnalysisSel", "frmfuels", "frmSelected" ...), the analyser link the
// transfer window "frmadvance", the evaluation its "frmMeasures" and
// "frmUMSettings", the live acquisition its "frmRuntime". What one feature
// starts in another is wired here, so that no feature folder includes
// another.
void RegisterProgramWindows()
{
    RegisterTransferWindows();
    RegisterBrowserWindows();
    RegisterLiveWindows();

    // The browser's Download button and the frame's clock command run the
    // transfers of the transfer window.
    selectorLinks().getresults = &DownloadAnalyses;
    frameCommands().setClock = &SetAnalyserClock;

    // The frame's Tools menu opens the live acquisition window, as the
    // selector's Runtime Measures button does.
    frameCommands().showRuntime = [] { Windows::show(QStringLiteral("frmRuntime")); };

    // The USB serial-port finder of the frame's ? menu.
    frameCommands().findSerialAdapter = [] {
        clsTestComm finder;
        finder.Setlm(gLM);
        finder.TestComm();
    };
}
