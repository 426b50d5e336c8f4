/*
 * Checks the CSV export of a measures sheet from the save dialog to the bytes on disk. Each test
 * queues the dialog's answer first, then exports and compares the return value, the messages and
 * the folder contents.
 */
#include "evaluation/measurescsv.h"
#include "reports/measurescommands.h"
#include "tests/reports/reports_fixture.h"

#include <QFile>

namespace {

// The second value holds a semicolon, the CSV separator, to force quoting. The group grid reuses
// the measure columns and first row, as its contents don't matter here.
MeasuresSheet twoMeasures()
{
    MeasuresSheet sheet = SheetOf({{"param:250", "Meas."}, {"param:1", "O2 [%]"}},
                                  {{"7", "3.00"}, {"8", "a;b"}});
    sheet.groupXColumns = sheet.measureColumns;
    sheet.groupRows = {sheet.measureRows.first()};
    return sheet;
}

MeasuresCsvView view()
{
    MeasuresCsvView v = TranslatedCsvLabels(1);
    v.plant = QStringLiteral("Caffè \"Roma\"; sede");
    v.boiler = QStringLiteral("Caldaia n°2");
    v.fuel = QStringLiteral("Metano");
    v.refO2[0] = 3.5;
    return v;
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using CsvExport = ReportsTest;

TEST_F(CsvExport, TheChosenFileGetsTheMeasuresCsv)
{
    const QString path = folder.file("analysis.csv");
    dialogs.expectSaveFile(path);
    EXPECT_TRUE(ExportMeasuresCsv(twoMeasures(), view()));
    ASSERT_EQ(dialogs.fileRequests().size(), 1);
    const platform::FileRequest &asked = dialogs.fileRequests().first();
    EXPECT_EQ(asked.defaultExtension, QStringLiteral("csv"));
    ASSERT_EQ(asked.filters.size(), 1);
    EXPECT_EQ(asked.filters.first().Pattern, QStringLiteral("*.csv"));
    const QByteArray written = contents(path);
    EXPECT_EQ(written, MeasuresCsvText(twoMeasures(), view()).toUtf8());
    // A quote inside a field is doubled and the field is enclosed in quotes, so the semicolon in
    // the plant name does not split it.
    EXPECT_TRUE(written.startsWith("\"Plant\";\"Caffè \"\"Roma\"\"; sede\"\r\n"));
    EXPECT_TRUE(written.contains("\"Boiler ID\";\"Caldaia n°2\"\r\n"));
    // The number 8 stays bare, the text with a semicolon is quoted, and the row ends with a
    // separator.
    EXPECT_TRUE(written.contains("8;\"a;b\";\r\n"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(CsvExport, ACancelledDialogWritesNothing)
{
    // An empty path stands for a cancelled dialog: the export returns false without a message.
    dialogs.expectSaveFile(QString());
    EXPECT_FALSE(ExportMeasuresCsv(twoMeasures(), view()));
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.csv"}).isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(CsvExport, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    // The folder "gone" is never created, so the file cannot be opened for writing.
    const QString missingFolder = folder.file("gone/analysis.csv");
    dialogs.expectSaveFile(missingFolder);
    dialogs.expectMessage(platform::Answer::Ok, missingFolder);
    EXPECT_FALSE(ExportMeasuresCsv(twoMeasures(), view()));
    EXPECT_EQ(dialogs.messages().last().icon, platform::Icon::Critical);
    EXPECT_FALSE(QFile::exists(missingFolder));

    // A folder of that name stands in the way: it stays as it was.
    const QString inTheWay = folder.file("analysis.csv");
    ASSERT_TRUE(QDir().mkpath(inTheWay));
    folder.write("analysis.csv/inside.txt", "kept");
    dialogs.expectSaveFile(inTheWay);
    dialogs.expectMessage(platform::Answer::Ok, inTheWay);
    EXPECT_FALSE(ExportMeasuresCsv(twoMeasures(), view()));
    EXPECT_EQ(contents(folder.file("analysis.csv/inside.txt")), QByteArray("kept"));
}

} // namespace
