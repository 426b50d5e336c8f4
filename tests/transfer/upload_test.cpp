// The upload of the boilers selected for the next visits, end to end: the
// transfer window over a pseudo-terminal, the simulated analyser at the
// other end, the selection as the selected-boilers window hands it over.
#include "tests/transfer/link_fixture.h"

#include "analyser/portclaim.h"
#include "analyser/records.h"
#include "core/datarow.h"
#include "transfer/upload.h"

#include <QtEndian>

namespace {

const QDateTime kVisit(QDate(2024, 10, 2), QTime(9, 30));

struct Boiler {
    QString plant;
    QString boiler;
    QString shortName;
    QString shortAddress;
    QString shortCity;
    QString telephone;
    int fuel = 0;
    int leakType = 0;
    int leakLength = 0;
    int leakDiameter = 0;
    int instrument = 0;
};

// A boiler with only its codes (and the analyser it is bound to).
Boiler codes(const QString &plant, const QString &boiler, int instrument = 0)
{
    Boiler b;
    b.plant = plant;
    b.boiler = boiler;
    b.instrument = instrument;
    return b;
}

} // namespace

class Upload : public OverTheLink {
public:
    void add(const Boiler &b)
    {
        gDB.exec(QStringLiteral("INSERT OR IGNORE INTO tabPlants (\"Plant ID\", \"Short Name\", "
                                "\"Short Address\", \"Short City\", \"Telephone\") VALUES (?, ?, ?, ?, ?)"),
                 {b.plant, b.shortName, b.shortAddress, b.shortCity, b.telephone});
        gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                                "\"Select for download\", \"Leak test - Plant type\", "
                                "\"Leak test - Length\", \"Leak test - Diameter\", \"InstrumentID\") "
                                "VALUES (?, ?, ?, 1, ?, ?, ?, ?)"),
                 {b.plant, b.boiler, b.fuel, b.leakType, b.leakLength, b.leakDiameter, b.instrument});
    }
    void addMany(int n)
    {
        for (int i = 0; i < n; ++i)
            add(codes(QStringLiteral("P%1").arg(i), QStringLiteral("B")));
    }

    // The rows the selected-boilers window hands over.
    static QVector<DataRow> selection()
    {
        return SelectRows(QStringLiteral("SELECT * FROM QuerySelecttoDownload"));
    }
    void upload(const QString &operatorName = QStringLiteral("Anna"))
    {
        UploadSelectedBoilers(&frame, operatorName, selection());
        finish();
    }
    void closeWindow()
    {
        button()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the analyser does on a visit: a measure for each tag it holds,
    // measure slot n for tag slot n.
    void measureEveryTag(int tags)
    {
        AnalyserImageBuilder measures(analyser.typeCode());
        for (int n = 0; n < tags; ++n) {
            TagSpec t = tagFor(QStringLiteral("x"), QStringLiteral("y"));
            t.slot = n;
            measures.addTag(t, {fullMeasure(kVisit.addSecs(3600 * n), 0, n)});
            char first[2];
            qToLittleEndian<quint16>(quint16(n), first);
            ASSERT_TRUE(analyser.loadMemory(sim::Tags, QByteArray(first, 2),
                                            TagAddress(qint16(n)) + TagField::FirstMeasure));
        }
        ASSERT_TRUE(analyser.loadMemory(sim::Measures, measures.measureImage()));
    }

    int memoryWrites() const { return int(requestsOf(0xDC00).size()); }
};

TEST_F(Upload, UploadThenDownloadGivesBackTheSamePlantsBoilersAndTexts)
{
    const QList<Boiler> boilers = {
        {QStringLiteral("L'Aquila d'Oro"), QStringLiteral("Caldaia è 1"),
         QStringLiteral("Caffè dell'Ostia"), QStringLiteral("Via dell'Àrco 3"),
         QStringLiteral("Forlì"), QStringLiteral("+39 0543 123456"), 3, 1, 2, 3, 0},
        {QStringLiteral("PLANT-CODE-16-CH"), QStringLiteral("BOILER-CODE-16-C"),
         QStringLiteral("Short name 16 ch"), QStringLiteral("Address 16 chars"),
         QStringLiteral("Saint-Étienne-ès"), QStringLiteral("0033 477 000000"), 9, 0, 5, 1, 10},
        {QStringLiteral("Brasserie «Ça»"), QStringLiteral("Chaudière Œ"), QString(), QString(),
         QString(), QString(), 0, 2, 0, 0, 0},
    };
    for (const Boiler &b : boilers)
        add(b);

    upload(QStringLiteral("Zoë O'Brien"));
    ASSERT_EQ(status(), QStringLiteral("Sending...Done")) << window()->detailsText().toStdString();
    EXPECT_EQ(bar(), 100);
    EXPECT_EQ(window()->detailsText(), QString());
    EXPECT_FALSE(analyser.isRemote());
    EXPECT_EQ(memoryWrites(), 607);
    EXPECT_EQ(analyser.writeTransactionValue(), 2);
    // Boilers bound to no analyser are bound to this one.
    EXPECT_EQ(dbRows(QStringLiteral("SELECT \"InstrumentID\" FROM tabGenerators "
                                    "WHERE \"InstrumentID\" = 10"))
                  .size(),
              3);
    closeWindow();

    // The visits, then the download into a database that lost the plants.
    measureEveryTag(int(boilers.size()));
    gDB.exec(QStringLiteral("DELETE FROM tabPlants"));
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done")) << window()->detailsText().toStdString();

    for (qsizetype i = 0; i < boilers.size(); ++i) {
        const Boiler &b = boilers[i];
        const QVariantMap plant =
            dbRow(QStringLiteral("SELECT * FROM tabPlants WHERE \"Plant ID\" = ?"), {b.plant});
        ASSERT_FALSE(plant.isEmpty()) << b.plant.toStdString();
        EXPECT_EQ(plant.value(QStringLiteral("Plant ID")).toString(), b.plant); // same spelling
        EXPECT_EQ(plant.value(QStringLiteral("Short Name")).toString(), b.shortName);
        EXPECT_EQ(plant.value(QStringLiteral("Short Address")).toString(), b.shortAddress);
        EXPECT_EQ(plant.value(QStringLiteral("Short City")).toString(), b.shortCity);
        EXPECT_EQ(plant.value(QStringLiteral("Telephone")).toString(), b.telephone);
        const QVariantMap boiler = dbRow(QStringLiteral("SELECT * FROM tabGenerators WHERE "
                                                        "\"Plant ID\" = ? AND \"Boiler ID\" = ?"),
                                         {b.plant, b.boiler});
        ASSERT_FALSE(boiler.isEmpty()) << b.boiler.toStdString();
        EXPECT_EQ(boiler.value(QStringLiteral("Boiler ID")).toString(), b.boiler);
        EXPECT_EQ(boiler.value(QStringLiteral("Fuel")).toInt(), b.fuel);
        EXPECT_EQ(boiler.value(QStringLiteral("Leak test - Plant type")).toInt(), b.leakType);
        EXPECT_EQ(boiler.value(QStringLiteral("Leak test - Length")).toInt(), b.leakLength);
        EXPECT_EQ(boiler.value(QStringLiteral("Leak test - Diameter")).toInt(), b.leakDiameter);
        const QVariantMap group = dbRow(QStringLiteral("SELECT * FROM tabGroups WHERE "
                                                       "\"Plant ID\" = ? AND \"Boiler ID\" = ?"),
                                        {b.plant, b.boiler});
        EXPECT_EQ(group.value(QStringLiteral("Operator")).toString(), QStringLiteral("Zoë O'Brien"));
        EXPECT_EQ(fromDbDate(group.value(QStringLiteral("Starting date"))),
                  kVisit.addSecs(3600 * int(i)));
    }
}

TEST_F(Upload, AnalysesNotYetDownloadedAreOverwrittenOnlyWhenTheUserSaysSo)
{
    struct Case {
        const char *what;
        bool downloadedBefore;
        bool asked;
        platform::Answer answer;
        bool written;
        // The plant and boiler the analysis names.
        QString plant = QStringLiteral("Old");
        QString boiler = QStringLiteral("B-7");
        // Plants stored before the download, each with the boiler in small
        // letters.
        QStringList stored = {};
    };
    const Case cases[] = {
        {"not downloaded, answered No", false, true, platform::Answer::No, false},
        {"not downloaded, answered Yes", false, true, platform::Answer::Yes, true},
        {"downloaded before", true, false, platform::Answer::No, true},
        {"downloaded before into a plant and boiler of other letter case",
         true,
         false,
         platform::Answer::No,
         true,
         QString::fromUtf8("ÖLÈ"),
         QString::fromUtf8("BÈ"),
         {QString::fromUtf8("ölè")}},
        // One ID stored twice (a file of an older version may hold such a
        // pair): the analysis went to the plant stored first.
        {"downloaded before into the first of two plants of one ID",
         true,
         false,
         platform::Answer::No,
         true,
         QString::fromUtf8("bÄr"),
         QStringLiteral("B"),
         {QString::fromUtf8("Bär"), QString::fromUtf8("BÄR")}},
    };
    add(codes(QStringLiteral("New"), QStringLiteral("B")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gDB.exec(QStringLiteral("DELETE FROM tabGroups"));
        gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"InstrumentID\" = 0"));
        for (const QString &plant : c.stored) {
            gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES (?)"), {plant});
            gDB.exec(QStringLiteral(
                         "INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\") VALUES (?, ?)"),
                     {plant, c.boiler.toLower()});
        }
        AnalyserImageBuilder held(10);
        held.addTag(tagFor(c.plant, c.boiler), {measureAt(kVisit)});
        store(held);
        if (c.downloadedBefore) {
            download();
            ASSERT_EQ(status(), QStringLiteral("Receiving...Done"));
            closeWindow();
        }
        analyser.clearRequests();
        const QByteArray before = analyser.memory(sim::Tags);
        if (c.asked)
            dialogs.expectMessage(c.answer, QStringLiteral("Plant: Old, boiler: B-7"));

        upload();

        EXPECT_EQ(dialogs.messages().size(), c.asked ? 1 : 0);
        dialogs.clear();
        EXPECT_EQ(status(), c.written ? QStringLiteral("Sending...Done")
                                      : QStringLiteral("Sending...Failed"));
        EXPECT_EQ(analyser.memory(sim::Tags) == before, !c.written);
        EXPECT_EQ(memoryWrites(), c.written ? 607 : 0);
        EXPECT_EQ(dbRow(QStringLiteral("SELECT \"InstrumentID\" FROM tabGenerators WHERE "
                                       "\"Plant ID\" = 'New'"))
                      .value(QStringLiteral("InstrumentID"))
                      .toInt(),
                  c.written ? 10 : 0);
        EXPECT_FALSE(analyser.isRemote());
        if (!c.written) {
            EXPECT_TRUE(window()->detailsText().contains(QStringLiteral("Sending cancelled")));
        }
        closeWindow();
    }
}

TEST_F(Upload, ASelectionTheAnalyserCannotTakeIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char *what;
        std::function<void(Upload &)> prepare;
        qint32 error;
        const char *message;
        bool identified; // the refusal needs the analyser's type
    };
    const Case cases[] = {
        {"41 boilers", [](Upload &t) { t.addMany(41); }, kErrTooManyBoilers,
         "Too many Boilers selected for this instrument", false},
        {"a plant code of 17 characters",
         [](Upload &t) { t.add(codes(QStringLiteral("PLANT-CODE-17-CHR"), QStringLiteral("B"))); },
         kErrCodeRefused, "longer than 16 characters", false},
        {"a boiler code the analyser cannot hold",
         [](Upload &t) { t.add(codes(QStringLiteral("P"), QStringLiteral("Łódź"))); }, kErrCodeRefused,
         "cannot keep", false},
        {"a boiler bound to the other family",
         [](Upload &t) {
             t.addMany(2);
             t.add(codes(QStringLiteral("Z"), QStringLiteral("B"), 12));
         },
         kErrFamilyMismatch, "isn't compatible", true},
        {"an empty leak-test value",
         [](Upload &t) {
             t.addMany(1);
             gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"Leak test - Length\" = NULL"));
         },
         94, nullptr, true},
        {"a fuel number above 255",
         [](Upload &t) {
             t.addMany(1);
             gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"Fuel\" = 256"));
         },
         6, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gDB.exec(QStringLiteral("DELETE FROM tabPlants"));
        c.prepare(*this);
        analyser.clearRequests();
        if (c.message)
            dialogs.expectMessage(platform::Answer::Ok, QString::fromLatin1(c.message));

        upload();

        EXPECT_EQ(status(), QStringLiteral("Sending...Failed"));
        EXPECT_TRUE(window()->detailsText().startsWith(
            QStringLiteral("Error Number : %1\r\n\r\n").arg(c.error)))
            << window()->detailsText().toStdString();
        EXPECT_EQ(analyser.requests().isEmpty(), !c.identified);
        for (const sim::Request &r : analyser.requests())
            EXPECT_EQ(r.command(), 0x5A00); // identification only
        EXPECT_TRUE(dbRows(QStringLiteral("SELECT 1 FROM tabGenerators WHERE \"InstrumentID\" = 10"))
                        .isEmpty()); // nobody bound to this analyser
        closeWindow();
    }
}

TEST_F(Upload, ABoilerDeletedAfterItsSelectionIsNamedInTheFailure)
{
    addMany(2);
    const QVector<DataRow> rows = selection();
    gDB.exec(QStringLiteral("DELETE FROM tabGenerators WHERE \"Plant ID\" = 'P1'"));
    dialogs.expectMessage(platform::Answer::Ok, QStringLiteral("Plant: P1, boiler: B"));

    UploadSelectedBoilers(&frame, QStringLiteral("Anna"), rows);
    finish();

    EXPECT_EQ(status(), QStringLiteral("Sending...Failed"));
    // The upload's details: an empty line after the number, the description
    // and the source.
    EXPECT_TRUE(window()->detailsText().startsWith(QStringLiteral(
        "Error Number : 1002\r\n\r\nPlant Configuration Error..\nPlant: P1, boiler: B\r\n\r\n"
        "DLLSource : Cindral\r\n\r\nLast Task : ")))
        << window()->detailsText().toStdString();
    EXPECT_TRUE(analyser.requests().isEmpty());
}

TEST_F(Upload, ALinkThatFailsInTheMiddleEndsTheUploadAndTriesLocalModeOnce)
{
    struct Case {
        const char *what;
        std::function<void(sim::Analyser &)> fault;
        bool linkAlive; // the one try at local mode reaches the analyser
    };
    const Case cases[] = {
        // Identification, remote, 60 tag marks, the start of the write
        // transaction, 100 writes (each acknowledged and its status read).
        {"link cut", [](sim::Analyser &a) { a.cutLinkAfter(10 + 11 + 60 * 10 + 11 + 100 * 11 + 5); },
         false},
        {"writes refused", [](sim::Analyser &a) { a.refuseMemoryWrites(2, 100); }, true},
    };
    addMany(40);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        analyser.restoreLink();
        analyser.clearFaults();
        analyser.setRemote(false);
        analyser.clearRequests();
        c.fault(analyser);

        upload();

        EXPECT_EQ(status(), QStringLiteral("Sending...Failed"));
        EXPECT_TRUE(window()->detailsText().contains(QStringLiteral("Last Task : Writing Tag at address 2700")))
            << window()->detailsText().toStdString();
        // The boilers stay unbound: their tags are not in the analyser.
        EXPECT_EQ(dbRows(QStringLiteral("SELECT 1 FROM tabGenerators WHERE \"InstrumentID\" <> 0")).size(),
                  0);
        EXPECT_EQ(window()->operation(), nullptr); // gone with the port it held
        EXPECT_FALSE(PortClaim::anyClaimed());
        if (c.linkAlive) {
            const QList<sim::Request> modes = requestsOf(0xDF02);
            ASSERT_EQ(modes.size(), 2);
            EXPECT_EQ(modes.last().data, QByteArray::fromHex("00"));
            EXPECT_FALSE(analyser.isRemote());
        }
        closeWindow();
    }
}
