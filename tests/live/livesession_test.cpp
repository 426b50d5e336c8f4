#include "core/notices.h"
#include "core/params.h"
#include "live/livesession.h"
#include "live/paramlists.h"
#include "platform/error.h"
#include "tests/live/livestore_fixture.h"
#include "tests/support/event_wait.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace live;

namespace {

// Displays that keep what they are shown, or fail on demand.
class FakeDisplays : public LiveDisplays {
public:
    void RefreshValue(const LiveDataSet &set) override
    {
        if (fail)
            throw platform::Error(91, QStringLiteral("the chart is gone"));
        shown.append(set);
    }
    bool fail = false;
    QVector<LiveDataSet> shown;
};

// The session of the live window on the storage's Gas.mdb: the chart list
// O2, CO and CO referred to the first reference oxygen, the grid list O2,
// CO and the flue gas temperature; the program-wide tables come back as
// the test found them.
class LiveSessionTest : public LiveStoreTest {
protected:
    void SetUp() override
    {
        LiveStoreTest::SetUp();
        saved_ = {gMeasParams, gRuntimeParList, gRuntimeParMeasList};
        gMeasParams = fileTable(QStringLiteral("MeasHollin.ini"));
        auto entry = [](quint8 code, qint16 ref) {
            return gMeasParams.at(findParamDef(code, ref, gMeasParams));
        };
        gRuntimeParList = {entry(1, 0), entry(2, 0), entry(2, 1)};
        gRuntimeParMeasList = {entry(1, 0), entry(2, 0), entry(60, 0)};
        acquisition.type = atStandard;
        acquisition.extendedSet = true;
        acquisition.typeId = 12;
        acquisition.aux = auxInputs();
        acquisition.registrationSec = 10;
        session.showMessage = [this](const LiveMessage &m) {
            if (!m.isEmpty())
                messages << m.text;
        };
        session.setFailureHandler([this](const SinkFailure &f) { failures << f; });
    }
    void TearDown() override
    {
        gMeasParams = saved_[0];
        gRuntimeParList = saved_[1];
        gRuntimeParMeasList = saved_[2];
        LiveStoreTest::TearDown();
    }

    // One data set at the time's present moment; the time then moves on.
    bool dataSet(int step = 0, qint64 advanceMs = 1000)
    {
        decodeExtendedSet(record, reading(step), extendedCells(), time.now());
        if (session.recordCount() == 0 && !session.checkFirstDataSet(record, acquisition))
            return false;
        const bool ok = session.dataSetComplete(record, acquisition, {time.ms(), time.now()});
        time.advanceMs(advanceMs);
        return ok;
    }

    // The rows in the database once the writer has written what it took.
    int rowsStored()
    {
        session.storage().flush();
        QSqlQuery q = gDB.exec("SELECT COUNT(*) FROM tabMeasures");
        return q.next() ? q.value(0).toInt() : -1;
    }

    FakeDisplays displays;
    LiveSession session{&displays, [] { return input(true); }};
    LiveAcquisition acquisition;
    LiveRecord record;
    SessionTime time{QDateTime(QDate(2024, 3, 12), QTime(9, 0))};
    QStringList messages;
    QList<SinkFailure> failures;

private:
    std::array<ParamTable, 3> saved_;
};

TEST_F(LiveSessionTest, EveryDataSetIsShownAndRowsAreStoredAtTheRegistrationInterval)
{
    session.acquisitionStarted(acquisition);
    for (int step = 0; step < 12; ++step)
        ASSERT_TRUE(dataSet(step)) << step;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The first row at once, the next once ten seconds have passed.
    EXPECT_EQ(session.recordCount(), 2);
    EXPECT_EQ(rowsStored(), 2);
    ASSERT_EQ(displays.shown.size(), 12);
    EXPECT_TRUE(displays.shown.first().firstOfAcquisition);
    EXPECT_FALSE(displays.shown.at(1).firstOfAcquisition);
    const LiveDataSet &last = displays.shown.last();
    ASSERT_EQ(last.chart.size(), 3);
    ASSERT_EQ(last.grid.size(), 3);
    EXPECT_EQ(last.stamp, record.measure.timeStamp);
    // O2 of step 11 (3.61 %) and CO (56 ppm), plain and referred.
    EXPECT_TRUE(last.chart.at(0).isNumber());
    EXPECT_NEAR(last.chart.at(0).value, 3.61, 1e-4);
    EXPECT_NEAR(last.chart.at(1).value, 56.0, 1e-4);
    EXPECT_TRUE(last.chart.at(2).referred);
    EXPECT_GT(last.chart.at(2).value, last.chart.at(1).value);
    EXPECT_EQ(last.grid.at(1).text, last.chart.at(1).text);
}

TEST_F(LiveSessionTest, TheUnitsDialogsChoicesReachTheNextDataSet)
{
    UnitOptions units;
    units.refO2[0] = 3.0f;
    session.setUnits(units);
    session.acquisitionStarted(acquisition);
    ASSERT_TRUE(dataSet());
    const QString ppm = displays.shown.last().chart.at(1).unit;
    units.unitCO = 1; // mg/m3
    session.setUnits(units);
    ASSERT_TRUE(dataSet());
    const LiveValue &co = displays.shown.last().chart.at(1);
    EXPECT_NE(co.unit, ppm);
    EXPECT_GT(co.value, 56.0f);
}

TEST_F(LiveSessionTest, AFailingDisplayNeitherDropsTheRowNorStopsTheAcquisition)
{
    QVector<ErrRecord> reported;
    session.onDisplayFailed = [&](const ErrRecord &e) { reported << e; };
    displays.fail = true;
    session.acquisitionStarted(acquisition);
    ASSERT_TRUE(dataSet());
    EXPECT_EQ(gErr.Number, 0);
    EXPECT_EQ(rowsStored(), 1);
    EXPECT_EQ(session.recordCount(), 1);
    EXPECT_EQ(session.displayFailures(), 1);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().Number, 91);
    EXPECT_EQ(reported.first().Procedure, QStringLiteral("Private Function RefreshValue"));
    // The displays come back: the next data set is shown.
    displays.fail = false;
    ASSERT_TRUE(dataSet());
    EXPECT_EQ(displays.shown.size(), 1);
}

TEST_F(LiveSessionTest, AFailingStorageIsReportedToTheEngineAndTheDataSetIsStillShown)
{
    session.acquisitionStarted(acquisition);
    ASSERT_TRUE(dataSet());
    EXPECT_EQ(rowsStored(), 1);
    gDB.exec("DROP TABLE tabMeasures");
    time.advanceMs(20000);
    EXPECT_TRUE(dataSet(1)); // taken: the writer tells the rest
    session.storage().flush();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().error.Number, kErrDatabase);
    EXPECT_EQ(session.recordCount(), 2);
    EXPECT_EQ(session.storedCount(), 1);
    EXPECT_EQ(displays.shown.size(), 2);
    EXPECT_EQ(session.displayFailures(), 0);
}

TEST_F(LiveSessionTest, TheStopTellsNoOtherWindow)
{
    QObject owner;
    int notices_ = 0;
    notices().analysesChanged.subscribe(&owner, [&] { ++notices_; });
    session.acquisitionStarted(acquisition);
    ASSERT_TRUE(dataSet());
    session.acquisitionStopped();
    session.acquisitionStopped();
    EXPECT_EQ(rowsStored(), 1); // the row taken before the stop is written
    EXPECT_EQ(notices_, 0) << "the selector reads the analysis when the window goes back";
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(LiveSessionTest, TheDemoStoresValuesWithinTheirRanges)
{
    acquisition.type = atDemo;
    acquisition.typeId = 13;
    session.acquisitionStarted(acquisition);
    session.configure(record, acquisition);
    EXPECT_TRUE(messages.isEmpty());
    for (int tick = 0; tick < 30; ++tick) {
        session.makeValues(record, {time.ms(), time.now()});
        if (session.recordCount() == 0) {
            ASSERT_TRUE(session.checkFirstDataSet(record, acquisition));
        }
        ASSERT_TRUE(session.dataSetComplete(record, acquisition, {time.ms(), time.now()}));
        time.advanceMs(1000);
    }
    EXPECT_EQ(rowsStored(), 3);
    for (const LiveDataSet &set : displays.shown)
        for (int i = 0; i < set.chart.size(); ++i) {
            const ParamDef &e = gRuntimeParList.at(i);
            const bool automatic = e.RangeMin == -1000 || e.RangeMax == -1000;
            if (e.RefFlag != 0)
                continue; // referred to an oxygen the demo does not keep to
            ASSERT_TRUE(set.chart.at(i).isNumber()) << set.chart.at(i).text.toStdString();
            EXPECT_GE(set.chart.at(i).value, automatic ? 0 : e.RangeMin);
            EXPECT_LE(set.chart.at(i).value, automatic ? 10 : e.RangeMax);
        }
}

TEST_F(LiveSessionTest, TheDemoStartBindsTheBoilerWithoutWaitingForAnotherProgramsLock)
{
    // Boiler B1 is bound to no analyser yet (type 0); another program holds
    // Gas.mdb locked while the demo starts.
    acquisition.type = atDemo;
    acquisition.typeId = 14;
    record.measure.typeId = 14;
    AnotherProgramsLock lock(gDB.path());
    ASSERT_TRUE(lock.held());
    session.acquisitionStarted(acquisition);
    session.configure(record, acquisition);
    // The start neither waited on the lock nor failed: the demo's cells are
    // set, and the binding waits in the writer.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(record.cellCodes, extendedCells());
    EXPECT_EQ(boilerType().toInt(), 0);
    EXPECT_TRUE(lock.release());

    session.makeValues(record, {time.ms(), time.now()});
    ASSERT_TRUE(session.checkFirstDataSet(record, acquisition));
    ASSERT_TRUE(session.dataSetComplete(record, acquisition, {time.ms(), time.now()}));
    EXPECT_EQ(rowsStored(), 1);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(boilerType().toInt(), 14);
    EXPECT_EQ(dbRow("SELECT \"Plant ID\", \"Boiler ID\" FROM tabGroups"),
              (QVariantMap{{"Plant ID", "P1"}, {"Boiler ID", "B1"}}));
}

TEST_F(LiveSessionTest, ADemoStartThatCannotBindTheBoilerStopsWithOneMessageAndWritesNothing)
{
    acquisition.type = atDemo;
    acquisition.typeId = 14;
    record.measure.typeId = 14;
    AnotherProgramsLock lock(gDB.path());
    ASSERT_TRUE(lock.held());
    session.acquisitionStarted(acquisition);
    session.configure(record, acquisition);
    EXPECT_TRUE(messages.isEmpty());
    // The first data set is taken meanwhile; the writer still waits.
    session.makeValues(record, {time.ms(), time.now()});
    ASSERT_TRUE(session.checkFirstDataSet(record, acquisition));
    ASSERT_TRUE(session.dataSetComplete(record, acquisition, {time.ms(), time.now()}));
    ASSERT_TRUE(runEventsUntil([&] { return !failures.isEmpty(); }, 30000));
    EXPECT_TRUE(lock.release());
    session.storage().flush();

    ASSERT_EQ(failures.size(), 1);
    const QString text = failures.first().refusal.text;
    EXPECT_TRUE(text.startsWith("Cell configuration failed.\r\nDatabase busy"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Err. Number 3001")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\nPort:3\r\nBaudrate:19200")) << text.toStdString();
    // Nothing of that acquisition was written after the failure.
    EXPECT_EQ(boilerType().toInt(), 0);
    EXPECT_EQ(tableCount("tabGroups"), 0);
    EXPECT_EQ(rowsStored(), 0);
}

} // namespace
