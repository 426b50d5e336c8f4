// The live window against the simulated analyser on a pseudo-terminal, on
// its own timers: each acquisition type starts, shows its status and stops
// with the port free again; the rows stored and the count its status bar
// shows at Stop.
#include "analyser/portclaim.h"
#include "core/measurestore.h"
#include "core/notices.h"
#include "core/settings.h"
#include "evaluation/measuressheet.h"
#include "liveui/runtimedisplays.h"
#include "liveui/runtimeoptions.h"
#include "runtime_fixture.h"
#include "tests/live/live_fixture.h"
#include "tools/sim/livesim.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

using namespace live;

namespace {

struct TypeCase {
    const char *name;
    AcqType type;
    bool listening;
    const char *analyserStatus;
};

class WindowOverPty : public RuntimeWindowTest, public ::testing::WithParamInterface<TypeCase> {
protected:
    void SetUp() override
    {
        RuntimeWindowTest::SetUp();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        folder.write(QStringLiteral("Config.ini"), simulatorConfig(sim.portPath()));
        ForgetLinkSettings();
        CurrentLinkSettings().infrared = false; // a plain line to the simulator
        chooseParameters();
        selectBoiler();
    }
    void TearDown() override
    {
        window.reset();
        sim.stop();
        RuntimeWindowTest::TearDown();
    }

    // A live window that listens, AcqTime 1 s and registration 1 s: a row a
    // second.
    void openListeningWindow()
    {
        window = std::make_unique<frmRuntime>();
        GraphOptions o;
        o.acqType = atStandard;
        o.acqTimeSec = 1;
        o.registrationSec = 1;
        window->options()->setOptions(o);
        window->cmdApply_Click();
    }

    sim::LiveAnalyser sim{12};
};

TEST_P(WindowOverPty, StartsShowsTheStatusAndStops)
{
    const TypeCase c = GetParam();
    window = std::make_unique<frmRuntime>();
    GraphOptions o;
    o.acqType = c.type;
    window->options()->setOptions(o);
    if (c.listening) {
        sim.setPeriodMs(20);
        sim.setListening(true);
    }
    window->iSwitch_StartStop(true);
    ASSERT_TRUE(window->switchIsOn());
    ASSERT_TRUE(runEventsUntil(
        [&] {
            return window->panelText(spAnalyser) == QLatin1String(c.analyserStatus) &&
                   window->panelText(spStatus) ==
                       QStringLiteral("Acquisition in progress. Press stop to finish.") &&
                   window->panelText(spElapsed).startsWith(QStringLiteral("Elapsed Time : 00:00:0"));
        },
        5000))
        << window->panelText(spStatus).toStdString() << " / "
        << window->panelText(spAnalyser).toStdString();
    EXPECT_FALSE(window->backEnabled());
    sim.setListening(false);

    window->iSwitch_StartStop(false);
    EXPECT_FALSE(window->switchIsOn());
    EXPECT_EQ(window->panelText(spStatus), QStringLiteral("Press on to start test"));
    EXPECT_FALSE(PortClaim::anyClaimed());
}

TEST_F(WindowOverPty, WhileAStartWaitsOnTheAnalyserOnlyTheSwitchWorks)
{
    sim.analyser().setAddress(7); // nobody answers: the identification waits
    window = std::make_unique<frmRuntime>();
    GraphOptions o;
    o.acqType = atPCMaster;
    window->options()->setOptions(o);
    bool backDuringStart = true;
    bool applyDuringStart = true;
    // Once the identification is on the line and waits for its reply.
    bool acted = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, window.get(), [&] {
        if (acted || sim.requests().isEmpty())
            return;
        acted = true;
        backDuringStart = window->backEnabled();
        applyDuringStart = window->findChild<QWidget *>(QStringLiteral("cmdApply"))->isEnabled();
        window->cmdBack_Click(); // refused
        window->iSwitch_StartStop(false); // ends the start
    });
    user.start();
    window->iSwitch_StartStop(true);
    user.stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(acted);
    EXPECT_FALSE(backDuringStart);
    EXPECT_FALSE(applyDuringStart);
    EXPECT_FALSE(window->switchIsOn());
    EXPECT_TRUE(window->backEnabled());
    EXPECT_NE(Windows::loaded(QStringLiteral("frmRuntime")), nullptr);
    EXPECT_FALSE(PortClaim::anyClaimed());
}

// The whole road of a data set: the simulated analyser's frames, the
// engine, the storage, the live values and the displays; the analysis it
// stores then reads, through the measures window's sheet, exactly as the
// live grid showed it.
TEST_F(WindowOverPty, ALiveSessionStoresAnAnalysisTheMeasuresSheetShowsAsTheGridDid)
{
    QObject owner;
    int analysesChanged = 0;
    notices().analysesChanged.subscribe(&owner, [&] { ++analysesChanged; });
    window = std::make_unique<frmRuntime>();
    GraphOptions o;
    o.acqType = atPCMaster;
    // One storage tick in the test's time: the one data set shown is the
    // one row stored.
    o.acqTimeSec = 600;
    window->options()->setOptions(o);
    window->cmdApply_Click();
    window->operatorBox()->setCurrentText(QStringLiteral("Anna"));
    window->iSwitch_StartStop(true);
    ASSERT_TRUE(runEventsUntil([&] { return window->session().storedCount() == 1; }, 8000))
        << window->panelText(spStatus).toStdString();
    const qint64 groupId = window->session().storage().groupId();
    window->iSwitch_StartStop(false);
    EXPECT_EQ(analysesChanged, 0) << "the stop leaves the selector as it is";
    EXPECT_FALSE(PortClaim::anyClaimed());

    const StoredAnalysis stored = MeasuresStore::load(groupId);
    ASSERT_EQ(stored.measures.size(), 1);
    EXPECT_EQ(stored.group.value(QStringLiteral("Operator")).toString(), QStringLiteral("Anna"));
    SheetSetup setup;
    setup.rows = {stored.group, stored.measures, stored.boiler, stored.fuels};
    setup.measureParams = gMeasParams;
    setup.groupParams = gGroupParams;
    setup.units = LoadOptions();
    setup.units.fuel = BoilerFuelNumber(stored.boiler);
    setup.analyserType = BoilerAnalyserType(stored.boiler);
    const MeasuresSheet sheet = BuildMeasuresSheet(setup);
    ASSERT_FALSE(sheet.failed());
    ASSERT_EQ(sheet.measureCount(), 1);

    ASSERT_FALSE(gRuntimeParMeasList.isEmpty());
    const ParamDef &entry = gRuntimeParMeasList.first();
    const int column = findParamDef(entry.Number, entry.RefFlag, gMeasParams);
    ASSERT_GE(column, 0);
    const QString shown = window->displays()->gridText(0, 1);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, sheet.measureText(0, column)) << "code " << int(entry.Number);
    EXPECT_EQ(window->session().lastDataSet().grid.first().text, shown);
    // The chart took the data set too.
    EXPECT_EQ(window->displays()->chartSamples(), 1);

    // Back has the selector read its analyses again.
    window->cmdBack_Click();
    EXPECT_EQ(analysesChanged, 1);
}

// A listening session, AcqTime 1 s and registration 1 s: about a row a
// second, by the window's own elapsed time. The analyser's frames come
// 150 ms apart, a whole cycle of frame kinds in 900 ms: a row waiting for a
// new cycle after the one before would come only every 1.8 s.
TEST_F(WindowOverPty, AListeningSessionStoresARowAboutEverySecond)
{
    openListeningWindow();
    sim.setPeriodMs(150);
    sim.setListening(true);
    window->iSwitch_StartStop(true);
    ASSERT_TRUE(window->switchIsOn());
    const QString twentySeconds = QStringLiteral("Elapsed Time : 00:00:20");
    ASSERT_TRUE(
        runEventsUntil([&] { return window->panelText(spElapsed) >= twentySeconds; }, 60000))
        << window->panelText(spStatus).toStdString();
    const qint64 groupId = window->session().storage().groupId();
    window->iSwitch_StartStop(false);
    sim.setListening(false);
    window->session().storage().flush();
    const int rows =
        gDB.value("SELECT COUNT(*) FROM tabMeasures WHERE \"Group ID\" = ?", {groupId}).toInt();
    // 20 s and at most one more: the first row, then one a second at most.
    EXPECT_LE(rows, 22);
    EXPECT_GE(rows, 15) << "a row every " << 20.0 / std::max(rows - 1, 1) << " s";
}

// A listening session stopped at the moments that matter for its last row:
// right after a row was taken, while its writer has not answered; right
// after the writer answered; right after the counters' tick. Once the
// writer has answered, the status bar counts the rows the analysis holds.
TEST_F(WindowOverPty, AtStopTheRecordedSamplesAreTheRowsTheAnalysisHolds)
{
    openListeningWindow();
    window->show();
    auto *theSwitch = window->findChild<QPushButton *>(QStringLiteral("iSwitch"));
    ASSERT_NE(theSwitch, nullptr);
    sim.setPeriodMs(150);
    sim.setListening(true);
    frmRuntime &w = *window;
    struct Seen {
        int taken;
        int stored;
        QString elapsed;
    };
    const struct {
        const char *name;
        std::function<bool(const Seen &)> reached;
    } moments[] = {
        {"a row taken", [&](const Seen &s) { return w.session().recordCount() > s.taken; }},
        {"a row written", [&](const Seen &s) { return w.session().storedCount() > s.stored; }},
        {"the counters' tick", [&](const Seen &s) { return w.panelText(spElapsed) != s.elapsed; }},
    };
    for (const auto &m : moments) {
        SCOPED_TRACE(m.name);
        QTest::mouseClick(theSwitch, Qt::LeftButton);
        ASSERT_TRUE(w.engine().isRunning());
        ASSERT_TRUE(runEventsUntil([&] { return w.session().storedCount() >= 2; }, 20000))
            << w.panelText(spStatus).toStdString();
        const Seen seen{w.session().recordCount(), w.session().storedCount(),
                        w.panelText(spElapsed)};
        ASSERT_TRUE(runEventsUntil([&] { return m.reached(seen); }, 20000));
        QTest::mouseClick(theSwitch, Qt::LeftButton);
        ASSERT_FALSE(w.engine().isRunning());
        w.session().storage().flush();
        const int rows = gDB.value("SELECT COUNT(*) FROM tabMeasures WHERE \"Group ID\" = ?",
                                   {w.session().storage().groupId()})
                             .toInt();
        EXPECT_EQ(rows, w.session().recordCount());
        EXPECT_EQ(w.panelText(spRecorded).toStdString(),
                  "Recorded Samples : " + std::to_string(rows));
    }
    sim.setListening(false);
    EXPECT_FALSE(PortClaim::anyClaimed());
}

INSTANTIATE_TEST_SUITE_P(
    EachType, WindowOverPty,
    ::testing::Values(TypeCase{"Standard", atStandard, true, "Status : Measure"},
                      TypeCase{"PCMaster", atPCMaster, false, "Status : Measure"},
                      TypeCase{"Demo", atDemo, false, "Status : Not Available"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
