// Transfers that fail: the link, the port, the analyser or the import, and
// what each leaves behind in the window, the analyser, Gas.mdb and
// LastFile.csv.
#include "tests/transfer/link_fixture.h"

#include "analyser/portclaim.h"
#include "quilink/qlkerrors.h"
#include "platform/serialport.h"
#include "quilink/quilink.h"

#include <algorithm>

namespace {

const QDateTime kMarch7(QDate(2024, 3, 7), QTime(21, 5));

AnalyserImageBuilder tagsWithMeasures(quint8 type, int tags, int measuresEach)
{
    AnalyserImageBuilder b(type);
    for (int t = 0; t < tags; ++t) {
        QList<MeasureSpec> ms;
        for (int m = 0; m < measuresEach; ++m)
            ms << measureAt(kMarch7.addSecs(60 * m));
        b.addTag(tagFor(QStringLiteral("P%1").arg(t), QStringLiteral("B")), ms);
    }
    return b;
}

QString details(const QString &number, const QString &description, const QString &source,
                const QString &task, const QString &id)
{
    return QStringLiteral("Error Number : %1\r\n%2\r\nDLLSource : %3\r\nLast Task : %4\r\n"
                          "Port:5  Baudrate:115200\r\nID Instrument : %5")
        .arg(number, description, source, task, id);
}

} // namespace

TEST_F(OverTheLink, LinkCutInTheMeasureSectorLeavesGasMdbAsItWas)
{
    store(tagsWithMeasures(10, 1, 2));
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done"));
    const QByteArray before = gasBytes();
    const QString traceBefore = lastFile();

    store(tagsWithMeasures(10, 3, 4)); // measures up to slot 11: 25 blocks
    analyser.clearRequests();
    // Identification (10 bytes), remote (1 + 10), 512 tag blocks of 41 bytes,
    // then five measure blocks and half of the sixth.
    analyser.cutLinkAfter(10 + 11 + 512 * 41 + 5 * 41 + 20);
    download();

    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    EXPECT_EQ(window()->stateText(), QStringLiteral("E"));
    EXPECT_EQ(button()->text(), QStringLiteral("&Close"));
    // What to check comes first, in plain words.
    EXPECT_EQ(
        window()->detailsText(),
        QStringLiteral("The analyser stopped answering: check the cable and that the analyser "
                       "is on, then try again.\r\n")
            + details(QString::number(QLerr_timeouterror),
                      qlkErrorText(QLerr_timeouterror, 0, 0, 0, 0, 0, 0), QStringLiteral("Quilink"),
                      QStringLiteral("Reading Measure at offset 160"), QStringLiteral("10")));
    EXPECT_EQ(gLastTask, QString());
    EXPECT_EQ(gasBytes(), before);
    EXPECT_EQ(lastFile(), traceBefore); // the storage phase was not reached
    EXPECT_TRUE(calls == (QStringList{"frmAnalysisSel.resync", "frmMeasures.resync"}))
        << calls.join(QLatin1Char(' ')).toStdString(); // from the first download only
    EXPECT_EQ(window()->operation(), nullptr); // gone with the port it held
    EXPECT_FALSE(PortClaim::anyClaimed());
}

TEST_F(OverTheLink, AFailureInTheImportRollsBackEveryTagOfTheDownload)
{
    store(tagsWithMeasures(11, 1, 1));
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done"));
    // The database refuses the measure in slot 6 (the second tag's third).
    gDB.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tabMeasures "
                            "WHEN NEW.\"param:250\" = 6 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QByteArray before = gasBytes();

    store(tagsWithMeasures(11, 2, 4));
    analyser.clearRequests();
    download();

    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    const QStringList lines = window()->detailsText().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Error Number : 3000"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("disk full"))) << lines[1].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("Last Task : Storing measures 6 in DB."));
    EXPECT_EQ(lines[4], QStringLiteral("NUM=6")); // the values stored so far follow
    EXPECT_EQ(lines.last(), QStringLiteral("ID Instrument : 11"));
    EXPECT_EQ(gasBytes(), before);
    // LastFile.csv keeps what it got before the failure: the first tag's
    // four measures and the second tag's first two.
    EXPECT_EQ(lastFile().count(QStringLiteral("\r\n")), 1 + 4 + 2);
    // The analyser was back in local mode before the storage began.
    EXPECT_EQ(requestsOf(0xDF02).size(), 2);
    EXPECT_FALSE(analyser.isRemote());
}

TEST_F(OverTheLink, AfterAFailureTheAnalyserIsPutBackInLocalModeOnce)
{
    // An analyser whose buffer takes no 32-byte block: the first tag read is
    // refused, after the switch to remote mode.
    analyser.setBufferSize(16);
    download();

    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    EXPECT_TRUE(window()->detailsText().startsWith(
        QStringLiteral("Error Number : %1\r\n").arg(QLerrFAIL_TOOMANYDATAFORFLOW)));
    EXPECT_TRUE(window()->detailsText().contains(QStringLiteral("Last Task : Reading Tag at address 0\r\n")));
    const QList<sim::Request> modes = requestsOf(0xDF02);
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[0].data, QByteArray::fromHex("01"));
    EXPECT_EQ(modes[1].data, QByteArray::fromHex("00"));
    EXPECT_FALSE(analyser.isRemote());
    EXPECT_EQ(analyser.requests().last().command(), 0x5A03); // its write status, then nothing
    EXPECT_TRUE(calls.isEmpty()); // nothing to refresh
    EXPECT_EQ(tableCount("tabPlants"), 0);
}

TEST_F(OverTheLink, APortThatNeverOpensIsTriedTenTimes)
{
    mapPort(folder.file(QStringLiteral("no-such-device")));
    gInstrument = KelvraGen::create(14); // identified by an earlier transfer
    dialogs.expectMessage(platform::Answer::Ok, QStringLiteral("Error Opening commport"));
    download();

    EXPECT_EQ(pauses, QList<qint64>(10, 1000));
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The message names the port it tried and the device that stands for
    // it, and tells what to do about it.
    EXPECT_EQ(dialogs.messages()[0].text.toStdString(),
              QStringLiteral("Error Opening commport\r\nPort COM5, device %1\r\nCheck that the "
                             "analyser's adapter is plugged in; ? > Find USB serial adapter tells "
                             "the port it is on. The user must belong to the group of the serial "
                             "port (dialout).")
                  .arg(folder.file(QStringLiteral("no-such-device")))
                  .toStdString());
    EXPECT_EQ(dialogs.messages()[0].icon, platform::Icon::None);
    EXPECT_EQ(dialogs.messages()[0].title, QString());
    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    // The details name the cause the port reported, not an error 0.
    EXPECT_EQ(window()->detailsText(),
              details(QString::number(platform::kErrPortNumber),
                      QStringLiteral("Invalid port number (no device %1)")
                          .arg(folder.file(QStringLiteral("no-such-device"))),
                      quilinkSource(), QString(), QStringLiteral("14")));
    EXPECT_EQ(analyser.requestCount(), 0);
    EXPECT_FALSE(gDB.inTransaction());
}

TEST_F(OverTheLink, APortThatOpensAtTheTenthTryServesTheDownload)
{
    const QString device = analyser.portPath();
    mapPort(folder.file(QStringLiteral("no-such-device")));
    onPause = [&](int pause) {
        if (pause == 9)
            mapPort(device);
    };
    store(tagsWithMeasures(11, 1, 1));
    download();

    EXPECT_EQ(pauses, QList<qint64>(10, 1000));
    EXPECT_EQ(status(), QStringLiteral("Receiving...Done")) << window()->detailsText().toStdString();
    EXPECT_EQ(tableCount("tabMeasures"), 1);
}

// Nothing answers (the analyser off, another port or address): the details
// open at once with what to check first; an analyser that answers with a
// type the program does not know gets no such hint.
TEST_F(OverTheLink, AnAnalyserThatDoesNotAnswerIsNotIdentified)
{
    analyser.setAddress(7); // the options name address 0
    download();

    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    EXPECT_EQ(window()->detailsText(),
              QStringLiteral("The analyser does not answer: check that it is on and connected by "
                             "its cable, and that Settings > Serial... names the port it is on "
                             "(? > Find USB serial adapter tells it) and its address, then try "
                             "again.\r\n")
                  + details(QStringLiteral("1000"), QStringLiteral("Not identified instrument"),
                            QStringLiteral("Cindral"), QString(),
                            QStringLiteral("Not setted or invalid")));
    EXPECT_GT(window()->heightTwips(), 2400); // the pane is open
    EXPECT_EQ(gInstrument, nullptr);
    EXPECT_EQ(requestsOf(0xDF02).size(), 0); // never switched to remote mode

    analyser.setAddress(0);
    analyser.setTypeCode(99); // no model of the program
    download();
    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    EXPECT_EQ(window()->detailsText(),
              details(QStringLiteral("1000"), QStringLiteral("Not identified instrument"),
                      QStringLiteral("Cindral"), QString(),
                      QStringLiteral("Not setted or invalid")));
}

TEST_F(OverTheLink, TheClockIsSetToTheComputersDateAndTime)
{
    analyser.setClock(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    const QDateTime before = QDateTime::currentDateTime();
    SetAnalyserClock(&frame);
    finish();
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_EQ(status(), QStringLiteral("Setting clock...Done")) << window()->detailsText().toStdString();
    EXPECT_EQ(bar(), 100);
    EXPECT_TRUE(pauses.isEmpty()); // one opening, no pause
    const QDateTime set = analyser.clock();
    const QDateTime minuteBefore(before.date(), QTime(before.time().hour(), before.time().minute()));
    EXPECT_GE(set.toSecsSinceEpoch(), minuteBefore.toSecsSinceEpoch());
    EXPECT_LE(set.toSecsSinceEpoch(), after.toSecsSinceEpoch());
    EXPECT_FALSE(frame.isEnabled());
}

TEST_F(OverTheLink, AClockPortThatDoesNotOpenFailsAtOnceWithTheControlsError)
{
    mapPort(folder.file(QStringLiteral("no-such-device")));
    SetAnalyserClock(&frame);
    finish();

    EXPECT_EQ(status(), QStringLiteral("Setting clock...Failed"));
    EXPECT_TRUE(pauses.isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(window()->detailsText().startsWith(QStringLiteral("Error Number : 8002\r\n")))
        << window()->detailsText().toStdString();
    EXPECT_TRUE(window()->detailsText().contains(QStringLiteral("\r\nDLLSource : Quilink\r\n")));
}

// The pane moves in steps of 20 twips, one at a time from the event loop:
// a click returns with the pane on its way (the window answers meanwhile),
// and a click while it moves turns it back from where it is.
TEST(TransferWindow, TheDetailsButtonGrowsAndShrinksThePane)
{
    frmadvance w;
    w.show();
    EXPECT_EQ(w.heightTwips(), 2325);
    auto *details = w.findChild<QPushButton *>(QStringLiteral("cmdDetails"));
    // The heights seen between two turns of the event loop, to the end of
    // the move.
    const auto settle = [&] {
        QList<int> seen{w.heightTwips()};
        EXPECT_TRUE(runEventsUntil(
            [&] {
                if (seen.last() != w.heightTwips())
                    seen << w.heightTwips();
                return !w.isAnimating();
            },
            10000));
        return seen;
    };
    const auto rising = [](const QList<int> &seen) {
        return std::is_sorted(seen.begin(), seen.end());
    };

    details->click();
    EXPECT_LT(w.heightTwips(), 2400) << "the click waited for the pane to open";
    QList<int> seen = settle();
    EXPECT_EQ(seen.last(), 4845);
    EXPECT_TRUE(rising(seen));
    details->click();
    EXPECT_GT(w.heightTwips(), 4800) << "the click waited for the pane to close";
    seen = settle();
    EXPECT_EQ(seen.last(), 2340);
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
    details->click();
    EXPECT_EQ(settle().last(), 4845);

    // Turned back half-way: up again from where it was.
    details->click();
    ASSERT_TRUE(runEventsUntil([&] { return w.heightTwips() <= 3605; }, 10000));
    ASSERT_TRUE(w.isAnimating());
    const int turned = w.heightTwips();
    details->click();
    seen = settle();
    EXPECT_EQ(seen.last(), 4845);
    EXPECT_GT(seen.first(), turned);
    EXPECT_LE(seen.first(), turned + 20);
    EXPECT_TRUE(rising(seen));
}

TEST_F(OverTheLink, ACommitThatFailsIsAFailedDownload)
{
    store(tagsWithMeasures(11, 2, 2));
    // Another reader of Gas.mdb keeps the commit from getting its lock.
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(folder.file(QStringLiteral("Gas.mdb")));
        ASSERT_TRUE(reader.open());
        QSqlQuery q(reader);
        // A file still in rollback-journal mode, where a reader holds off a commit.
        gDB.close();
        ASSERT_TRUE(QSqlQuery(reader).exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        gDB.open(folder.file(QStringLiteral("Gas.mdb")));
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM tabPlants")));
        gDB.exec(QStringLiteral("PRAGMA busy_timeout = 50"));

        download();

        EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
        // The lock of another program: the busy database, in so many words.
        EXPECT_TRUE(window()->detailsText().startsWith(
            QStringLiteral("Error Number : 3001\r\nDatabase busy: another program is using Gas.mdb")))
            << window()->detailsText().toStdString();
        EXPECT_TRUE(window()->detailsText().contains(QStringLiteral("\r\nLast Task : Commit\r\n")))
            << window()->detailsText().toStdString();
        EXPECT_TRUE(calls.isEmpty()); // nothing to refresh
        q.finish();
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    EXPECT_FALSE(gDB.inTransaction());
    EXPECT_EQ(tableCount("tabPlants"), 0);
    EXPECT_EQ(tableCount("tabMeasures"), 0);
}

TEST_F(OverTheLink, AFailureAfterTheCommitIsReportedAsItselfAndTheAnalysesStay)
{
    store(tagsWithMeasures(11, 1, 2));
    qobject_cast<RecordingWindow *>(Windows::loaded(QStringLiteral("frmAnalysisSel")))->failResync = true;
    Windows::loaded(QStringLiteral("frmMeasures"))->hide();
    dialogs.expectMessage(platform::Answer::Ok, QStringLiteral("Invalid use of Null"));
    download();

    EXPECT_EQ(status(), QStringLiteral("Receiving...Done"));
    EXPECT_EQ(window()->stateText(), QString());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::Icon::Critical);
    EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("Public Sub getresults()")));
    EXPECT_EQ(tableCount("tabMeasures"), 2);
    EXPECT_FALSE(gDB.inTransaction());
    // A hidden measures window is left alone.
    EXPECT_EQ(calls, QStringList{"frmAnalysisSel.resync"});
}
