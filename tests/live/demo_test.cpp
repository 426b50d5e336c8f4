// The demo acquisition: generated values around their share of the range
// and never outside it, the data set it writes, and its start's check of
// the selected boiler with the cell codes it gives the record.
#include "live/demo.h"
#include "tests/live/livestore_fixture.h"

#include <algorithm>
#include <vector>

using namespace live;

namespace {

// Draws from a list, in turn.
DemoAcquisition::Random draws(const std::vector<double> &values)
{
    // The returned function may be copied, and the shared pointers keep all copies on one list and
    // one position. They also keep the list alive after the caller's temporary is gone.
    auto queue = std::make_shared<std::vector<double>>(values);
    auto next = std::make_shared<int>(0);
    // Starts again at the front when the list is used up, so {0.0} serves any number of draws. The
    // list must not be empty, as the remainder would divide by zero.
    return [queue, next] { return queue->at(size_t((*next)++) % queue->size()); };
}

// Builds a table entry with just the fields filled that these tests depend on. A bound of -1000
// marks the range as automatic.
ParamDef ranged(quint8 code, double min, double max)
{
    ParamDef d;
    d.Number = code;
    d.Kind = QStringLiteral("G");
    d.RangeMin = min;
    d.RangeMax = max;
    return d;
}

// The base is the minimum plus the share of the span: -20 to 80 at 40 % gives -20 + 40 = 20. If
// either bound is -1000, it is the share divided by ten instead, so 55 % gives 5.5. Two draws then
// change it, the first setting how much and the second the direction.
TEST(DemoValues, StayAroundTheirShareAndInsideTheRange)
{
    struct Case {
        const char *name;
        double min, max;
        quint8 share;
        double base;   // the value without deviation
    };
    const Case cases[] = {
        {"0 to 100 at 50 %", 0, 100, 50, 50},
        {"-20 to 80 at 40 %", -20, 80, 40, 20},
        {"automatic range at 50 %", -1000, 500, 50, 5},
        {"automatic maximum at 55 %", 0, -1000, 55, 5.5},
        {"positive minimum, 50 to 100 at 10 %", 50, 100, 10, 55},
        {"positive minimum, 90 to 100 at 90 %", 90, 100, 90, 99},
        {"a narrow negative range", -100, -99, 10, -99.9},
    };
    // r1 0.999: the largest deviation (2.9 %); r2 0.9 down, 0.1 up; r1 0: none.
    const std::pair<std::vector<double>, double> draws3[] = {
        {{0.999, 0.9}, -0.029}, {{0.999, 0.1}, 0.029}, {{0.0, 0.1}, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ParamTable table = {ranged(7, c.min, c.max)};
        // One automatic bound is enough, as the rows with a real maximum or a real minimum show.
        const bool automatic = c.min == -1000 || c.max == -1000;
        for (const auto &[sequence, change] : draws3) {
            // A new object for each value makes the draws start at the front of the sequence
            // again.
            const float v = DemoAcquisition(draws(sequence)).demoValue(7, c.share, table);
            const double expected = c.base + c.base * change;
            if (automatic) {
                // Done in float and in percent steps, as a plain double result could differ in the
                // last digits. There is no range to stay inside here.
                EXPECT_NEAR(v, float(c.base) + float(c.base) / 100.0f * float(change * 100), 1e-4);
            } else {
                // Checked without tolerance: the value may not pass a bound even by rounding.
                EXPECT_GE(v, std::min(c.min, c.max));
                EXPECT_LE(v, std::max(c.min, c.max));
                // The clamp matters where the deviation is wider than the room left: 99 raised by
                // 2.9 % is 101.87 and must end at 100, and -99.9 moves past -100 or -99 depending
                // on the direction.
                EXPECT_NEAR(v, std::clamp(expected, c.min, c.max), 1e-3);
            }
        }
    }
}

// A lookup that finds nothing returns an entry with Number 0 instead of failing, and demoValue
// turns that into 0 whatever the draws are.
TEST(DemoValues, ACodeWithoutAnEntryIsZero)
{
    const ParamTable table = {ranged(1, 0, 25)};
    EXPECT_EQ(DemoAcquisition(draws({0.999, 0.1})).demoValue(9, 35, table), 0.0f);
    EXPECT_EQ(DemoAcquisition::findParamRange(9, table).Number, 0);
    EXPECT_EQ(DemoAcquisition::findParamRange(1, table).RangeMax, 25.0);
}

TEST(DemoValues, TheDataSetFillsEverySlotWithItsCode)
{
    // Every range automatic: the values are share / 10.
    ParamTable table;
    for (quint8 code : {1, 2, 3, 4, 5, 6, 7, 9, 12, 22, 23, 24, 60, 61, 80, 138})
        table << ranged(code, -1000, -1000);
    LiveRecord record;
    // Preset to a value the demo does not produce, to show at the end that makeDemoValues leaves
    // this slot alone.
    record.measure.slot253 = {4.0, 253.0};
    const QDateTime now(QDate(2024, 3, 12), QTime(9, 30, 15));
    DemoAcquisition(draws({0.0})).makeDemoValues(record, table, now);
    const LiveMeasure &m = record.measure;
    EXPECT_EQ(m.timeStamp, now);
    EXPECT_EQ(m.pressure, 1021.0f);
    // Pairs each slot with the code it must carry. The order is that of the shares below, so a
    // slot added here needs its share at the same place there.
    const std::pair<const LiveSlot<float> *, float> filled[] = {
        {&m.slot1, 1}, {&m.slot2, 2},  {&m.slot4, 4},   {&m.slot5, 5},     {&m.slot6, 6},
        {&m.slot23, 23}, {&m.slot22, 22}, {&m.slot24, 24}, {&m.slot3, 3}, {&m.slot9, 9},
        {&m.slot12, 12}, {&m.slot138, 138}, {&m.slot7, 7}, {&m.slot61, 61}, {&m.slot80, 80}};
    // With a first draw of 0 there is no deviation, so each value is exactly a tenth of its share:
    // code 1 has 50 and gives 5.0. A share may exceed 100, as code 61 with 150 gives 15.0.
    const float shares[] = {50, 10, 30, 65, 70, 75, 80, 85, 40, 35, 25, 20, 45, 150, 90};
    for (size_t i = 0; i < std::size(filled); ++i) {
        EXPECT_EQ(filled[i].first->code, filled[i].second);
        EXPECT_FLOAT_EQ(filled[i].first->value, shares[i] / 10.0f) << filled[i].second;
    }
    EXPECT_EQ(m.slot60.code, 60);
    EXPECT_EQ(m.slot60.value, 55); // 5.5 x 10
    EXPECT_EQ(m.slot253.value, 4.0); // the auxiliary inputs stay as they were
}

TEST(DemoValues, TheFlueGasTemperatureIsAWholeNumberOfTenths)
{
    // 5.5 changed by up to 2.9 % either way, times 10: 53 to 57.
    const ParamTable table = {ranged(60, -1000, -1000)};
    // The extremes are 5.5 * 0.971 = 5.34 and 5.5 * 1.029 = 5.66, so 53.4 and 56.6 in tenths. The
    // bounds 53 and 57 hold whether the fraction is cut or rounded.
    const std::vector<double> sequences[] = {{0.999, 0.9}, {0.999, 0.1}, {0.5, 0.1}};
    for (const std::vector<double> &sequence : sequences) {
        LiveRecord record;
        DemoAcquisition(draws(sequence)).makeDemoValues(record, table, QDateTime::currentDateTime());
        EXPECT_GE(record.measure.slot60.value, 53);
        EXPECT_LE(record.measure.slot60.value, 57);
    }
}

// Without a given source each object draws for itself. Whole lists of 20 are compared because
// single values of two runs may well agree.
TEST(DemoValues, EveryRunDrawsItsOwnValues)
{
    const ParamTable table = {ranged(1, 0, 100)};
    const DemoAcquisition one, two;
    QList<float> a, b;
    for (int i = 0; i < 20; ++i) {
        a << one.demoValue(1, 50, table);
        b << two.demoValue(1, 50, table);
    }
    EXPECT_NE(a, b);
}

class DemoStart : public LiveStoreTest {};

TEST_F(DemoStart, ChecksTheBoilerAndSetsTheCells)
{
    const CellCodes extended = {1, 2, 5, 4, 6, 7, 3, 22, 9, 25};
    // The basic set has four cells, and the places left over hold 255, not 0. All zeros, as in the
    // next line, means that the start did not touch the record.
    const CellCodes basic = {1, 2, 5, 7, 255, 255, 255, 255, 255, 255};
    const CellCodes untouched = {};
    struct Case {
        const char *name;
        // Null (no type stored) and 0 (bound to none) are different cases: only 0 leads to a
        // binding.
        QVariant storedType;
        quint8 demoType;
        std::optional<QString> boiler;
        CellCodes cells;
        int bindTo; // the type the boiler is handed to the writer to be bound to; 0: none
        const char *message;
    };
    // The check of the first data set words them alike.
    const char *notPresent = "Please Before running runtime Test create at lea";
    const char *wrong = "The Tag you are using is not compatible with this instrument";
    // The cells follow the type stored for the boiler, not the demo's own: with demo type 14, a
    // stored 14 gives the basic cells while a stored 0 gives the extended ones and asks for a
    // binding to 14. A refused start leaves the cells untouched and hands on no binding.
    const Case cases[] = {
        {"boiler of the demo's type 13", 13, 13, QStringLiteral("B1"), extended, 0, nullptr},
        {"boiler of the demo's type 14", 14, 14, QStringLiteral("B1"), basic, 0, nullptr},
        {"boiler without a type, demo type 12", QVariant(), 12, QStringLiteral("B1"), extended, 0,
         nullptr},
        {"boiler bound to none, demo type 14", 0, 14, QStringLiteral("B1"), extended, 14, nullptr},
        {"boiler of another analyser", 12, 13, QStringLiteral("B1"), untouched, 0, wrong},
        {"boiler not in the database", 0, 13, QStringLiteral("B7"), untouched, 0, notPresent},
        {"no boiler selected", 0, 13, std::nullopt, untouched, 0, notPresent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setBoilerType(c.storedType);
        LiveRecord record;
        record.measure.typeId = c.demoType;
        QList<QPair<BoilerCheck, quint8>> bindings;
        const LiveMessage message = DemoAcquisition().ConfigDemoCell(
            record, {QStringLiteral("P1"), c.boiler}, input(true).link,
            [&](const BoilerCheck &boiler, quint8 type) {
                bindings.append({boiler, type});
            });
        EXPECT_EQ(record.cellCodes, c.cells);
        // The start itself writes nothing: the binding goes to the writer.
        const QVariant type = boilerType();
        // toInt() gives 0 for a null value too, so the null state needs its own check to keep "no
        // type" apart from a stored 0.
        EXPECT_EQ(type.isNull(), c.storedType.isNull());
        EXPECT_EQ(type.toInt(), c.storedType.toInt());
        // Must stop the test on a mismatch, because first() below may not be called on an empty
        // list.
        ASSERT_EQ(bindings.size(), c.bindTo != 0 ? 1 : 0);
        if (c.bindTo != 0) {
            EXPECT_EQ(bindings.first().first.plantId, QStringLiteral("P1"));
            EXPECT_EQ(bindings.first().first.boilerId, QStringLiteral("B1"));
            EXPECT_EQ(bindings.first().second, c.bindTo);
        }
        if (c.message) {
            EXPECT_TRUE(message.text.startsWith(QLatin1String(c.message))) << message.text.toStdString();
            EXPECT_TRUE(message.text.endsWith("\r\nPort:3\r\nBaudrate:19200"));
        } else {
            EXPECT_TRUE(message.isEmpty()) << message.text.toStdString();
        }
    }
}

// Time passes between reading the boiler and writing the binding. The write therefore goes by the
// type stored at that moment, not by the one read: a 12 stored in between survives.
TEST_F(DemoStart, ABindingWrittenLateLeavesATypeStoredMeanwhile)
{
    const BoilerCheck read =
        ReadBoilerForAnalyser(gDB, {QStringLiteral("P1"), QStringLiteral("B1")}, 14);
    ASSERT_EQ(read.binding, BoilerBinding::Bound);
    setBoilerType(12); // an acquisition of another analyser bound it first
    BindBoilerToAnalyser(gDB, read, 14);
    EXPECT_EQ(boilerType().toInt(), 12);
    // The same earlier read is used again; now that the boiler is free, the binding to 14 goes
    // through.
    setBoilerType(0);
    BindBoilerToAnalyser(gDB, read, 14);
    EXPECT_EQ(boilerType().toInt(), 14);
}

TEST_F(DemoStart, AFailureOfTheDatabaseGivesItsOwnMessage)
{
    // Without the table the boiler cannot be read at all. That must not be reported as a boiler
    // that is missing from the database, which has a message of its own.
    gDB.exec("DROP TABLE tabGenerators");
    LiveRecord record;
    record.measure.typeId = 13;
    // The binding callback is left empty, since a boiler that could not be read gives nothing to
    // bind.
    const LiveMessage message = DemoAcquisition().ConfigDemoCell(
        record, {QStringLiteral("P1"), QStringLiteral("B1")}, input(true).link, {});
    EXPECT_TRUE(message.text.startsWith("Cell configuration failed.\r\nPort:3")) << message.text.toStdString();
}

} // namespace
