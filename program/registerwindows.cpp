#include "program/registerwindows.h"
#include "browser/browsertransfers.h"
#include "browser/registerbrowser.h"
#include "browser/selectorlinks.h"
#include "core/language.h"
#include "core/settings.h"
#include "liveui/registerlive.h"
#include "measures/frmmeasures.h"
#include "measures/measureshooks.h"
#include "measures/registermeasures.h"
#include "reports/frmchartrange.h"
#include "reports/measurescommands.h"
#include "reports/registerreports.h"
#include "reports/selectedprint.h"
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
    RegisterMeasuresWindows();
    RegisterReportWindows();
    RegisterLiveWindows();

    // The browser's Download button and the frame's clock command run the
    // transfers of the transfer window.
    selectorLinks().getresults = &DownloadAnalyses;
    frameCommands().setClock = &SetAnalyserClock;
    // The selected boilers' "Send" and the fuels window's "Get from
    // instrument".
    browserTransfers().sendtagselected = &UploadSelectedBoilers;
    browserTransfers().getfuels = &DownloadFuelTable;

    // The measures window's chart and print-outs, and the units dialog's
    // chart ranges.
    MeasuresHooks &measures = measuresHooks();
    // The chart's axis follows the program-wide X-scale option as it is when
    // the chart is drawn (the units dialog sets it at once, without Apply).
    measures.showGraph = [](frmMeasures &w) {
        ShowMeasuresChart(w.sheet(), MarkedGridColumns(*w.measuresGrid()),
                          CurrentUnitOptions().xTimeScale);
    };
    measures.printMeasures = [](frmMeasures &w) {
        PrintMeasures(w.sheet(), ShownGridColumns(*w.measuresGrid(), true), w.printHeaderText(),
                      &w);
    };
    measures.printSelected = [](frmMeasures &w) {
        PrintSelectedMeasures(w.sheet(), ShownGridColumns(*w.measuresGrid(), false),
                              w.selectedRows(),
                              PrintHeaderOfAnalysis(w.sheet().groupRows.value(0).key, w.sheet().units.fuel),
                              &w);
    };
    measures.setupPrinter = [](frmMeasures &w) { SetupMeasuresPrinter(&w); };
    measures.chartRange = [](QWidget *unitsDialog) { ShowChartRanges(unitsDialog); };

    // The USB serial-port finder of the frame's ? menu.
    frameCommands().findSerialAdapter = [] {
        clsTestComm finder;
        finder.Setlm(gLM);
        finder.TestComm();
    };
}
