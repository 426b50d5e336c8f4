// Prints the measures grid of an analysis of 1,000 measures with every
// shown column to a PDF file, as the print preview's Print does (the
// layout of the pages and their painting). Reports the best of three runs.
// Goal: under 2 s. Exits with 2 when it takes 2 s or more.
//
// Usage: bench-measures-print [measures]
#include "bench/sheet_setup.h"
#include "bench/timing.h"
#include "reports/gridprint.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    SheetSetup setup;
    if (!bench::sheetSetup(count, QStringLiteral("MeasHollin.ini"), QStringLiteral("GroupHollin.ini"),
                           setup))
        return 1;
    const MeasuresSheet sheet = BuildMeasuresSheet(setup);
    QVector<int> shown;
    for (const SheetColumn &c : sheet.measureColumns)
        if (c.visible)
            shown << c.index;
    const QString header = QStringLiteral("Plant : P1    Boiler ID : B1    Fuel : Natural gas");

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("measures.pdf"));
    bool ok = true;
    const double ms = bench::bestOf(3, [&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        ok = PrintGrid(MeasuresGridContent(sheet, shown, header), printer) && ok;
    });
    if (!ok) {
        std::fprintf(stderr, "the PDF could not be printed\n");
        return 1;
    }
    std::printf("%d measures x %d shown columns to PDF (%lld bytes)\n"
                "  print %7.1f ms (best of 3; goal: under 2000 ms)\n",
                sheet.measureCount(), int(shown.size()), qlonglong(QFileInfo(pdf).size()), ms);
    return ms < 2000.0 ? 0 : 2;
}
