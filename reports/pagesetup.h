#pragma once

#include <QMetaType>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPrinter;

// The page set-up of the measures print-outs for the run: the printer and
// the page the user chose last in "Setup printer", kept in
// gGridPrintSettings (core/appstate.h), which start-up and a database
// restore empty. It is not stored.
struct GridPageSetup {
    QString printerName;
    QPageLayout layout;
};
Q_DECLARE_METATYPE(GridPageSetup)

// The page set-up of the run, if any.
bool CurrentGridPageSetup(GridPageSetup &setup);
void KeepGridPageSetup(const QPrinter &printer);

// The printer of the measures print-outs: the one of the run's page set-up
// with its page, or the current printer.
std::unique_ptr<QPrinter> MeasuresPrinter();
