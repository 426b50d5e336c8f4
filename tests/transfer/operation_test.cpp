// The transfer operations on their own, without the transfer window: what
// they report, what they store and announce, and how they end.
#include "tests/transfer/link_fixture.h"

#include "analyser/portclaim.h"
#include "quilink/qlkerrors.h"
#include "transfer/upload.h"
#include "ui/transferguard.h"

namespace {

const QDateTime kMarch7(QDate(2024, 3, 7), QTime(21, 5));

} // namespace

// An operation made, watched and started as a window would, with no window.
class Operation : public OverTheLink {
protected:
    TransferOperation *make(TransferKind kind)
    {
        auto *operation = new TransferOperation(kind);
        operation->setPortPause([](qint64) {});
        QObject::connect(operation, &TransferOperation::progressed,
                         [this](int percent) { progress << percent; });
        QObject::connect(operation, &TransferOperation::phaseReached,
                         [this](int phase) { phases << phase; });
        QObject::connect(operation, &TransferOperation::finished, [this](const TransferResult &r) {
            results << r;
            releasedBeforeResult = releasedBeforeResult || released;
        });
        QObject::connect(operation, &TransferOperation::released, [this] { released = true; });
        return operation;
    }
    // A download of one analysis on a line of 9600 Bd, started: its tag
    // sector alone takes some twenty seconds.
    TransferOperation *startSlowDownload()
    {
        AnalyserImageBuilder b(11);
        b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(kMarch7)});
        store(b);
        analyser.setWireBaud(9600);
        TransferOperation *download = make(TransferKind::Download);
        download->start();
        return download;
    }
    void run(TransferOperation *operation)
    {
        operation->start();
        finish();
    }

    QList<int> progress;
    QList<int> phases;
    QList<TransferResult> results;
    bool released = false;
    bool releasedBeforeResult = false;
};

TEST_F(Operation, ADownloadWithoutItsWindowStoresReportsAnnouncesAndGoes)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")),
             {measureAt(kMarch7), measureAt(kMarch7.addSecs(60))});
    store(b);
    QPointer<TransferOperation> download = make(TransferKind::Download);
    run(download);

    ASSERT_EQ(results.size(), 1);
    const TransferResult &r = results.first();
    EXPECT_TRUE(r.succeeded) << r.details.toStdString();
    ASSERT_EQ(r.stored.analyses.size(), 1);
    EXPECT_EQ(r.stored.analyses.first().plant, QStringLiteral("P"));
    EXPECT_EQ(r.stored.analyses.first().measures, 2);
    EXPECT_EQ(r.stored.measures, 2);
    EXPECT_EQ(tableCount("tabMeasures"), 2);
    EXPECT_EQ(phases, (QList<int>{2, 3}));
    EXPECT_EQ(progress.last(), 100);
    // The other windows hear of the new analyses from the operation itself.
    EXPECT_EQ(calls, (QStringList{"frmAnalysisSel.resync", "frmMeasures.resync"}));
    EXPECT_EQ(gInstrument->Instrument_ID(), 11);
    // The outcome first, then the port given back, then the operation gone.
    EXPECT_TRUE(released);
    EXPECT_FALSE(releasedBeforeResult);
    EXPECT_FALSE(PortClaim::anyClaimed());
    EXPECT_TRUE(download.isNull());
}

// The import writes on a connection of its own: the program's hold on
// Gas.mdb stays whole, as another program sees it.
TEST_F(Operation, ADownloadLeavesTheProgramsHoldOnTheFileWhole)
{
    gDB.useWriteAheadLog();
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(kMarch7)});
    store(b);
    run(make(TransferKind::Download));
    ASSERT_EQ(results.size(), 1);
    ASSERT_TRUE(results.first().succeeded) << results.first().details.toStdString();
    EXPECT_TRUE(ThisProcessHoldsTheLockOn(gDB.path()));
    QString rows;
    ASSERT_TRUE(AnotherProcessReads(gDB.path(), "SELECT COUNT(*) FROM tabMeasures", &rows));
    EXPECT_EQ(rows.trimmed().toStdString(), "1");
}

TEST_F(Operation, AnUploadWithNobodyToAskDoesNotOverwriteAnalysesNotDownloaded)
{
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P')"));
    gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                            "\"Select for download\") VALUES ('P', 'B', 0, 1)"));
    AnalyserImageBuilder held(10);
    held.addTag(tagFor(QStringLiteral("Old"), QStringLiteral("B-7")), {measureAt(kMarch7)});
    store(held);
    const QByteArray before = analyser.memory(sim::Tags);
    TransferOperation *upload = make(TransferKind::Upload);
    upload->setUpload(QStringLiteral("Anna"),
                      SelectRows(QStringLiteral("SELECT * FROM QuerySelecttoDownload")));
    run(upload); // no window to ask through: the answer is No

    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.first().succeeded);
    EXPECT_EQ(results.first().number, kErrUploadDeclined);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(analyser.memory(sim::Tags), before);
    EXPECT_EQ(gDB.value(QStringLiteral("SELECT \"InstrumentID\" FROM tabGenerators")).toInt(), 0);
    EXPECT_FALSE(analyser.isRemote());
}

TEST_F(Operation, AnAbortBeforeTheFirstRequestEndsItWithoutTouchingTheAnalyser)
{
    for (TransferKind kind : {TransferKind::Download, TransferKind::FuelTable, TransferKind::Upload,
                              TransferKind::Clock}) {
        SCOPED_TRACE(int(kind));
        results.clear();
        analyser.clearRequests();
        TransferOperation *operation = make(kind);
        operation->abort();
        run(operation);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first().number, QLerr_cancelledsend);
        EXPECT_TRUE(results.first().details.startsWith(
            QStringLiteral("Error Number : %1").arg(QLerr_cancelledsend)));
        EXPECT_EQ(analyser.requestCount(), 0);
        EXPECT_FALSE(PortClaim::anyClaimed());
    }
    EXPECT_TRUE(calls.isEmpty());
}

// An abort reaches the analyser's one try at local mode too: the try has a
// moment, no more, so that an analyser gone silent keeps nobody waiting
// through every retry of the request.
TEST_F(Operation, AfterAnAbortTheTryAtLocalModeIsMadeOnceAndNotRetried)
{
    TransferOperation *download = startSlowDownload();
    ASSERT_TRUE(runEventsUntil([&] { return !progress.isEmpty() && progress.last() > 0; }, 30000));
    ASSERT_TRUE(analyser.isRemote());

    constexpr quint16 kModeSwitch = 0xDF02;
    analyser.injectFaultOn(kModeSwitch, sim::Fault::Silence, 0, 1000);
    analyser.clearRequests();
    download->abort();
    finish();

    int tries = 0;
    for (const sim::Request &r : analyser.requests())
        tries += r.command() == kModeSwitch ? 1 : 0;
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().number, QLerr_cancelledsend);
    EXPECT_FALSE(PortClaim::anyClaimed());
}

// An operation that waits for the port (one made before it still holds it)
// ends at once on an abort, without touching the port, however long the
// other one goes on.
TEST_F(Operation, AnAbortEndsAnOperationWaitingForThePortAtOnce)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(kMarch7)});
    store(b);
    analyser.setWireBaud(9600); // the first download takes some twenty seconds
    QPointer<TransferOperation> first = new TransferOperation(TransferKind::Download);
    first->setPortPause([](qint64) {});
    bool firstStored = false;
    QObject::connect(first, &TransferOperation::progressed,
                     [&](int percent) { firstStored = firstStored || percent > 0; });
    first->start();
    ASSERT_TRUE(runEventsUntil([&] { return firstStored; }, 30000));

    TransferOperation *second = make(TransferKind::Download);
    second->start();
    QApplication::processEvents();
    EXPECT_TRUE(results.isEmpty()) << "it waits for the port";
    second->abort();
    ASSERT_TRUE(runEventsUntil(
        [&] { return !results.isEmpty() || !first || first->hasFinished(); }, 60000));
    ASSERT_EQ(results.size(), 1) << "the first one ended before";
    EXPECT_EQ(results.first().number, QLerr_cancelledsend);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->hasFinished());
    EXPECT_TRUE(PortClaim::anyClaimed()) << "the first one's";
    delete first.data();
    finish();
}

// Deleted while its sequence runs (the end of the program, a test): the
// operation waits for the sequence before anything the sequence uses goes;
// the analyser gets its one try at local mode and the port is given back.
// Nothing is told any more.
TEST_F(Operation, DeletedWhileItRunsItWaitsForItsSequenceAndGivesThePortBack)
{
    TransferOperation *download = startSlowDownload();
    ASSERT_TRUE(runEventsUntil([&] { return !progress.isEmpty() && progress.last() > 0; }, 30000));
    ASSERT_TRUE(analyser.isRemote());

    delete download;

    EXPECT_FALSE(PortClaim::anyClaimed());
    EXPECT_FALSE(TransferRuns());
    EXPECT_FALSE(TransferOperation::anyRunning());
    EXPECT_FALSE(analyser.isRemote());
    QApplication::processEvents();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_FALSE(released);
    EXPECT_EQ(tableCount("tabMeasures"), 0);
}
