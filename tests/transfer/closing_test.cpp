// A transfer whose link dies after the identification (the cable pulled
// silently, or the adapter gone with a hang-up), and the user who presses
// Close, or Abort and then Close, while the transfer gives the port back:
// the program lives on, the port is free again and Gas.mdb is as it was.
#include "tests/transfer/link_fixture.h"

#include "analyser/portclaim.h"
#include "core/datarow.h"

#include <QTimer>

namespace {

enum class Kind { Download, FuelTable, Upload };
enum class Fault { Cut, HangUp };
// What the user does: Close as soon as the failure shows (the port is then
// being given back); Abort while the link waits, then Close; or the
// window's close box while the link works.
enum class Press { CloseAfterFailure, AbortThenClose, CloseBoxWhileRunning };

struct Case {
    const char *name;
    Kind kind;
    Fault fault;
    Press press;
};

// The identification's reply is ten bytes: then the link dies.
constexpr qint64 kIdentificationReply = 10;

} // namespace

class ClosedMidway : public OverTheLink, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        OverTheLink::SetUp();
        stockEveryTransfer(QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
    }

    void start(Kind kind)
    {
        switch (kind) {
        case Kind::Download: DownloadAnalyses(&frame); break;
        case Kind::FuelTable: DownloadFuelTable(&frame); break;
        case Kind::Upload:
            UploadSelectedBoilers(&frame, QStringLiteral("Anna"),
                                  SelectRows(QStringLiteral("SELECT * FROM QuerySelecttoDownload")));
            break;
        }
    }

    static bool failed(const QString &status) { return status.endsWith(QLatin1String("...Failed")); }
};

TEST_P(ClosedMidway, TheProgramLivesThePortIsFreedAndGasMdbIsUnchanged)
{
    const Case c = GetParam();
    const QByteArray gasBefore = gasBytes();
    const QByteArray tagsBefore = analyser.memory(sim::Tags);
    if (c.fault == Fault::Cut)
        analyser.cutLinkAfter(kIdentificationReply);
    else
        analyser.hangUpAfter(kIdentificationReply);

    // The user watches the window and acts as it changes. Once the analyser
    // has answered, the link waits (or has failed already, on a line that
    // is gone).
    bool aborted = false;
    bool closed = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        frmadvance *w = window();
        if (!w || closed)
            return;
        const bool waiting = gInstrument && button()->text() == QLatin1String("&Abort");
        if (c.press == Press::CloseBoxWhileRunning && waiting) {
            closed = true;
            w->close();
        } else if (c.press == Press::AbortThenClose && !aborted && waiting) {
            aborted = true;
            button()->click();
        } else if (failed(status())) {
            closed = true;
            button()->click();
        }
    });
    user.start();

    start(c.kind);

    ASSERT_TRUE(runEventsUntil(
        [&] { return closed && !window() && !PortClaim::anyClaimed() && !TransferOperation::anyRunning(); },
        20000))
        << (window() ? status().toStdString() : std::string("window closed"));
    user.stop();
    EXPECT_TRUE(frame.isEnabled());
    EXPECT_EQ(gasBytes(), gasBefore);
    EXPECT_EQ(analyser.memory(sim::Tags), tagsBefore);
    EXPECT_EQ(dbRow(QStringLiteral("SELECT \"Fuel name\" FROM tabFuels")).value(QStringLiteral("Fuel name")),
              QStringLiteral("Old"));
    EXPECT_EQ(c.fault == Fault::HangUp, analyser.hungUp());
    // Nothing refreshed: nothing was stored.
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, ClosedMidway,
    ::testing::Values(
        Case{"DownloadCutClose", Kind::Download, Fault::Cut, Press::CloseAfterFailure},
        Case{"DownloadCutAbort", Kind::Download, Fault::Cut, Press::AbortThenClose},
        Case{"DownloadHangUpClose", Kind::Download, Fault::HangUp, Press::CloseAfterFailure},
        Case{"DownloadHangUpAbort", Kind::Download, Fault::HangUp, Press::AbortThenClose},
        Case{"FuelsCutClose", Kind::FuelTable, Fault::Cut, Press::CloseAfterFailure},
        Case{"FuelsCutAbort", Kind::FuelTable, Fault::Cut, Press::AbortThenClose},
        Case{"FuelsHangUpClose", Kind::FuelTable, Fault::HangUp, Press::CloseAfterFailure},
        Case{"FuelsHangUpAbort", Kind::FuelTable, Fault::HangUp, Press::AbortThenClose},
        Case{"UploadCutClose", Kind::Upload, Fault::Cut, Press::CloseAfterFailure},
        Case{"UploadCutAbort", Kind::Upload, Fault::Cut, Press::AbortThenClose},
        Case{"UploadHangUpClose", Kind::Upload, Fault::HangUp, Press::CloseAfterFailure},
        Case{"UploadHangUpAbort", Kind::Upload, Fault::HangUp, Press::AbortThenClose},
        Case{"DownloadCutCloseBox", Kind::Download, Fault::Cut, Press::CloseBoxWhileRunning},
        Case{"FuelsCutCloseBox", Kind::FuelTable, Fault::Cut, Press::CloseBoxWhileRunning},
        Case{"UploadCutCloseBox", Kind::Upload, Fault::Cut, Press::CloseBoxWhileRunning}),
    [](const auto &info) { return std::string(info.param.name); });
