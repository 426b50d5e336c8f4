// The fuel table of the configuration sector as the fuel download decodes
// it; the slotBytes are made by the simulator's own encoder.
#include "analyser/decoded.h"
#include "analyser/kelvragen.h"
#include "platform/error.h"
#include "tools/sim/simfuels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Makes a fuel whose coefficients are usable by default; park1 is open to the caller so that a
// test can spoil just that one.
sim::Fuel fuel(const QString &name, float park1 = 0.5f)
{
    sim::Fuel f;
    f.name = name;
    f.formulaType = 2;
    f.park1 = park1;
    f.park2 = -1.25f;
    f.parkl = 3;
    f.parco2max = 11.7f;
    f.parfgj = 0.25f;
    f.parkgross = 0.5f;
    f.parknet = 0.75f;
    f.parh = 24.1f;
    f.parmh2o = 1.5f;
    f.parQgross = 55.5f;
    f.parQnet = 50.0f;
    return f;
}

// A configuration sector whose slotBytes hold the given bytes; every later
// slot is free (all 255), and garbage follows the free mark where asked.
QByteArray sector(const QList<QByteArray> &slotBytes, bool dataAfterEnd = false)
{
    QByteArray image(2048, '\0');
    // Ten slots of 68 bytes, filled with the free mark so that each slot not written below counts
    // as free.
    QByteArray table(10 * 68, char(255));
    for (int n = 0; n < slotBytes.size(); ++n)
        table.replace(n * 68, 68, slotBytes[n]);
    // One free slot stays between the fuels and the ghost: with two fuels, slot 2 is free and the
    // ghost lies in slot 3. With nine or ten fuels there is no room for it.
    if (dataAfterEnd && slotBytes.size() + 1 < 10)
        table.replace((slotBytes.size() + 1) * 68, 68, sim::fuelSlot(fuel(QStringLiteral("Ghost"))));
    // The table covers bytes 412 to 1091 of the sector.
    image.replace(412, table.size(), table);
    return image;
}

// The slot numbers in the order decoded, so one comparison catches missing, extra and misnumbered
// fuels.
QList<int> numbers(const FuelTable &t)
{
    QList<int> out;
    for (const FuelRecord &f : t.fuels)
        out << f.number;
    return out;
}

} // namespace

// Decoding must stop at the first free slot. The ghost fuel behind it is whole and readable, so a
// decoder that merely skipped free slots would return it as an extra number.
TEST(FuelTable, SlotsUpToTheFreeMarkAreTheFuelsNumberedBySlot)
{
    struct Case {
        const char *what;
        int used;
        bool dataAfterEnd;
        QList<int> expected;
    };
    const Case cases[] = {
        {"four then free", 4, false, {0, 1, 2, 3}},
        {"the free mark ends the table before later data", 2, true, {0, 1}},
        {"all ten", 10, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"none", 0, true, {}},
    };
    for (const Case &c : cases) {
        QList<QByteArray> slotBytes;
        for (int n = 0; n < c.used; ++n)
            slotBytes << sim::fuelSlot(fuel(QStringLiteral("Fuel %1").arg(n)));
        const FuelTable t = decodeFuelTable(sector(slotBytes, c.dataAfterEnd));
        EXPECT_EQ(numbers(t), c.expected) << c.what;
        for (const FuelRecord &f : t.fuels) {
            EXPECT_TRUE(f.readableName) << c.what;
            EXPECT_TRUE(f.usableCoefficients()) << c.what;
        }
    }
}

TEST(FuelTable, EveryFieldOfASlotIsRead)
{
    const FuelTable t = decodeFuelTable(sector({sim::fuelSlot(fuel(QStringLiteral("Metano")))}));
    ASSERT_EQ(t.fuels.size(), 1);
    const FuelRecord &f = t.fuels[0];
    EXPECT_EQ(f.name, QStringLiteral("Metano"));
    EXPECT_EQ(f.formulaType, 2);
    // Both lists follow one order, so a failing index names the coefficient.
    const float got[] = {f.park1, f.park2,     f.parkl,   f.parco2max, f.parfgj,  f.parkgross,
                         f.parknet, f.parh,    f.parmh2o, f.parQgross, f.parQnet};
    const float want[] = {0.5f, -1.25f, 3, 11.7f, 0.25f, 0.5f, 0.75f, 24.1f, 1.5f, 55.5f, 50.0f};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(got[i], want[i]) << i;
}

TEST(FuelTable, ANameOf18BytesWithoutAZeroByteKeeps16Characters)
{
    QByteArray slot = sim::fuelSlot(fuel(QString()));
    // Overwrites the whole name field, leaving no zero byte to end the name; Q and R, the last two
    // letters, must be dropped.
    slot.replace(0, 18, QByteArray("ABCDEFGHIJKLMNOPQR"));
    const FuelTable t = decodeFuelTable(sector({slot}));
    ASSERT_EQ(t.fuels.size(), 1);
    EXPECT_EQ(t.fuels[0].name, QStringLiteral("ABCDEFGHIJKLMNOP"));
}

// A flawed fuel is flagged and kept, as dropping it would leave a gap in the numbers. Name and
// coefficients are judged apart: a bad name leaves the coefficients usable, and the other way
// round.
TEST(FuelTable, EverySlotUpToTheFreeMarkIsAFuelUnderItsNumberAndItsFlawsAreTold)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QByteArray control = sim::fuelSlot(fuel(QStringLiteral("ab")));
    control[1] = '\x07';
    const QList<QByteArray> slotBytes = {
        sim::fuelSlot(fuel(QStringLiteral("Good"))),
        sim::fuelSlot(fuel(QString())),                    // no name
        sim::fuelSlot(fuel(QStringLiteral("   "))),        // blanks only
        control,                                           // a control character
        sim::fuelSlot(fuel(QStringLiteral("NaN"), nan)),
        sim::fuelSlot(fuel(QStringLiteral("Inf"), inf)),
        sim::fuelSlot(fuel(QStringLiteral("Huge"), 1e6f)),
        sim::fuelSlot(fuel(QStringLiteral("Edge"), -99999.0f)),
    };
    const FuelTable t = decodeFuelTable(sector(slotBytes));
    // No gap: the numbers are the analyser's.
    EXPECT_EQ(numbers(t), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // One row for each slot, in the order of slotBytes. 1e6 is too large to be usable, while
    // -99999 still passes.
    const struct {
        bool readableName;
        bool usableCoefficients;
    } expected[] = {{true, true},  {false, true}, {false, true}, {false, true},
                    {true, false}, {true, false}, {true, false}, {true, true}};
    ASSERT_EQ(t.fuels.size(), qsizetype(std::size(expected)));
    for (int n = 0; n < int(std::size(expected)); ++n) {
        EXPECT_EQ(t.fuels[n].readableName, expected[n].readableName) << n;
        EXPECT_EQ(t.fuels[n].usableCoefficients(), expected[n].usableCoefficients) << n;
    }
    // The coefficients as the analyser holds them.
    EXPECT_TRUE(std::isnan(t.fuels[4].park1));
    EXPECT_EQ(t.fuels[5].park1, inf);
    EXPECT_EQ(t.fuels[6].park1, 1e6f);
}

TEST(FuelTable, AnImageShorterThanTheSlotsIsAnIndexError)
{
    // 500 bytes hold slot 0, which ends at 480, but not slot 1, which would end at 548.
    EXPECT_THROW(decodeFuelTable(QByteArray(500, '\0')), platform::Error);
}
