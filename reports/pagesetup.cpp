/*
 * Carries the chosen printer name and page layout between print-outs in one QVariant, from which
 * each new printer is set up.
 */
#include "reports/pagesetup.h"

#include "core/appstate.h"
#include "reports/printservice.h"

#include <QPrinter>

bool CurrentGridPageSetup(GridPageSetup &setup)
{
    if (!gGridPrintSettings.canConvert<GridPageSetup>())
        return false;
    setup = gGridPrintSettings.value<GridPageSetup>();
    return true;
}

void KeepGridPageSetup(const QPrinter &printer)
{
    gGridPrintSettings = QVariant::fromValue(GridPageSetup{printer.printerName(), printer.pageLayout()});
}

std::unique_ptr<QPrinter> MeasuresPrinter()
{
    GridPageSetup setup;
    if (!CurrentGridPageSetup(setup))
        return printService().currentPrinter();
    std::unique_ptr<QPrinter> printer;
    if (!setup.printerName.isEmpty())
        printer = printService().printer(setup.printerName);
    // Reached when no name was kept or the service no longer knows it; the kept layout then goes
    // onto the current printer.
    if (!printer)
        printer = printService().currentPrinter();
    printer->setPageLayout(setup.layout);
    return printer;
}
