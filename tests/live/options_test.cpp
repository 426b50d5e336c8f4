// The live window's options in the settings store ("Graph Options") and the
// two live parameter lists in Settings.ini ("States"): defaults, round
// trips, stored values out of range, the keys as they stand in the file,
// the limit of the chart list.
#include "core/settings.h"
#include "live/graphoptions.h"
#include "live/paramlists.h"
#include "live_fixture.h"
#include "platform/inifile.h"
#include "platform/settingsstore.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace live;

namespace {

// ---------------------------------------------------------------- options

using GraphOptionsTest = LiveTest;

// Nothing is written before the load, so every value checked here is the fallback that
// LoadGraphOptions() supplies for a missing key.
TEST_F(GraphOptionsTest, AnEmptyStoreGivesTheDefaults)
{
    const GraphOptions o = LoadGraphOptions();
    EXPECT_EQ(o.scrollingType, stScaleMinMax);
    EXPECT_EQ(o.timeScale, 10);
    EXPECT_EQ(o.acqTimeSec, 1);         // 00:00:01
    EXPECT_FALSE(o.autoStopEnabled);
    EXPECT_EQ(o.autoStopSec, 1000);     // 00:16:40
    EXPECT_EQ(o.registrationSec, 10);   // 00:00:10
    EXPECT_FALSE(o.showActual);
    EXPECT_TRUE(o.showMin);
    EXPECT_TRUE(o.showMax);
    EXPECT_TRUE(o.showMean);
    EXPECT_EQ(o.acqType, atStandard);
}

// Each field set here differs from its default, so one that is not saved or not loaded comes back
// as the default and is noticed. For example, timeScale goes in as 30, and a lost key would give
// 10.
TEST_F(GraphOptionsTest, SavedOptionsComeBackAsTheyWereAndAsTextKeys)
{
    GraphOptions o;
    o.scrollingType = stScrollPage;
    o.timeScale = 30;
    o.acqTimeSec = 59 * 60 + 59;
    o.autoStopEnabled = true;
    // 82800 + 3540 + 59 = 86399, the last second of a day. It does not fit in 16 bits, so the
    // round trip also shows that the time is not cut down on its way through the store.
    o.autoStopSec = 23 * 3600 + 59 * 60 + 59;
    o.registrationSec = 4 * 3600;
    o.showActual = true;
    o.showMin = false;
    o.showMax = false;
    o.showMean = false;
    o.acqType = atDemo;
    // A key of the same group that is not among the options set above. It is written before the
    // save and checked with the others below: saving must not clear the group.
    platform::settings::write(QStringLiteral("Graph Options"), QStringLiteral("SkinName"),
                              QStringLiteral("/x/mine.cfg"));
    SaveGraphOptions(o);
    EXPECT_EQ(LoadGraphOptions(), o);

    // The raw text in the store: flags are "1" or "0" and enumerations are their numbers, so
    // renumbering stScrollPage (4) or atDemo (2) would change the meaning of options already
    // stored.
    const QPair<const char *, const char *> stored[] = {
        {"ScrollingType", "4"}, {"TimeScale", "30"},       {"AcqTime", "3599"},
        {"AutoStopEnabled", "1"}, {"AutoStopTime", "86399"}, {"RegistrationTime", "14400"},
        {"ShowActual", "1"},    {"ShowMin", "0"},           {"ShowMax", "0"},
        {"ShowMean", "0"},      {"ACQType", "2"},           {"SkinName", "/x/mine.cfg"},
    };
    for (const auto &kv : stored)
        EXPECT_EQ(platform::settings::read(QStringLiteral("Graph Options"),
                                           QLatin1String(kv.first), QString()),
                  QLatin1String(kv.second))
            << kv.first;
}

// Every row stores text that may not suit the field and loads it again. A number outside the range
// goes to the nearer limit, text that is no number gives the default, and a fraction is rounded.
TEST_F(GraphOptionsTest, StoredValuesAreTakenWithinWhatTheFieldsHold)
{
    struct Case {
        const char *key, *value;
        // A pointer to member, so that one loop can check a different field of the loaded options
        // for each row.
        qint32 GraphOptions::*field;
        qint32 expected;
    };
    // "90000" is above the limit and comes back as kMaxAutoStopSec, while "-5" comes back as 0.
    // "abc" and the empty text give the AcqTime default of 1, not 0. "12.6" gives 13, where
    // cutting off the fraction would give 12.
    const Case cases[] = {
        {"AutoStopTime", "86399", &GraphOptions::autoStopSec, 86399}, // beyond 16 bits
        {"AutoStopTime", "90000", &GraphOptions::autoStopSec, kMaxAutoStopSec},
        {"AutoStopTime", "-5", &GraphOptions::autoStopSec, 0},
        {"AcqTime", "7200", &GraphOptions::acqTimeSec, kMaxAcqTimeSec},
        {"AcqTime", "abc", &GraphOptions::acqTimeSec, 1},
        {"AcqTime", "", &GraphOptions::acqTimeSec, 1},
        {"RegistrationTime", "15000", &GraphOptions::registrationSec, kMaxRegistrationSec},
        {"RegistrationTime", "12.6", &GraphOptions::registrationSec, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        platform::settings::write(QStringLiteral("Graph Options"), QLatin1String(c.key),
                                  QLatin1String(c.value));
        EXPECT_EQ(LoadGraphOptions().*c.field, c.expected);
        // The key is taken out again so that no row leaves its value behind for the next one or
        // for the checks after the loop.
        platform::settings::remove(QStringLiteral("Graph Options"), QLatin1String(c.key));
    }
    // An acquisition type beyond the three is the first.
    for (const QPair<const char *, AcqType> &t :
         {qMakePair("5", atStandard), qMakePair("2", atDemo), qMakePair("-1", atStandard),
          qMakePair("1", atPCMaster)}) {
        platform::settings::write(QStringLiteral("Graph Options"), QStringLiteral("ACQType"),
                                  QLatin1String(t.first));
        // Unlike the times, the type is not moved to the nearer limit: "5" gives atStandard, not
        // atDemo, the last of the three.
        EXPECT_EQ(LoadGraphOptions().acqType, t.second) << t.first;
    }
}

// ------------------------------------------------------- parameter lists

class ParamLists : public LiveTest {
protected:
    // The two global lists are copied before the step that can fail. GoogleTest calls TearDown()
    // even after a fatal failure in SetUp(), and it would otherwise put back empty lists.
    void SetUp() override
    {
        LiveTest::SetUp();
        savedChart_ = gRuntimeParList;
        savedMeas_ = gRuntimeParMeasList;
        // The measure table of the second family: codes 249, 250 and 254
        // first, CO, NO, NO2, SO2 and NOx also referred to a reference O2.
        SelectParameterFiles(12);
        ASSERT_TRUE(LoadMeasParameters());
    }
    void TearDown() override
    {
        gRuntimeParList = savedChart_;
        gRuntimeParMeasList = savedMeas_;
        LiveTest::TearDown();
    }
    // A missing key reads as "-", which keeps it apart from a key stored as "False".
    static QString states(const QString &key)
    {
        return ReadIniString(settingsIniPath(), QStringLiteral("States"), key, QStringLiteral("-"));
    }
    // Writes straight to the file, past the checks of SaveChartColumns(), as someone editing it by
    // hand would.
    static void setStates(const QString &key, const QString &value)
    {
        WriteIniString(settingsIniPath(), QStringLiteral("States"), key, value);
    }
    // Checks the first n choices that may be listed.
    static QVector<ParamChoice> checkFirst(QVector<ParamChoice> choices, int n)
    {
        // The choices from n on are unchecked as well, so marks already in the list do not add to
        // the count.
        for (int i = 0; i < choices.size(); ++i)
            choices[i].checked = i < n;
        return choices;
    }
    // Turns a list into its tags so that one comparison covers the content and the order, with
    // plain and referred parameters kept apart.
    static QList<QString> tags(const ParamTable &list)
    {
        QList<QString> out;
        for (const ParamDef &p : list)
            out << runtimeParamTag(p.Number, p.RefFlag);
        return out;
    }

private:
    ParamTable savedChart_, savedMeas_;
};

// Reference flags 1 and 2 both become "[REF.]" in the key; the flag's number is not kept. Existing
// files depend on these exact spellings.
TEST_F(ParamLists, KeysAsTheyStandInTheFile)
{
    const struct {
        bool chart;
        quint8 code;
        qint16 ref;
        const char *key;
    } cases[] = {
        {true, 2, 0, "PAR2VIS"},
        {true, 2, 1, "PAR2[REF.]VIS"},
        {true, 138, 2, "PAR138[REF.]VIS"},
        {false, 2, 0, "PARMEAS2VIS"},
        {false, 5, 2, "PARMEAS5[REF.]VIS"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runtimeParamKey(c.chart, c.code, c.ref), QLatin1String(c.key));

    // The chooser's CO and CO REF. are two parameters with keys of their own.
    QVector<ParamChoice> chart = FillParamList(true);
    // Comparing the code alone checks both CO entries, the plain one and the referred one, which
    // is why two keys and two tags are expected below.
    for (ParamChoice &c : chart)
        c.checked = c.code == 2;
    ASSERT_TRUE(SaveChartColumns(chart));
    // The file is read as plain bytes because its literal text matters here: the brackets must
    // stand in the key unescaped.
    QFile file(settingsIniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("PAR2VIS=True")) << text.constData();
    EXPECT_TRUE(text.contains("PAR2[REF.]VIS=True")) << text.constData();
    EXPECT_EQ(tags(gRuntimeParList), (QList<QString>{"2", "2[REF.]"}));
}

TEST_F(ParamLists, TheChooserListsEveryParameterButThreeWithItsTextKeyAndTag)
{
    const QVector<ParamChoice> choices = FillParamList(false);
    ASSERT_FALSE(choices.isEmpty());
    for (const ParamChoice &c : choices)
        EXPECT_TRUE(c.code != 249 && c.code != 250 && c.code != 254) << int(c.code);
    // Together with the loop above, the size shows that the three codes are the only ones left
    // out.
    EXPECT_EQ(choices.size(), gMeasParamCount - 3);
    const ParamChoice &co = choices[1];
    const ParamChoice &coRef = choices[2];
    EXPECT_EQ(co.text, QStringLiteral("CO"));
    // The choice's key holds the code and the reference flag, "param:2:1" for CO REF., whereas the
    // tag is the part that goes into the settings file, "2[REF.]".
    EXPECT_EQ(co.key, QStringLiteral("param:2:0"));
    EXPECT_EQ(co.tag, QStringLiteral("2"));
    EXPECT_EQ(coRef.text, QStringLiteral("CO REF."));
    EXPECT_EQ(coRef.key, QStringLiteral("param:2:1"));
    EXPECT_EQ(coRef.tag, QStringLiteral("2[REF.]"));
    EXPECT_FALSE(co.checked);
}

TEST_F(ParamLists, AtMostEightChartParametersAndAnyNumberForTheGrid)
{
    const QVector<ParamChoice> chart = FillParamList(true);
    // Nine: refused, nothing written.
    EXPECT_FALSE(SaveChartColumns(checkFirst(chart, 9)));
    // The limit has to be checked before the first key is written. A save that stopped at the
    // ninth parameter would already have created the file.
    EXPECT_FALSE(QFile::exists(settingsIniPath()));
    EXPECT_TRUE(gRuntimeParList.isEmpty());
    // Eight: stored and listed.
    ASSERT_TRUE(SaveChartColumns(checkFirst(chart, 8)));
    EXPECT_EQ(gRuntimeParList.size(), 8);
    // Twenty for the grid.
    SaveMeasColumns(checkFirst(FillParamList(false), 20));
    EXPECT_EQ(gRuntimeParMeasList.size(), 20);
    // The table begins with codes that are never listed, so the first grid entry is code 1 and not
    // the first row of the table.
    EXPECT_EQ(gRuntimeParMeasList.first().Number, 1);
    // The codes never listed are written "False" at every save.
    for (const char *key : {"PAR249VIS", "PAR250VIS", "PAR254VIS", "PARMEAS249VIS",
                            "PARMEAS250VIS", "PARMEAS254VIS"})
        EXPECT_EQ(states(QLatin1String(key)), QStringLiteral("False")) << key;
    // The chooser shows the lists as they now are.
    EXPECT_EQ(CountChecked(FillParamList(true)), 8);
    EXPECT_EQ(CountChecked(FillParamList(false)), 20);
}

TEST_F(ParamLists, KeysEditedByHand)
{
    // Ten chart keys "True": the first eight in table order.
    const QVector<ParamChoice> all = FillParamList(true);
    // The keys are written from the tenth down to the first. The order in the file is thus the
    // reverse of the table's, and a load that followed the file would pick other parameters than
    // the first eight.
    for (int i = 9; i >= 0; --i)
        setStates(QStringLiteral("PAR") + all[i].tag + QStringLiteral("VIS"), QStringLiteral("True"));
    // Only "True" itself counts.
    setStates(QStringLiteral("PARMEAS1VIS"), QStringLiteral("true"));
    setStates(QStringLiteral("PARMEAS2VIS"), QStringLiteral("1"));
    setStates(QStringLiteral("PARMEAS4VIS"), QStringLiteral("True"));
    // Code 250 stands near the top of the table. If its key counted, it would take one of the
    // eight places and push out the last expected parameter.
    setStates(QStringLiteral("PAR250VIS"), QStringLiteral("True"));
    LoadRuntimeParList();
    LoadRuntimeParMeasList();
    QList<QString> firstEight;
    for (int i = 0; i < 8; ++i)
        firstEight << all[i].tag;
    EXPECT_EQ(tags(gRuntimeParList), firstEight);
    EXPECT_EQ(tags(gRuntimeParMeasList), QList<QString>{"4"});
}

TEST_F(ParamLists, NoSettingsFileNoParameters)
{
    // The chart list starts full, so finding it empty afterwards shows that loading replaces the
    // old content even when there is no file to read.
    gRuntimeParList = gMeasParams;
    LoadRuntimeParList();
    LoadRuntimeParMeasList();
    EXPECT_TRUE(gRuntimeParList.isEmpty());
    EXPECT_TRUE(gRuntimeParMeasList.isEmpty());
    EXPECT_FALSE(IsChartParamVisible(1, 0));
}

} // namespace
