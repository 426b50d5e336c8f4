/*
 * Checks that chart settings survive being written as JSON and read back, and that bad files are
 * refused with an error naming the file and the fault. The fixture writes a text into its test
 * folder, reads it with ReadChartSettings and hands back either the settings or the
 * platform::Error thrown. LoadChartSettings and SaveChartSettings return false instead and leave
 * the outcome in the global gErr, so that record is cleared around each fixture test. A default
 * ChartSettings is the yardstick: missing keys must give its values, and the shipped standard file
 * must equal it.
 */
#include "core/chartsettingsfile.h"
#include "core/errors.h"
#include "platform/error.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

// Settings that differ are shown as the file text they make.
void PrintTo(const ChartSettings &s, std::ostream *os)
{
    // GoogleTest finds PrintTo by argument-dependent lookup in the namespace of ChartSettings, so
    // this function has to stay outside the unnamed namespace below. The temporary folder goes
    // away when it returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shown.cfg"));
    WriteChartSettings(path, s);
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        *os << f.readAll().toStdString();
}

namespace {

// Every test starts and ends with an empty error record.
class ChartSettingsFile : public ::testing::Test {
protected:
    // gErr is global and outlives a test, so a number left by one test could otherwise pass for
    // the result of the next.
    void SetUp() override { gErr = ErrRecord(); }
    void TearDown() override { gErr = ErrRecord(); }

    // Writes the text as a file of the test folder and reads it back.
    ChartSettings readText(const QByteArray &json, int requiredChannels = kAnyChannelCount)
    {
        // The file name is fixed because the refusal tests look for "chart.cfg" in the error
        // description. A second call in the same test replaces the file.
        return ReadChartSettings(folder.write(QStringLiteral("chart.cfg"), json), requiredChannels);
    }

    // The error a file with this text is refused with (number 0: none).
    platform::Error refusal(const QByteArray &json, int requiredChannels = kAnyChannelCount)
    {
        // Only platform::Error is caught; an exception of another type leaves this function and
        // fails the test.
        try {
            readText(json, requiredChannels);
        } catch (const platform::Error &e) {
            return e;
        }
        return platform::Error(0, QString());
    }

    // Writes and reads with the throwing functions, so a failure on either side ends the test
    // instead of giving default settings.
    ChartSettings roundTrip(const ChartSettings &s)
    {
        const QString path = folder.file(QStringLiteral("round.cfg"));
        WriteChartSettings(path, s);
        return ReadChartSettings(path);
    }

    TestFolder folder;
};

struct FieldChange {
    // Only names the case in a failure message; the change itself is made by the function beside
    // it.
    const char *field;
    std::function<void(ChartSettings &)> change;
};

// One change of every field away from its default.
const FieldChange kFieldChanges[] = {
    {"title", [](ChartSettings &s) { s.title = QStringLiteral("Flue gas – °C ß"); }},
    {"titleColour", [](ChartSettings &s) { s.titleColour = QColor(10, 20, 30); }},
    {"background", [](ChartSettings &s) { s.background = QColor(1, 2, 3, 128); }},
    {"plotBackground", [](ChartSettings &s) { s.plotBackground = QColor(250, 240, 230); }},
    {"fonts.title.family", [](ChartSettings &s) { s.fonts.title.family = QStringLiteral("DejaVu Serif"); }},
    {"fonts.title.bold", [](ChartSettings &s) { s.fonts.title.bold = false; }},
    {"fonts.axisLabels.pointSize", [](ChartSettings &s) { s.fonts.axisLabels.pointSize = 7.5; }},
    {"fonts.axisTitles.italic", [](ChartSettings &s) { s.fonts.axisTitles.italic = true; }},
    {"fonts.legend.family", [](ChartSettings &s) { s.fonts.legend.family = QStringLiteral("DejaVu Sans Mono"); }},
    {"grid.colour", [](ChartSettings &s) { s.grid.colour = QColor(0, 128, 0); }},
    {"grid.lineStyle", [](ChartSettings &s) { s.grid.lineStyle = Qt::DashDotDotLine; }},
    {"legend.visible", [](ChartSettings &s) { s.legend.visible = false; }},
    {"legend.position", [](ChartSettings &s) { s.legend.position = Qt::AlignRight; }},
    {"legend.textColour", [](ChartSettings &s) { s.legend.textColour = QColor(90, 0, 0); }},
    {"legend.showTitle", [](ChartSettings &s) { s.legend.showTitle = false; }},
    {"legend.showActual", [](ChartSettings &s) { s.legend.showActual = true; }},
    {"legend.showMax", [](ChartSettings &s) { s.legend.showMax = false; }},
    {"legend.showMin", [](ChartSettings &s) { s.legend.showMin = false; }},
    {"legend.showMean", [](ChartSettings &s) { s.legend.showMean = false; }},
    {"xAxis.title", [](ChartSettings &s) { s.xAxis.title = QStringLiteral("Time"); }},
    {"xAxis.visible", [](ChartSettings &s) { s.xAxis.visible = false; }},
    {"xAxis.colour", [](ChartSettings &s) { s.xAxis.colour = QColor(0, 0, 90); }},
    {"xAxis.gridLines", [](ChartSettings &s) { s.xAxis.gridLines = false; }},
    {"xAxis.tickCount", [](ChartSettings &s) { s.xAxis.tickCount = 11; }},
    {"xAxis.timeFormat", [](ChartSettings &s) { s.xAxis.timeFormat = QStringLiteral("dd/MM HH:mm"); }},
    {"xAxis.numberFormat", [](ChartSettings &s) { s.xAxis.numberFormat = QStringLiteral("#%d"); }},
    {"channel.title", [](ChartSettings &s) { s.channels[3].title = QStringLiteral("CO \"ref\""); }},
    {"channel.colour", [](ChartSettings &s) { s.channels[7].colour = QColor(255, 0, 0, 40); }},
    {"channel.lineWidth", [](ChartSettings &s) { s.channels[1].lineWidth = 0.25; }},
    {"channel.lineStyle", [](ChartSettings &s) { s.channels[2].lineStyle = Qt::DashLine; }},
    {"channel.visible", [](ChartSettings &s) { s.channels[4].visible = false; }},
    {"channel.showPoints", [](ChartSettings &s) { s.channels[5].showPoints = true; }},
    {"channel.pointSize", [](ChartSettings &s) { s.channels[6].pointSize = 9; }},
    {"yAxis.title", [](ChartSettings &s) { s.channels[0].yAxis.title = QStringLiteral("ppm"); }},
    {"yAxis.visible", [](ChartSettings &s) { s.channels[1].yAxis.visible = false; }},
    {"yAxis.side", [](ChartSettings &s) { s.channels[2].yAxis.side = Qt::AlignRight; }},
    {"yAxis.range", [](ChartSettings &s) {
         // The two ends form one range and are changed together. The values cover a negative
         // fraction and a large number, and both are exact in binary, so they can be compared for
         // equality.
         s.channels[3].yAxis.min = -150.125;
         s.channels[3].yAxis.max = 1e6;
     }},
    {"yAxis.automatic", [](ChartSettings &s) { s.channels[4].yAxis.automatic = true; }},
    {"yAxis.gridLines", [](ChartSettings &s) { s.channels[0].yAxis.gridLines = false; }},
    {"yAxis.tickCount", [](ChartSettings &s) { s.channels[5].yAxis.tickCount = 2; }},
    {"yAxis.labelFormat", [](ChartSettings &s) { s.channels[6].yAxis.labelFormat = QStringLiteral("%+.3e %%"); }},
    {"channel count", [](ChartSettings &s) { s.channels.removeLast(); }},
};

} // namespace

TEST_F(ChartSettingsFile, EveryFieldSurvivesWritingAndReading)
{
    ChartSettings all;
    for (const FieldChange &c : kFieldChanges) {
        SCOPED_TRACE(c.field);
        // Each change is first tried alone on fresh settings, so a failure points to one field,
        // and is then added to all for a last pass with everything combined.
        ChartSettings one;
        c.change(one);
        // A change equal to the default would prove nothing, since a field lost on the way also
        // comes back as its default.
        ASSERT_NE(one, ChartSettings()) << "the change leaves the default";
        EXPECT_EQ(roundTrip(one), one);
        c.change(all);
    }
    // The last change removes channel 7, whose colour an earlier one had set, so all has seven
    // channels here and that colour is covered by its single pass.
    EXPECT_EQ(roundTrip(all), all);
}

TEST_F(ChartSettingsFile, IsWrittenAsUtf8JsonWithItsVersion)
{
    ChartSettings s;
    s.title = QStringLiteral("Température °C");
    const QString path = folder.file(QStringLiteral("Resource/new.cfg")); // folder made on writing
    WriteChartSettings(path, s);
    // Looks at the raw bytes, because a wrong encoding used by both writer and reader would go
    // unnoticed in a round trip.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The blank after the colon is part of the match; compact JSON has none.
    EXPECT_TRUE(bytes.contains("\"version\": 1"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Température °C").toUtf8()));
}

TEST_F(ChartSettingsFile, WritingReplacesAnExistingFile)
{
    // The old text is no JSON, so the read below works only if the whole content was replaced.
    const QString path = folder.write(QStringLiteral("old.cfg"), "not a chart at all");
    ChartSettings s;
    s.title = QStringLiteral("new");
    WriteChartSettings(path, s);
    EXPECT_EQ(ReadChartSettings(path).title, "new");
}

TEST_F(ChartSettingsFile, MissingKeysTakeDefaultsAndUnknownKeysAreSkipped)
{
    // Unknown keys stand at three depths: zoom at the top, shadow in the legend and ticks in a
    // channel's axis.
    const ChartSettings s = readText(R"({
        "version": 1, "zoom": 4, "legend": {"position": "top", "shadow": true},
        "channels": [{"title": "O2", "yAxis": {"max": 25, "ticks": 3}}, {}]
    })");
    ChartSettings expected;
    expected.legend.position = Qt::AlignTop;
    // The list in the file sets the number of channels: two objects give two channels and are not
    // filled up to eight. The empty one takes the defaults of its own position, channel 1.
    expected.channels = {DefaultChannelSettings(0), DefaultChannelSettings(1)};
    expected.channels[0].title = QStringLiteral("O2");
    expected.channels[0].yAxis.max = 25;
    EXPECT_EQ(s, expected);
}

TEST_F(ChartSettingsFile, AFileWithoutChannelsHasTheDefaultEight)
{
    // Without the channels key the default list is kept whole, unlike a short list, which is taken
    // at its own length.
    EXPECT_EQ(readText(R"({"version": 1})"), ChartSettings());
}

TEST_F(ChartSettingsFile, BadFilesAreRefusedNamingTheFault)
{
    struct Case {
        const char *json;
        qint32 number;
        const char *named; // in the description
    };
    // A missing or different version number has its own error, while a version that is not a
    // number counts as invalid. Faults in values are named by their path, with channels counted
    // from 0. A min of 50 without a max is reported at max, because the default max does not fit
    // above it.
    const Case cases[] = {
        {R"({"version": 1, "title": "cut)", kErrChartFileInvalid, "at character"},
        {"", kErrChartFileInvalid, "at character"},
        {"[1, 2]", kErrChartFileInvalid, "a JSON object is expected"},
        {R"({"title": "no version"})", kErrChartFileVersion, "has no version"},
        {R"({"version": 2})", kErrChartFileVersion, "has version 2"},
        {R"({"version": "1"})", kErrChartFileInvalid, "version: a number"},
        {R"({"version": 1, "legend": {"visible": "yes"}})", kErrChartFileInvalid, "legend.visible"},
        {R"({"version": 1, "fonts": {"legend": {"pointSize": 0}}})", kErrChartFileInvalid,
         "fonts.legend.pointSize"},
        {R"({"version": 1, "fonts": []})", kErrChartFileInvalid, "fonts: an object"},
        {R"({"version": 1, "background": "blu"})", kErrChartFileInvalid, "background"},
        {R"({"version": 1, "grid": {"lineStyle": "wavy"}})", kErrChartFileInvalid, "grid.lineStyle"},
        {R"({"version": 1, "xAxis": {"tickCount": 2.5}})", kErrChartFileInvalid, "xAxis.tickCount"},
        {R"({"version": 1, "channels": {"title": "O2"}})", kErrChartFileInvalid, "channels: a list"},
        {R"({"version": 1, "channels": [{}, 3]})", kErrChartFileInvalid, "channels[1]: an object"},
        {R"({"version": 1, "channels": [{}, {"lineWidth": "thick"}]})", kErrChartFileInvalid,
         "channels[1].lineWidth"},
        {R"({"version": 1, "channels": [{"yAxis": {"min": 50}}]})", kErrChartFileInvalid,
         "channels[0].yAxis.max"},
        {R"({"version": 1, "channels": [{"yAxis": {"side": "top"}}]})", kErrChartFileInvalid,
         "channels[0].yAxis.side"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const platform::Error e = refusal(c.json);
        EXPECT_EQ(e.number(), c.number);
        // Only a fragment is compared, so the rest of the wording can change without breaking the
        // test.
        EXPECT_TRUE(e.description().contains(QLatin1String(c.named))) << e.what();
        EXPECT_TRUE(e.description().contains(QStringLiteral("chart.cfg"))) << e.what();
    }
}

// A file of any size and texts of any length are answered at once: a file
// beyond 1 MB or a text beyond 256 characters is refused, naming the file
// and what is too large.
TEST_F(ChartSettingsFile, TooLargeFilesAndTextsAreRefused)
{
    // Builds a file whose title has exactly this many characters; 'x' is one byte, so characters
    // and bytes agree.
    auto titled = [](qsizetype length) {
        return QByteArray(R"({"version": 1, "title": ")") + QByteArray(length, 'x')
               + QByteArray(R"("})");
    };
    // The limit itself is still taken; 257 below is the first length refused.
    EXPECT_EQ(readText(titled(256)).title.size(), 256);
    struct Case {
        QByteArray json;
        const char *named;
    };
    // The last title is 3,145,728 characters long and breaks both limits. The error must speak of
    // bytes, so the file's size has to be checked before its texts.
    const Case cases[] = {
        {titled(257), "title: a text of at most 256 characters is expected, not one of 257"},
        {QByteArray(R"({"version": 1, "channels": [{"title": ")") + QByteArray(300, 'y')
             + QByteArray(R"("}]})"),
         "channels[0].title"},
        {titled(3 * 1024 * 1024), "bytes, a chart settings file holds at most 1048576"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        const platform::Error e = refusal(c.json);
        EXPECT_EQ(e.number(), kErrChartFileInvalid);
        EXPECT_TRUE(e.description().contains(QLatin1String(c.named))) << e.what();
        EXPECT_TRUE(e.description().contains(QStringLiteral("chart.cfg"))) << e.what();
    }
}

// The formats go to printf-style formatting with one number: anything that
// would read another argument is refused.
TEST_F(ChartSettingsFile, NumberFormatsHoldOneNumberConversion)
{
    // "%%" prints a percent sign and does not count as a conversion, so "%.0f %%" is taken. "%*d"
    // would read its width from a second argument, "%s" and "%n" expect pointers, and "plain" has
    // no place for the number. An empty format is allowed.
    const struct {
        const char *format;
        bool taken;
    } cases[] = {
        {"%.1f", true},   {"%d", true},      {"%5.2f", true},  {"%+.3e", true},
        {"%g m/s", true}, {"%.0f %%", true}, {"", true},       {"%s", false},
        {"%f %f", false}, {"%lf", false},    {"%*d", false},   {"%n", false},
        {"plain", false}, {"100%", false},   {"%.1f%", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        // The format goes into the x axis and into a channel's y axis, so a taken case shows that
        // both accept it. It is inserted unescaped, which works because no case holds a quote or a
        // backslash.
        const QByteArray json = QByteArray(R"({"version": 1, "xAxis": {"numberFormat": ")")
                                + c.format
                                + R"("}, "channels": [{"yAxis": {"labelFormat": ")" + c.format
                                + R"("}}]})";
        // refusal() gives number 0 when the file was read without an error.
        EXPECT_EQ(refusal(json).number(), c.taken ? 0 : kErrChartFileInvalid);
    }
}

TEST_F(ChartSettingsFile, AChannelCountIsCheckedOnlyWhenRequired)
{
    ChartSettings seven;
    seven.channels.removeLast();
    const QString path = folder.file(QStringLiteral("seven.cfg"));
    WriteChartSettings(path, seven);

    // Without the second argument any count is taken, so the seven channels are read as they are.
    EXPECT_EQ(ReadChartSettings(path).channels.size(), 7);
    try {
        ReadChartSettings(path, kChartChannels);
        FAIL() << "seven channels taken where eight are needed";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), kErrChartChannelCount);
        EXPECT_TRUE(e.description().contains(QStringLiteral("7 channels instead of 8")));
    }
    // A bad file is reported as bad, not as a wrong channel count.
    EXPECT_EQ(refusal(R"({"version": 1, "channels": [{"visible": 0}]})", kChartChannels).number(),
              kErrChartFileInvalid);
}

TEST_F(ChartSettingsFile, MissingOrUnreadableFilesAreReported)
{
    // An empty path counts as a file not found, but a folder does exist and gives the access
    // error.
    const struct {
        QString path;
        qint32 number;
    } cases[] = {
        {folder.file(QStringLiteral("none.cfg")), kErrChartFileNotFound},
        {QString(), kErrChartFileNotFound},
        {folder.path(), kErrChartFileAccess},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            ReadChartSettings(c.path);
            // ADD_FAILURE lets the loop go on to the remaining paths, where FAIL would end the
            // test.
            ADD_FAILURE() << "read";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), c.number);
        }
    }
}

TEST_F(ChartSettingsFile, WritingWhereNoFileCanBeIsReported)
{
    try {
        // A folder cannot be opened as a file whatever rights the user has, so the result does not
        // depend on who runs the test.
        WriteChartSettings(folder.path(), ChartSettings()); // a folder
        FAIL() << "written";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), kErrChartFileAccess);
    }
}

TEST_F(ChartSettingsFile, TheRecordingFormsLeaveTheOutcomeInTheErrorRecord)
{
    const QString proc = QStringLiteral("Private Function LoadChartProperties");
    ChartSettings s;
    // Marks the settings, so that a failed load which changed them would be noticed.
    s.title = QStringLiteral("kept");

    EXPECT_FALSE(LoadChartSettings(folder.file(QStringLiteral("none.cfg")), s, proc));
    EXPECT_EQ(gErr.Number, kErrChartFileNotFound);
    EXPECT_EQ(gErr.Procedure, proc);
    EXPECT_EQ(s.title, "kept");

    const QString path = folder.file(QStringLiteral("good.cfg"));
    ASSERT_TRUE(SaveChartSettings(path, ChartSettings(), QStringLiteral("save")));
    // The failed load above left its number in gErr, so 0 here shows that a successful save clears
    // it.
    EXPECT_EQ(gErr.Number, 0);
    EXPECT_EQ(gErr.Procedure, "save");

    // An old error is put in by hand to show that a successful load resets the number too.
    gErr.Number = 5;
    EXPECT_TRUE(LoadChartSettings(path, s, proc, kChartChannels));
    EXPECT_EQ(gErr.Number, 0);
    EXPECT_EQ(gErr.Procedure, proc);
    // The title "kept" is gone: a successful load replaces the settings as a whole and does not
    // merge into them.
    EXPECT_EQ(s, ChartSettings());

    EXPECT_FALSE(SaveChartSettings(folder.path(), s, QStringLiteral("save")));
    EXPECT_EQ(gErr.Number, kErrChartFileAccess);
}

TEST(ShippedChartFile, LoadsWithEightDistinctChannelsAndTheDocumentedDefaults)
{
    // Read from the built program's folder, not a test folder, and with the channel count
    // required.
    const ChartSettings s =
        ReadChartSettings(builtAppDir() + QStringLiteral("/Resource/standard.cfg"), kChartChannels);
    // The file spells out every default, so the format description, the
    // program and the file cannot drift apart unnoticed.
    EXPECT_EQ(s, ChartSettings());
    // A set drops duplicates, so its size equals the channel count only if no two channels share a
    // colour.
    QSet<QRgb> colours;
    for (const ChartChannelSettings &c : s.channels) {
        EXPECT_TRUE(c.visible);
        // rgb() leaves out the transparency, so two colours that differ only in that count as the
        // same.
        colours.insert(c.colour.rgb());
    }
    EXPECT_EQ(colours.size(), kChartChannels);
    // A line in the colour of the plot background could not be seen.
    EXPECT_FALSE(colours.contains(s.plotBackground.rgb()));
}
