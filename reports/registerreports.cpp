/*
 * Ties each window name to a kind and a factory, so the windows can be opened by name.
 */
#include "reports/registerreports.h"

#include "reports/frmgraphioc.h"
#include "reports/frmsnap.h"
#include "ui/windows.h"

void RegisterReportWindows()
{
    Windows::registerWindow(kChartWindow, WindowKind::MdiChild, [] { return new frmGraphIoC; });
    Windows::registerWindow(kSnapWindow, WindowKind::TopLevel, [] { return new frmSnap; });
}
