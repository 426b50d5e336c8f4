/*
 * Follows one analysis from an analyser's memory image to its reports. The fixture builds the
 * image, decodes it and stores it in a copy of the database; the test then builds a sheet from the
 * stored rows and sends it to the chart, the CSV file, the print heading and the PDF. The sheet's
 * cell texts are the common reference: the chart, CSV and PDF are compared with what the grid
 * shows, not with the numbers put into the image.
 */
#include "analyser/decoded.h"
#include "analyser/imagebuilder.h"
#include "analyser/models.h"
#include "core/database.h"
#include "evaluation/measurescsv.h"
#include "evaluation/sheetaverages.h"
#include "reports/chartbuilder.h"
#include "reports/frmgraphioc.h"
#include "reports/gridprint.h"
#include "reports/measurescommands.h"
#include "reports/selectedprint.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/analyser_contents.h"
#include "transfer/download.h"
#include "transfer/lastcsv.h"

#include <QChart>
#include <QFile>
#include <QLineSeries>
#include <QPrinter>

// The reports of an analysis as a download stores it: the sheet of the
// stored rows, charted, exported and printed.

namespace {

class DownloadedAnalysis : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        oldSep_ = gDecimalSep;
        gDecimalSep = QStringLiteral(".");
        oldMeas_ = gMeasParams;
        oldGroup_ = gGroupParams;
        for (const char *f : {"Meas.ini", "Group.ini", "Resource/standard.cfg"})
            copy(f);
        gDB.open(copy("Gas.mdb"));
        // Gives fuel number 0 a name, which the print heading is later expected to show.
        gDB.exec(QStringLiteral("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (0, 'Metano')"));
        // Needs the open database, as the decoded analysis is stored there. The model number 10
        // used inside it must be the one given to SelectParameterFiles below.
        download();
        SelectParameterFiles(10);
        // A fatal failure in SetUp keeps the test body from running, so no report is built on
        // missing parameters.
        ASSERT_TRUE(LoadMeasParameters());
        ASSERT_TRUE(LoadGroupParameters());
    }
    void TearDown() override
    {
        gDB.close();
        gMeasParams = oldMeas_;
        gGroupParams = oldGroup_;
        // Undoes the choice of parameter files made in SetUp, so that the next test does not start
        // with those of model 10.
        ResetParameterFiles();
        gDecimalSep = oldSep_;
        ReportsTest::TearDown();
    }

    // Three measures of a boiler of plant "Caffè Roma", a minute apart.
    static void download()
    {
        AnalyserImageBuilder b(10);
        TagSpec tag = tagFor(QStringLiteral("Caffè Roma"), QStringLiteral("CALD-1"));
        QList<MeasureSpec> measures;
        for (int m = 0; m < 3; ++m) {
            MeasureSpec one = measureAt(QDateTime(QDate(2024, 11, 12), QTime(9, 30 + m)));
            // The first two gas values change with each measure, 4.1 and 35 in the first and 4.3
            // and 37 in the third, so that swapped or repeated rows would show.
            one.gas = {4.1f + 0.1f * m, 35.0f + m, 0, 0, 48.0f, 0, 0, 0, 0};
            one.param60 = qint16(1650 + 10 * m);
            one.param61 = 215;
            measures << one;
        }
        b.addTag(tag, measures);
        AnalyserMemory memory;
        memory.tagImage = b.tagImage();
        memory.measureImage = b.measuresAsRead();
        // Taken from the image itself, so the image has to be set first.
        memory.measureBytesRead = memory.measureImage.size();
        const DownloadedAnalyses analyses = decodeDownload(*findKelvraModel(10), memory);
        StoreDownload(analyses, gDB, LastCsvFile::defaultPath());
    }

    MeasuresSheet sheet()
    {
        // One download of one boiler must give one group. If there were none, value(0) would yield
        // an empty row instead of reading past the end, and the failure is recorded here.
        const QVector<DataRow> groups = SelectRows(QStringLiteral("SELECT \"Group ID\" FROM tabGroups"));
        EXPECT_EQ(groups.size(), 1);
        UnitOptions units;
        units.decimals = 1;
        MeasuresSheet s = BuildMeasuresSheet(
            ReadSheetSetup(groups.value(0).value(QStringLiteral("Group ID")).toLongLong(), units));
        // Averaging adds a row below the measures. That is why measureCount() is 3 while the later
        // loops over the grid run to row index 3.
        EXPECT_TRUE(AverageAllMeasures(s));
        return s;
    }

    // The first two shown columns after the date whose cells show numbers.
    static QList<int> twoValueColumns(const MeasuresSheet &s)
    {
        // Skips the columns with index 0 to 2 and judges a column by its first row alone. Fewer
        // than two matches give a shorter list, which the caller has to check.
        QList<int> columns;
        for (const SheetColumn &c : s.measureColumns) {
            double v = 0;
            if (c.index > 2 && c.visible && columns.size() < 2 && ShownNumber(s.measureText(0, c.index), v))
                columns << c.index;
        }
        return columns;
    }

private:
    QString oldSep_;
    ParamTable oldMeas_, oldGroup_;
};

TEST_F(DownloadedAnalysis, ChartCsvAndPdfShowTheStoredMeasures)
{
    const MeasuresSheet s = sheet();
    ASSERT_EQ(s.measureCount(), 3);
    const QList<int> marked = twoValueColumns(s);
    ASSERT_EQ(marked.size(), 2);

    // The chart: one point per measure at the value the grid shows.
    frmGraphIoC *chart = ShowMeasuresChart(s, marked, true, gMeasParams);
    ASSERT_NE(chart, nullptr);
    for (int i = 0; i < 2; ++i) {
        const QList<QLineSeries *> lines = SeriesSegments(*chart->chart(), i);
        // A single segment means no measure was left out as a gap, so point r belongs to sheet row
        // r. The measures were stored a minute apart in rising order, which keeps this true on the
        // time scale.
        ASSERT_EQ(lines.size(), 1) << i;
        ASSERT_EQ(lines.first()->count(), 3);
        for (int r = 0; r < 3; ++r) {
            double shown = 0;
            ASSERT_TRUE(ShownNumber(s.measureText(r, marked.at(i)), shown));
            // Compared with the number shown in the cell, which has one decimal, and not with the
            // float in the image.
            EXPECT_DOUBLE_EQ(lines.first()->at(r).y(), shown);
            EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(qint64(lines.first()->at(r).x())),
                      QDateTime(QDate(2024, 11, 12), QTime(9, 30 + r)));
        }
    }

    // The CSV: the captions and every row of the measures grid.
    MeasuresCsvView view = TranslatedCsvLabels(0);
    // The view is filled by hand; only its labels come from the call above. With label set 0 the
    // first caption is "Client".
    view.plant = QStringLiteral("Caffè Roma");
    view.boiler = QStringLiteral("CALD-1");
    view.fuel = QStringLiteral("Metano");
    const QString csvPath = folder.file("analysis.csv");
    dialogs.expectSaveFile(csvPath);
    ASSERT_TRUE(ExportMeasuresCsv(s, view));
    QFile csvFile(csvPath);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(csvFile.readAll());
    EXPECT_TRUE(csv.startsWith(QStringLiteral("\"Client\";\"Caffè Roma\"\r\n")));
    for (int c : marked) {
        // A marked column is used both as an index in measureText and as a position in
        // measureColumns, so the two have to agree.
        EXPECT_TRUE(csv.contains(QLatin1Char('"') + s.measureColumns.at(c).caption + QStringLiteral("\";")));
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(csv.contains(s.measureText(r, c) + QLatin1Char(';'))) << r;
    }

    // The heading of a print-out of selected measures names the analysis.
    const SelectedPrintHeader h = PrintHeaderOfAnalysis(s.groupRows.first().key, 0);
    // These names are looked up through the group's key, so they show that the tag data went
    // through decoding and storing unchanged, accent included.
    EXPECT_EQ(h.plantId, QStringLiteral("Caffè Roma"));
    EXPECT_EQ(h.boilerId, QStringLiteral("CALD-1"));
    EXPECT_EQ(h.fuel, QStringLiteral("Metano"));

    // The PDF of the whole grid.
    QVector<int> shown;
    // Hidden columns are left out of the print, and the order of the sheet is kept.
    for (const SheetColumn &c : s.measureColumns)
        if (c.visible)
            shown << c.index;
    std::unique_ptr<QPrinter> printer = printers.currentPrinter();
    ASSERT_TRUE(PrintGrid(MeasuresGridContent(s, shown, QStringLiteral("Client : Caffè Roma")), *printer));
    // Runs of white space, line breaks included, are reduced to single spaces, so that the layout
    // of the page does not keep a caption from being found.
    const QString pdf = PdfText(printers.pdfOf(QStringLiteral("current"))).simplified();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Client : Caffè Roma")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Page : 1")));
    for (int c : marked) {
        EXPECT_TRUE(pdf.contains(s.measureColumns.at(c).caption)) << s.measureColumns.at(c).caption.toStdString();
        // Four rows again: the three measures and their average.
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(pdf.contains(s.measureText(r, c))) << r;
    }
}

} // namespace
