/*
 * Checks the text trace that a download leaves in LastFile.csv, first as whole lines and then
 * piece by piece. The fixture tests build an analyser image from tags and measures, run a download
 * over it and compare the file's lines with literal text. The later tests call the number, date
 * and file routines directly, with no download. Numbers are also compared in bulk with a reference
 * built on the standard library's conversion.
 */
#include "tests/transfer/import_fixture.h"

#include "platform/error.h"
#include "transfer/lastcsv.h"

#include <QDir>
#include <QFile>

#include <charconv>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

const QString kHeading = QStringLiteral(
    "Tag,NumMeas,Date,Gas1,Gas2,Gas3,Gas4,Gas5,Gas6,Gas7,Gas8,Gas9,Allarme Portata,TPeltier,"
    "TSensore,Aux1,Aux2,Draght,Tgas,Tamb");

TEST_F(ImportTest, LastFileOfAFirstFamilyDownloadLineByLine)
{
    AnalyserImageBuilder b(10);
    TagSpec tag = tagFor("Plant A", "B1");
    // This value of the tag is expected in the Gas5 column in place of the measure's own gas[4],
    // which is 4. Likewise param223 fills Gas6, so the 9 in gas[5] does not appear.
    tag.param221 = 2.25f;
    MeasureSpec m;
    m.when = QDateTime(QDate(2024, 3, 7), QTime(21, 5));
    m.gas = {20.5f, 3.25f, 100, 0.5f, 4, 9, 1.5f, 2.5f, 3.5f};
    m.param223 = 12.75f;
    m.param253 = 180.5f;
    m.param252 = 21.25f;
    m.param80 = -0.5f;
    // Kept in tenths: 235 is written as 23.5 and the -12 below as -1.2.
    m.param60 = 235;
    m.param61 = -12;
    MeasureSpec later = m;
    later.when = QDateTime(QDate(2024, 3, 7), QTime(0, 7));
    // An error value in gas[4] takes precedence over the tag's 2.25, so the second line shows
    // 7.984474E+28 in the Gas5 column.
    later.gas[4] = analyserError(3);
    b.addTag(tag, {m, later});
    // A tag without measures must add no line to the file.
    b.addTag(tagFor("No measures", "B"), {});
    download(b);

    EXPECT_EQ(lastFileLines(),
              (QStringList{
                  kHeading,
                  "Plant A,0,3/7/24 9:5:0 PM,20.5,3.25,100,0.5,2.25,12.75,1.5,2.5,3.5,180.5,"
                  "21.25,-0.5,23.5,-1.2",
                  "Plant A,1,3/7/24 12:7:0 AM,20.5,3.25,100,0.5,7.984474E+28,12.75,1.5,2.5,3.5,"
                  "180.5,21.25,-0.5,23.5,-1.2",
              }));
}

TEST_F(ImportTest, LastFileOfASecondFamilyDownloadFollowsTheAuxiliarySelector)
{
    // Selectors 0 and 1 both write the two auxiliary values, 123 and -45. Selector 2 leaves the
    // fields out rather than empty, so its line has 18 fields instead of 20 and 1013.25 follows
    // -0.7 directly.
    const struct {
        int trhAux;
        const char *line;
    } cases[] = {
        {1, "Kessel Müller,0,12/25/24 12:0:30 PM,1,2,3,4,5,0.1,7,8,9,-5,23.5,-0.7,123,-45,"
            "1013.25,0.5,0"},
        {0, "Kessel Müller,0,12/25/24 12:0:30 PM,1,2,3,4,5,0.1,7,8,9,-5,23.5,-0.7,123,-45,"
            "1013.25,0.5,0"},
        {2, "Kessel Müller,0,12/25/24 12:0:30 PM,1,2,3,4,5,0.1,7,8,9,-5,23.5,-0.7,1013.25,0.5,0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trhAux);
        AnalyserImageBuilder b(12);
        MeasureSpec m;
        m.when = QDateTime(QDate(2024, 12, 25), QTime(12, 0));
        m.seconds = 30;
        m.gas = {1, 2, 3, 4, 5, 0.1f, 7, 8, 9};
        // Written as it is, while param248 and param246 are divided by ten: 235 gives 23.5 and -7
        // gives -0.7.
        m.param247 = -5;
        m.param248 = 235;
        m.param246 = -7;
        m.aux1 = 123;
        m.aux2 = -45;
        m.param80 = 1013.25f;
        m.param60 = 5;
        m.param61 = 0;
        b.addTag(tagFor(QString::fromUtf8("Kessel Müller"), "K1"), {m});
        AnalyserSettings s;
        s.trhAux = quint8(c.trhAux);
        download(b, s);
        EXPECT_EQ(lastFileLines(), (QStringList{kHeading, QString::fromUtf8(c.line)}));
    }
}

TEST_F(ImportTest, LastFileIsReplacedByEveryDownloadAndHoldsTheHeadingWhenNothingIsStored)
{
    folder.write("LastFile.csv", "old content\r\n");
    AnalyserImageBuilder b(11);
    b.addTag(tagFor("Empty", "B"), {});
    download(b);
    EXPECT_EQ(lastFileLines(), QStringList{kHeading});
}

TEST_F(ImportTest, ATraceFileThatCannotBeOpenedFailsTheDownloadBeforeAnyTag)
{
    QDir(folder.path()).mkdir("LastFile.csv"); // neither removable nor writable as a file
    AnalyserImageBuilder b(11);
    MeasureSpec m;
    m.when = QDateTime(QDate(2024, 3, 7), QTime(9, 5));
    b.addTag(tagFor("P", "B"), {m});
    try {
        download(b);
        FAIL() << "the download did not fail";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 52);
    }
    EXPECT_EQ(lastTask, "Create Last.csv file and write Heading.");
    // The plant P is in the image, so an empty table shows that the file is opened before any tag
    // is stored.
    EXPECT_EQ(tableCount("tabPlants"), 0);
}

TEST(LastCsvTexts, NumbersUseAPointAndTheGeneralForm)
{
    // Singles keep seven significant digits: 1234567 still fits, while 12345678 is rounded and
    // turns to an exponent of at least two digits. Negative zero loses its sign.
    const struct {
        float value;
        const char *text;
    } singles[] = {{23.5f, "23.5"},      {0.1f, "0.1"},          {-0.5f, "-0.5"},
                   {1234567, "1234567"}, {12345678, "1.234568E+07"}, {0, "0"},
                   {-0.0f, "0"},         {1e-5f, "1E-05"},        {1013.25f, "1013.25"}};
    for (const auto &c : singles)
        EXPECT_EQ(singleText(c.value), QLatin1String(c.text)) << c.text;
    EXPECT_EQ(singleText(analyserError(3)), "7.984474E+28");
    EXPECT_EQ(doubleText(235 / 10.0), "23.5");
    EXPECT_EQ(doubleText(-1 / 10.0), "-0.1");
    EXPECT_EQ(doubleText(1 / 3.0), "0.333333333333333");
    EXPECT_EQ(CsvDecimalPoint("23,5,1"), "23.5.1");
    EXPECT_EQ(CsvDecimalPoint("23.5"), "23.5");
}

// The general form as the platform's conversion makes it, rounded to so
// many significant digits ("%G" with an upper-case exponent).
std::string roundedGeneral(double value, int digits)
{
    // Negative zero also compares equal to 0, so it gives "0" here, where to_chars would write
    // "-0".
    if (value == 0)
        return "0";
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    // to_chars writes no terminating zero, so the end of the text must come from r.ptr.
    std::string text(buffer, r.ptr);
    for (char &c : text)
        if (c == 'e')
            c = 'E';
    return text;
}

TEST(LastCsvTexts, EveryNumberReadsAsTheRoundedGeneralFormWhateverItsBits)
{
    // The fixed seed gives the same random numbers on every run, so a failure can be repeated.
    std::mt19937 random(20240307);
    // Values around the changes of notation and the ends of the range. 1e-4f is stored slightly
    // below 0.0001 and reads 0.0001 only if the notation is chosen after rounding to seven digits.
    QList<float> singles = {1e7f, 9999999.0f, 9999999.5f, 1e-4f, 9.9999997e-5f, 1e-5f, 123456.75f,
                            0.30000001f, -1e-38f, 1e-39f, 1.4e-45f, 3.4028235e38f, 1234567.5f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), analyserError(5), -0.0f};
    for (int i = 0; i < 1000000; ++i) {
        // Random bit patterns, unlike random values, also reach subnormals, infinities and NaNs.
        // Comparing texts lets NaN be checked, which as a number never equals itself.
        const quint32 bits = random();
        float f;
        std::memcpy(&f, &bits, 4);
        singles << f;
    }
    for (int i = -100000; i <= 100000; ++i)
        singles << float(i) / 100.0f;
    for (float f : singles) {
        // The line starts non-empty, so a routine that replaced the content instead of appending
        // would lose its first character in mid(1) and fail.
        QByteArray line("x");
        appendSingleText(line, f);
        ASSERT_EQ(line.mid(1).toStdString(), roundedGeneral(double(f), 7)) << std::hexfloat << f;
    }

    QList<double> doubles;
    // Every signed 16-bit value in tenths, the form in which the temperatures above are written.
    for (int i = -32768; i <= 32767; ++i)
        doubles << i / 10.0;
    for (int i = 0; i < 200000; ++i) {
        const quint64 bits = (quint64(random()) << 32) | random();
        double d;
        std::memcpy(&d, &bits, 8);
        doubles << d;
    }
    for (double d : doubles) {
        QByteArray line;
        appendDoubleText(line, d);
        ASSERT_EQ(line.toStdString(), roundedGeneral(d, 15)) << std::hexfloat << d;
    }
}

TEST(LastCsvTexts, DatesAsMonthDayYearWithATwelveHourClock)
{
    // Hour 0 reads 12 AM and hour 12 reads 12 PM. Only the year is padded, to two digits: 2005
    // gives 05, while 21:05:00 gives 9:5:0 PM.
    const struct {
        QDateTime when;
        const char *text;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 7), QTime(21, 5, 0)), "3/7/24 9:5:0 PM"},
        {QDateTime(QDate(2024, 3, 7), QTime(0, 0, 9)), "3/7/24 12:0:9 AM"},
        {QDateTime(QDate(2031, 12, 25), QTime(12, 30, 0)), "12/25/31 12:30:0 PM"},
        {QDateTime(QDate(2005, 1, 1), QTime(11, 59, 59)), "1/1/05 11:59:59 AM"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(csvDateText(c.when), QLatin1String(c.text));
}

TEST(LastCsvFileTest, WritingToAFileThatIsNotOpenRaisesAFileError)
{
    LastCsvFile csv;
    try {
        csv.writeLine(QStringLiteral("x"));
        FAIL();
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 52);
    }
    csv.close(); // closing a file that is not open does nothing
}

} // namespace
