// Opening the port, the infrared adapter, the properties and the flows of
// the link control, on the fake port.
#include "fake_peer.h"
#include "quilink/quilink.h"

#include <QStringList>

#include <gtest/gtest.h>

using platform::FakeSerialPort;

namespace {

// The timeline as lines "time what", times from origin.
QStringList lines(const FakeSerialPort &port, qint64 origin = 0)
{
    // The tests compare these lines as exact text, so order and times must both match. With an
    // origin of 5000, an event at 5020 that switches DTR off reads "20 dtr off".
    QStringList out;
    for (const FakeSerialPort::Event &e : port.timeline()) {
        QString what;
        switch (e.kind) {
        case FakeSerialPort::Kind::Open: what = QStringLiteral("open"); break;
        case FakeSerialPort::Kind::Close: what = QStringLiteral("close"); break;
        case FakeSerialPort::Kind::Settings: what = QStringLiteral("settings ") + e.settings; break;
        case FakeSerialPort::Kind::Dtr: what = e.on ? QStringLiteral("dtr on") : QStringLiteral("dtr off"); break;
        case FakeSerialPort::Kind::Rts: what = e.on ? QStringLiteral("rts on") : QStringLiteral("rts off"); break;
        // A write carries the settings it went out with, so a byte sent before or after a change
        // of rate can be told apart.
        case FakeSerialPort::Kind::Write:
            what = QStringLiteral("write ") + QString::fromLatin1(e.bytes.toHex().toUpper()) +
                   QStringLiteral(" at ") + e.settings;
            break;
        case FakeSerialPort::Kind::Discard: what = QStringLiteral("discard"); break;
        }
        out.append(QString::number(e.atMs - origin) + QLatin1Char(' ') + what);
    }
    return out;
}

// The control owns the fake port; the plain pointer only looks at it and is valid as long as q
// holds it.
class Control : public ::testing::Test {
protected:
    Control()
    {
        auto p = std::make_unique<FakeSerialPort>();
        // Taken before the move below, which leaves p empty.
        port = p.get();
        q = std::make_unique<Quilink>(std::move(p));
    }
    FakeSerialPort *port;
    std::unique_ptr<Quilink> q;
};

// --------------------------------------------------------------- opening

TEST_F(Control, PlainLineOpensWithLinesOffAndNoByteWritten)
{
    q->setComPort(4);
    q->setBaudRate(QStringLiteral("38400"));
    // Setting the rate already records an event on the closed port, so the timeline is emptied to
    // hold the opening alone.
    port->clearTimeline();
    EXPECT_EQ(q->OpenCom(), 0);
    EXPECT_TRUE(q->isPortOpen());
    EXPECT_EQ(port->portNumber(), 4);
    // Both modem lines are set off before the port opens, so they don't come on with it; the rate
    // follows after the opening.
    EXPECT_EQ(lines(*port), QStringList({"0 dtr off", "0 rts off", "0 open",
                                         "0 settings 38400,n,8,1"}));
}

TEST_F(Control, LineWithoutModemLinesStillOpens)
{
    // A pseudo-terminal (the simulator) has no DTR, RTS or DSR.
    port->setModemLinesSupported(false);
    EXPECT_EQ(q->OpenCom(), 0);
    EXPECT_TRUE(q->isPortOpen());
    q->CloseCom();
    // The second round goes through the adapter's steps, which switch DTR and RTS and look at DSR;
    // lines that don't exist must not count as a failure there either.
    q->setInfrared(true);
    EXPECT_EQ(q->OpenCom(), 0);
    EXPECT_TRUE(q->isPortOpen());
}

TEST_F(Control, InfraredOpeningPowersUpAndProgramsTheAdapter)
{
    q->setInfrared(true);
    q->setBaudRate(QStringLiteral("57600"));
    port->clearTimeline();
    EXPECT_EQ(q->OpenCom(), 0);
    // The port opens at 9600 although 57600 is set. DTR comes on at once, and RTS is off from 3000
    // to 3200 ms. DTR is then off from 3420 to 3460 around the one code byte, 11 for 57600, which
    // still goes out at 9600. The port itself changes to 57600 last, at 3480.
    EXPECT_EQ(lines(*port), QStringList({
                                "0 dtr off",
                                "0 rts off",
                                "0 settings 9600,n,8,1",
                                "0 open",
                                "0 dtr on",
                                "3000 rts off",
                                "3200 rts on",
                                "3420 dtr off",
                                "3440 write 11 at 9600,n,8,1",
                                "3460 dtr on",
                                "3480 settings 57600,n,8,1",
                            }));
}

TEST_F(Control, AdapterRateCodes)
{
    const QList<QPair<QString, QString>> codes = {
        {"1200", "1C"},  {"2400", "1A"},  {"4800", "18"},  {"9600", "16"},
        {"19200", "13"}, {"38400", "12"}, {"57600", "11"}, {"115200", "10"},
    };
    for (const auto &c : codes) {
        SCOPED_TRACE(c.first.toStdString());
        // OpenCom does nothing on an open port, so without closing first the later rates would
        // show no code byte in the emptied timeline.
        q->CloseCom();
        q->setInfrared(true);
        q->setBaudRate(c.first);
        port->clearTimeline();
        ASSERT_EQ(q->OpenCom(), 0);
        ASSERT_EQ(port->writes().size(), 1);
        EXPECT_EQ(QString::fromLatin1(port->writes().first().toHex().toUpper()), c.second);
    }
}

TEST_F(Control, FailedOpeningLeavesThePortClosed)
{
    // One way for an infrared opening to fail: the stored rate, what is done to the fake port
    // beforehand, and the number and text the error must carry.
    struct Case {
        const char *name;
        const char *rate;
        std::function<void(FakeSerialPort &)> setUp;
        qint32 code;
        const char *text;
    };
    // The three bad rates share one error: 14400 is above the 1200 its text asks for, but has no
    // adapter code. DSR staying on and output that never drains share another, while a failure of
    // the port itself keeps its own number and text.
    const QList<Case> cases = {
        {"rate below 1200", "600", [](FakeSerialPort &) {}, QLerr_invalidbaud,
         "Invalid Baud Rate when Infrared mode is used -- Use 1200 Baud or higher"},
        {"rate not a number", "fast", [](FakeSerialPort &) {}, QLerr_invalidbaud,
         "Invalid Baud Rate when Infrared mode is used -- Use 1200 Baud or higher"},
        {"rate without adapter code", "14400", [](FakeSerialPort &) {}, QLerr_invalidbaud,
         "Invalid Baud Rate when Infrared mode is used -- Use 1200 Baud or higher"},
        {"adapter keeps DSR on", "9600", [](FakeSerialPort &p) { p.setDsr(true); },
         QLerr_DSRerror, "Serial TX line not ready"},
        {"output never drains", "9600", [](FakeSerialPort &p) { p.setOutputStuck(true); },
         QLerr_DSRerror, "Serial TX line not ready"},
        {"port will not open", "9600",
         [](FakeSerialPort &p) { p.failNextOpen(platform::kErrPortNumber, "Invalid port number"); },
         platform::kErrPortNumber, "Invalid port number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new port and control, so no fault set for one case reaches the next.
        auto owned = std::make_unique<FakeSerialPort>();
        FakeSerialPort *p = owned.get();
        Quilink link(std::move(owned));
        // As stored: a rate text that is no setting reaches the opening too.
        link.ReadProperties({{"Infrared", true}, {"BaudRate", QString::fromLatin1(c.rate)}});
        c.setUp(*p);
        const qint64 start = p->nowMs();
        const Result r = outcomeOf([&] { return link.OpenCom(); });
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.text, QString::fromLatin1(c.text));
        EXPECT_EQ(r.source, QStringLiteral("Quilink"));
        EXPECT_FALSE(link.isPortOpen());
        EXPECT_FALSE(p->isOpen());
        // In these cases the failure comes before the code byte, so the adapter is never left with
        // a new rate by an opening that failed.
        EXPECT_TRUE(p->writes().isEmpty());
        EXPECT_LT(p->nowMs() - start, 6000); // every wait had its bound
        // Without raising, the number is the result.
        link.setRaiseErrors(false);
        // This case sets its failure up once, before the first opening and not again, so the
        // second opening isn't checked for it.
        if (QByteArray(c.name) != "port will not open") {
            EXPECT_EQ(link.OpenCom(), c.code);
        }
    }
}

TEST_F(Control, RateTextThatIsNoSettingIsRefused)
{
    q->setRaiseErrors(false);
    // The setter throws even with raising switched off, and the earlier rate stays, so the opening
    // below still works.
    EXPECT_THROW(q->setBaudRate(QStringLiteral("fast")), QuilinkError);
    EXPECT_EQ(q->BaudRate(), QStringLiteral("9600"));
    EXPECT_EQ(q->OpenCom(), 0);
}

TEST_F(Control, OpenOnAnOpenPortDoesNothing)
{
    ASSERT_EQ(q->OpenCom(), 0);
    // A second opening reports success and must not touch the line: switching DTR or RTS again
    // would disturb a link in use.
    port->clearTimeline();
    EXPECT_EQ(q->OpenCom(), 0);
    EXPECT_TRUE(port->timeline().isEmpty());
}

TEST_F(Control, CloseKeepsTheFlowsAndRefreshReopensWithTheNewPort)
{
    ASSERT_EQ(q->OpenCom(), 0);
    // Flows belong to the control and not to the open port, so closing must not drop them.
    q->Defineflow(1, 10);
    q->CloseCom();
    EXPECT_FALSE(q->isPortOpen());
    EXPECT_TRUE(q->Checkflow(1));
    q->CloseCom(); // closing a closed port is harmless

    EXPECT_EQ(q->RefreshCom(), 0); // closed: nothing
    EXPECT_FALSE(q->isPortOpen());
    ASSERT_EQ(q->OpenCom(), 0);
    // On an open port, RefreshCom closes and reopens, and so moves the link to the number set
    // here.
    q->setComPort(7);
    EXPECT_EQ(q->RefreshCom(), 0);
    EXPECT_TRUE(q->isPortOpen());
    EXPECT_EQ(port->portNumber(), 7);
}

// ------------------------------------------------------------- BaudRate

TEST_F(Control, NewRateOnAnOpenInfraredLinkReprogramsTheAdapterFirst)
{
    q->setInfrared(true);
    ASSERT_EQ(q->OpenCom(), 0);
    // The opening has already moved the fake port's clock on, so times are counted from here.
    const qint64 t0 = port->nowMs();
    port->clearTimeline();
    q->setBaudRate(QStringLiteral("2400"));
    EXPECT_EQ(q->BaudRate(), QStringLiteral("2400"));
    // The long power-up of the opening isn't repeated: the change takes 80 ms. Code 1A goes out
    // between DTR off and on, while the port is still at 9600; if the port changed first, the code
    // would leave at the new rate, which the adapter doesn't have yet.
    EXPECT_EQ(lines(*port, t0), QStringList({"20 dtr off", "40 write 1A at 9600,n,8,1",
                                             "60 dtr on", "80 settings 2400,n,8,1"}));
}

TEST_F(Control, RateRefusedByTheAdapterIsNotTaken)
{
    q->setInfrared(true);
    ASSERT_EQ(q->OpenCom(), 0);
    // DSR held on makes the adapter step fail as it does in the opening. No code is written, and
    // the property and the port both keep 9600, so control, port and adapter still agree.
    port->setDsr(true);
    port->clearTimeline();
    try {
        q->setBaudRate(QStringLiteral("2400"));
        FAIL() << "no error";
    } catch (const QuilinkError &e) {
        EXPECT_EQ(e.number(), QLerr_DSRerror);
    }
    EXPECT_EQ(q->BaudRate(), QStringLiteral("9600"));
    EXPECT_EQ(port->settings(), QStringLiteral("9600,n,8,1"));
    EXPECT_TRUE(port->writes().isEmpty());

    // With DSR off again, the refusal of 300 comes from the rate itself, which is below 1200.
    port->setDsr(false);
    EXPECT_THROW(q->setBaudRate(QStringLiteral("300")), QuilinkError);
    EXPECT_EQ(q->BaudRate(), QStringLiteral("9600"));
}

TEST_F(Control, NewRateOnAClosedPortOnlySetsThePort)
{
    q->setInfrared(true);
    port->clearTimeline();
    // The adapter isn't programmed while the port is closed; it gets its code from the next
    // OpenCom.
    q->setBaudRate(QStringLiteral("19200"));
    EXPECT_EQ(lines(*port), QStringList({"0 settings 19200,n,8,1"}));
}

// ------------------------------------------------------------ properties

TEST_F(Control, FreshControlHasTheStoredDefaults)
{
    // Made without a port being handed in, unlike the control of the fixture.
    Quilink fresh;
    EXPECT_TRUE(fresh.RaiseErrors());
    EXPECT_EQ(fresh.ComPort(), 1);
    EXPECT_EQ(fresh.BaudRate(), QStringLiteral("9600"));
    EXPECT_FALSE(fresh.Infrared());
    EXPECT_EQ(fresh.BusyTimeout(), 10);
    EXPECT_FALSE(fresh.PermitsEvents());
    EXPECT_TRUE(fresh.LastRcvFrame().isEmpty());
    EXPECT_FALSE(fresh.isPortOpen());

    // Stored properties: missing keys take the defaults.
    fresh.ReadProperties({{"ComPort", 3}, {"BusyTimeout", 20}});
    EXPECT_EQ(fresh.ComPort(), 3);
    EXPECT_EQ(fresh.BusyTimeout(), 20);
    // Neither call named a rate, so this is the default from ReadProperties.
    EXPECT_EQ(fresh.BaudRate(), QStringLiteral("9600"));
    EXPECT_TRUE(fresh.RaiseErrors());
    Quilink copy;
    // Comparing the whole stored sets also covers properties that the checks above don't name.
    copy.ReadProperties(fresh.WriteProperties());
    EXPECT_EQ(copy.WriteProperties(), fresh.WriteProperties());
}

TEST_F(Control, InfraredCannotBeSwitchedOnWhileThePortIsOpen)
{
    // With raising off, OpenCom returns its number, but a refused property still throws, as the
    // block below expects.
    q->setRaiseErrors(false);
    ASSERT_EQ(q->OpenCom(), 0);
    port->clearTimeline();
    try {
        q->setInfrared(true);
        FAIL() << "no error";
    } catch (const QuilinkError &e) {
        EXPECT_EQ(e.number(), QLerr_cannotchange);
        EXPECT_EQ(e.description(),
                  QStringLiteral("This property can't be changed to Infrared when the port is opened"));
    }
    EXPECT_FALSE(q->Infrared());
    q->CloseCom();
    // On a closed port the same change is accepted; the adapter is then powered and programmed by
    // the opening that follows.
    q->setInfrared(true);
    ASSERT_EQ(q->OpenCom(), 0);
    port->clearTimeline();
    q->setInfrared(false); // allowed; nothing happens on the port
    EXPECT_FALSE(q->Infrared());
    EXPECT_TRUE(port->timeline().isEmpty());
}

TEST_F(Control, LastRcvFrameIsReadOnly)
{
    q->setRaiseErrors(false);
    try {
        // The property holds what was last received, so it can be read but not set, again
        // regardless of raising.
        q->setLastRcvFrame(QByteArray("x"));
        FAIL() << "no error";
    } catch (const QuilinkError &e) {
        EXPECT_EQ(e.number(), QLerr_readonlyproperty);
        EXPECT_EQ(e.description(), QStringLiteral("Write denied to a Read-Only Property"));
        EXPECT_EQ(e.source(), QStringLiteral("Quilink"));
    }
    EXPECT_TRUE(q->LastRcvFrame().isEmpty());
}

TEST_F(Control, AppendtobuffGrowsTheBufferAtItsEnd)
{
    QByteArray buffer;
    // Covers an empty buffer and a filled one; FF shows that a byte with its top bit set is kept.
    q->Appendtobuff(0x7F, buffer);
    EXPECT_EQ(buffer, QByteArray::fromHex("7F"));
    buffer = QByteArray::fromHex("010203");
    q->Appendtobuff(0xFF, buffer);
    EXPECT_EQ(buffer, QByteArray::fromHex("010203FF"));
}

// ------------------------------------------------------------------ flows

TEST_F(Control, FlowsAreDefinedOnceAndReleasedFreely)
{
    ASSERT_EQ(q->OpenCom(), 0);
    FakePeer peer(*port);
    // An acknowledgement as the standing reply lets the frames below succeed; with no reply,
    // SendFrame ends in a timeout, as the next test shows.
    peer.setFallback(Reply::ack());

    EXPECT_FALSE(q->Checkflow(5));
    EXPECT_FALSE(q->FlowIsConnected(5));
    // Releasing a flow that was never defined is no error.
    EXPECT_EQ(q->Releaseflow(5), 0);
    EXPECT_EQ(q->Defineflow(5, 0x0C), 0);
    EXPECT_TRUE(q->Checkflow(5));
    // A new flow counts as connected at once, before a frame has been sent on it.
    EXPECT_TRUE(q->FlowIsConnected(5));

    // The second definition is refused even though its type ID differs, since the address alone
    // identifies a flow. The text gives that address as two hex digits.
    const Result twice = outcomeOf([&] { return q->Defineflow(5, 0x0D); });
    EXPECT_EQ(twice.code, QLerr_flowalreadydefined);
    EXPECT_EQ(twice.text, QStringLiteral("Flow 0x05 already defined"));
    q->setRaiseErrors(false);
    EXPECT_EQ(q->Defineflow(5, 0x0D), QLerr_flowalreadydefined);

    // The first type ID stays: it is byte 2 of the requests.
    ASSERT_EQ(q->SendFrame(5, 0x5A, 0x01), 0);
    EXPECT_EQ(quint8(peer.frames().last()[2]), 0x0C);

    EXPECT_EQ(q->Releaseflow(5), 0);
    EXPECT_FALSE(q->Checkflow(5));
    // Unlike releasing, marking a flow that no longer exists is an error. The address itself is
    // free again and takes another type ID below.
    EXPECT_EQ(q->SetFlowConnected(5), QLerr_flownotdefined);
    EXPECT_EQ(q->Defineflow(5, 0x0D), 0);
    ASSERT_EQ(q->SendFrame(5, 0x5A, 0x01), 0);
    EXPECT_EQ(quint8(peer.frames().last()[2]), 0x0D);
}

TEST_F(Control, FlowsOfDifferentAddressesAreApart)
{
    ASSERT_EQ(q->OpenCom(), 0);
    FakePeer peer(*port);
    q->setRaiseErrors(false);
    q->Defineflow(1, 10);
    q->Defineflow(2, 11);
    // No reply is waiting, so the request times out. That marks flow 1 alone as disconnected; flow
    // 2 on the same port stays connected and is used below.
    EXPECT_EQ(q->SendFrame(1, 0x5A, 0x01), QLerr_timeouterror);
    EXPECT_FALSE(q->FlowIsConnected(1));
    EXPECT_TRUE(q->FlowIsConnected(2));
    // The reply must be queued before the call, as SendFrame returns only when the exchange is
    // over.
    peer.queue(Reply::ack());
    EXPECT_EQ(q->SendFrame(2, 0x5A, 0x01), 0);
}

} // namespace
