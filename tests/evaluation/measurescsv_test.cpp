/*
 * Checks the CSV text that MeasuresCsvText makes from a sheet and a view, and the file that
 * WriteMeasuresCsv stores. The tests build their sheet from the fixture's analysis with one text
 * of their own in it, so the expected lines can be written out in full. The view brings the plant,
 * boiler, fuel, reference O2 and the choice of columns. The text is compared line by line or by
 * its end, and the file byte by byte with the same text in UTF-8.
 */
#include "evaluation/measurescsv.h"
#include "evaluation/sheetaverages.h"
#include "tests/evaluation/sheet_fixture.h"
#include "tests/support/test_folder.h"

#include <QDate>
#include <QFile>
#include <QLocale>

namespace {

class MeasuresCsv : public SheetTest {
protected:
    // The fixture analysis, with a free text in its first analysis value.
    static MeasuresSheet sheetWithText(const QString &value1)
    {
        SheetSetup setup = secondFamily();
        // param:200 is the "Value 1" column, so this text comes out as the first field of the
        // analysis line.
        setup.rows.group = groupRow({{"param:200", value1}});
        return BuildMeasuresSheet(setup);
    }

    static MeasuresCsvView view()
    {
        MeasuresCsvView v = TranslatedCsvLabels(1);
        // Quotes, a semicolon and a letter outside ASCII in one name try the quoting and the
        // encoding together.
        v.plant = QStringLiteral("Caffè \"Roma\"; sede");
        v.boiler = QStringLiteral("Caldaia 2");
        v.fuel = QStringLiteral("Metano");
        // Index 0 is the reference for CO, index 1 the one for the other gases.
        v.refO2[0] = 3.5;
        v.refO2[1] = 0.0;
        return v;
    }

    static QString lines(const QStringList &l)
    {
        // join puts line ends only between the lines; the one added here closes the last line.
        return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }

    static QString date(int second)
    {
        // The second must be a single digit, because the 0 before it is fixed: 7 gives 10:15:07.
        return QLocale().toString(QDate(2024, 3, 12), QStringLiteral("M/d/yyyy"))
               + QStringLiteral(" 10:15:0%1").arg(second);
    }
};

TEST_F(MeasuresCsv, TheFileOfAKnownAnalysis)
{
    MeasuresSheet sheet = sheetWithText(QStringLiteral("a;b \"c\""));
    // Fills the spare row, which becomes the "Average" line: O2 gives (3.00 + 4.00 + 5.50) / 3 =
    // 4.17. A column with an error or a missing value in some measure gets dashes, even Tgas with
    // two good values.
    ASSERT_TRUE(AverageAllMeasures(sheet));
    const QStringList expected{
        "\"Plant\";\"Caffè \"\"Roma\"\"; sede\"",
        "",
        "\"Boiler ID\";\"Caldaia 2\"",
        "",
        "\"Fuel\";\"Metano\"",
        "",
        "\"%Ref. O2 for CO\"; 3.5 ",
        "\"%Ref. O2 for others\"; 0 ",
        "",
        // The general analysis grid: the checks are the other grid's.
        "\"Value 1\";\"Leak test 1\";\"Smoke 1\";\"Oil traces\";",
        "",
        "\"a;b \"\"c\"\"\";OK;3;No;",
        "",
        "",
        // The measures grid without the gas it lacks and the reserved value.
        "\"N.\";\"Meas.\";\"Date\";\"O2 [%]\";\"CO [ppm]\";\"CO [ppm] REF.\";\"Tgas [°C]\";"
        "\"Draugth [hPa]\";\"[Aux 1] - CO - ppm\";\"[Aux 2] - Unknown - Unknown\";\"CO2 [%]\";"
        "\"E CO [Kg/h]\";",
        "",
        "1;7;" + date(7) + ";3.00;150;175;180.0;0.50;50;No measure;10.0;0.6840;",
        "2;8;" + date(8) + ";4.00;Overrange;Overrange;190.0;0.50;No measure;No measure;9.5;Overrange;",
        "3;9;" + date(9) + ";5.50;No measure;No measure;No measure;No measure;No measure;"
                           "No measure;8.6;Calc. Error;",
        "Average;Average;--------;4.17;--------;--------;--------;--------;--------;--------;9.37;"
        "--------;",
        "",
        ""};
    const QStringList written = MeasuresCsvText(sheet, view()).split(QStringLiteral("\r\n"));
    // The closing line end makes the split return one empty piece more than there are lines. A
    // wrong count must stop the test before at(i) runs past the end.
    ASSERT_EQ(written.size(), expected.size() + 1) << MeasuresCsvText(sheet, view()).toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(written.at(i), expected.at(i)) << "line " << i + 1;
    EXPECT_TRUE(written.last().isEmpty()); // the last line ends too
}

TEST_F(MeasuresCsv, FieldsThatNeedQuotesAndColumnsTheGridsShow)
{
    struct Case {
        const char *text;
        const char *field;
    };
    // The separator is the semicolon, so a comma needs no quotes; a semicolon, a quote or a line
    // break does, and inner quotes are doubled.
    for (const Case &c : std::vector<Case>{{"plain text", "plain text"},
                                           {"1,5 kg", "1,5 kg"},
                                           {"1.5", "1.5"},
                                           {"two\r\nlines", "\"two\r\nlines\""},
                                           {"a \"b\"", "\"a \"\"b\"\"\""},
                                           {"x;y", "\"x;y\""}}) {
        const MeasuresSheet sheet = sheetWithText(QString::fromUtf8(c.text));
        MeasuresCsvView v = view();
        // Only the first analysis column and the O2 and CO columns are shown.
        v.groupXVisible = {true, false, false, false, false, false, false};
        v.measuresVisible = QVector<bool>(sheet.measureColumns.size(), false);
        // Positions count hidden columns too: 3 is O2 and 4 is CO.
        v.measuresVisible[3] = v.measuresVisible[4] = true;
        const QString text = MeasuresCsvText(sheet, v);
        const QString groups = lines({"\"Value 1\";", "", QString::fromUtf8(c.field) + ";", "", ""});
        // No averages were made here, so the spare row is written as two empty fields.
        const QString measures = lines({"\"O2 [%]\";\"CO [ppm]\";", "", "3.00;150;",
                                        "4.00;Overrange;", "5.50;No measure;", ";;", "", ""});
        EXPECT_TRUE(text.endsWith(groups + measures)) << c.text << "\n" << text.toStdString();
    }
}

TEST_F(MeasuresCsv, NumbersInTheUsersDecimalNotation)
{
    // Must be set before the sheet is built, as the cells get their texts then. The reference O2
    // is still a number in the view and gets its comma when the CSV text is made.
    gDecimalSep = QStringLiteral(",");
    const MeasuresSheet sheet = sheetWithText(QStringLiteral("1.5"));
    const QStringList written = MeasuresCsvText(sheet, view()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(written.at(6), "\"%Ref. O2 for CO\"; 3,5 ");
    EXPECT_EQ(written.at(11), "1.5;OK;3;No;"); // a text stays as typed
    EXPECT_TRUE(written.at(16).startsWith("1;7;" + date(7) + ";3,00;150;175;180,0;0,50;"));
}

TEST_F(MeasuresCsv, WritingTheFile)
{
    TestFolder folder;
    const MeasuresSheet sheet = sheetWithText(QStringLiteral("x"));
    const QByteArray expected = MeasuresCsvText(sheet, view()).toUtf8();
    EXPECT_TRUE(expected.contains("\"Caff\xc3\xa8 \"\"Roma\"\"; sede\"")); // UTF-8

    // An older, longer file is replaced as a whole.
    const QString path = folder.write(QStringLiteral("measures.csv"), QByteArray(100000, 'x'));
    // Filled beforehand, so that an empty text after the call proves that success clears it.
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(WriteMeasuresCsv(path, sheet, view(), &error));
    EXPECT_TRUE(error.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);

    // No file name (the dialog was cancelled): nothing is written.
    EXPECT_FALSE(WriteMeasuresCsv(QString(), sheet, view(), &error));
    // A cancel returns false just as a failure does; only the empty error text tells the two
    // apart.
    EXPECT_TRUE(error.isEmpty());

    // A folder that does not exist: the failure is told.
    const QString missing = folder.file(QStringLiteral("none/measures.csv"));
    EXPECT_FALSE(WriteMeasuresCsv(missing, sheet, view(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
