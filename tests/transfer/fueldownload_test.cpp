// The download of the analyser's fuel table, end to end: the transfer
// window over a pseudo-terminal, the simulated analyser's fuel slots, and
// tabFuels of Gas.mdb.
#include "tests/transfer/link_fixture.h"

#include "tools/sim/simfuels.h"

#include <cmath>
#include <limits>

namespace {

sim::Fuel fuel(const QString &name, float qnet)
{
    sim::Fuel f;
    f.name = name;
    f.formulaType = 1;
    f.park1 = 0.66f;
    f.parco2max = 11.7f;
    f.parQgross = 55.5f;
    f.parQnet = qnet;
    return f;
}

} // namespace

class FuelDownload : public OverTheLink {
protected:
    void SetUp() override
    {
        OverTheLink::SetUp();
        notices().fuelsChanged.subscribe(&frame, [this] { calls << QStringLiteral("fuelsChanged"); });
        // The fuels the program had: five, and boilers that use numbers 1 and 4.
        for (int n = 0; n < 5; ++n)
            gDB.exec(QStringLiteral("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (?, ?)"),
                     {n, QStringLiteral("Old %1").arg(n)});
        gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P')"));
        for (int n : {1, 4})
            gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\") "
                                    "VALUES ('P', ?, ?)"),
                     {QStringLiteral("B%1").arg(n), n});
    }

    void getfuels()
    {
        DownloadFuelTable(&frame);
        finish();
    }

    QStringList fuelNames() const
    {
        QStringList names;
        for (const QVariantMap &r :
             dbRows(QStringLiteral("SELECT * FROM tabFuels ORDER BY \"Fuel number\"")))
            names << QStringLiteral("%1:%2")
                         .arg(r.value(QStringLiteral("Fuel number")).toInt())
                         .arg(r.value(QStringLiteral("Fuel name")).toString());
        return names;
    }
};

TEST_F(FuelDownload, TheAnalysersFuelsReplaceTheTableAndTheFuelsWindowComesBack)
{
    ASSERT_TRUE(sim::loadFuels(analyser, {fuel(QStringLiteral("Natural gas"), 50.0f),
                                          fuel(QStringLiteral("Propane"), 46.3f),
                                          fuel(QStringLiteral("Gasolio"), 42.6f)}));
    // Fuel number 4 goes, and a boiler uses it: the user is told.
    dialogs.expectMessage(platform::Answer::Ok, QStringLiteral("Boilers use the fuels number 4,"));

    getfuels();

    EXPECT_EQ(fuelNames(), (QStringList{"0:Natural gas", "1:Propane", "2:Gasolio"}));
    const QVariantMap propane =
        dbRow(QStringLiteral("SELECT * FROM tabFuels WHERE \"Fuel number\" = 1"));
    EXPECT_FLOAT_EQ(propane.value(QStringLiteral("ParQnet")).toFloat(), 46.3f);
    EXPECT_FLOAT_EQ(propane.value(QStringLiteral("Park1")).toFloat(), 0.66f);
    EXPECT_EQ(propane.value(QStringLiteral("Formula type")).toInt(), 1);
    // The whole configuration sector in 64 blocks, between remote and local.
    EXPECT_EQ(requestsOf(0x5C00).size(), 64);
    EXPECT_EQ(requestsOf(0xDF02).size(), 2);
    EXPECT_FALSE(analyser.isRemote());
    // The fuels window counts its fuels again, the others read theirs; the
    // transfer window has closed itself and given the frame back.
    EXPECT_EQ(calls, (QStringList{"fuelsChanged", "frmAnalysisSel.resync", "frmMeasures.resync"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows::loaded(QStringLiteral("frmadvance")), nullptr);
    EXPECT_TRUE(frame.isEnabled());
}

TEST_F(FuelDownload, ALinkCutInTheMiddleKeepsTheOldFuels)
{
    ASSERT_TRUE(sim::loadFuels(analyser, {fuel(QStringLiteral("Natural gas"), 50.0f)}));
    const QStringList before = fuelNames();
    // Identification, remote, then 20 blocks of 32 bytes and a part of the 21st.
    analyser.cutLinkAfter(10 + 11 + 20 * 41 + 12);

    getfuels();

    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    EXPECT_TRUE(window()->detailsText().contains(QStringLiteral("Last Task : Reading Config at address 640\r\n")))
        << window()->detailsText().toStdString();
    EXPECT_EQ(fuelNames(), before);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(frame.isEnabled());
}

TEST_F(FuelDownload, EverySlotIsStoredUnderItsNumberAndTheUserIsToldOfItsFlaws)
{
    sim::Fuel broken = fuel(QStringLiteral("Broken"), std::numeric_limits<float>::quiet_NaN());
    broken.park2 = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(sim::loadFuels(analyser, {fuel(QStringLiteral("A"), 1), broken,
                                          fuel(QStringLiteral("C"), 3), fuel(QStringLiteral("D"), 4),
                                          fuel(QStringLiteral("E"), 5), fuel(QStringLiteral("  "), 6)}));
    dialogs.expectMessage(platform::Answer::Ok, QStringLiteral("fuels number 5 have no readable name"));

    getfuels();

    // The numbers stay those of the slots, without a gap: boilers name
    // their fuel by it, and the measures window picks the fuel by it.
    EXPECT_EQ(fuelNames(), (QStringList{"0:A", "1:Broken", "2:C", "3:D", "4:E", "5:Fuel 5"}));
    // Coefficients as the analyser holds them: a value that is no number at
    // all has no stored form but Null.
    const QVariantMap stored = dbRow(QStringLiteral("SELECT * FROM tabFuels WHERE \"Fuel number\" = 1"));
    EXPECT_TRUE(stored.value(QStringLiteral("ParQnet")).isNull());
    EXPECT_TRUE(std::isinf(stored.value(QStringLiteral("Park2")).toDouble()));
    EXPECT_FLOAT_EQ(stored.value(QStringLiteral("Park1")).toFloat(), 0.66f);
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString told = dialogs.messages().first().text;
    EXPECT_TRUE(told.contains(QStringLiteral("fuels number 1 have coefficients"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Boilers use"))) << told.toStdString(); // nothing went
}
