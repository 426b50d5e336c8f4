// Requests and write transactions of the link control against a scripted
// analyser on the fake port (fake clock: no test here waits in real time).
#include "fake_peer.h"
#include "quilink/quilink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using platform::FakeSerialPort;

namespace {

// Seven data bytes of a request. Together with the seven header bytes and two checksum bytes they
// make the 16-byte frame that later tests check.
const QByteArray kReadData = QByteArray::fromHex("01000000000400"); // 4 bytes of device 1

// Each test gets a fresh control on a fake port with a scripted peer. A request written to the
// port reaches the peer at once, and the peer schedules its reply on the fake clock. With nothing
// queued and no fallback set, the peer is silent, so a test that scripts no reply exercises the
// timeout path.
class Engine : public ::testing::Test {
protected:
    Engine()
    {
        // The raw pointer is taken before the move, because afterwards the control holds the port
        // and p is empty.
        auto p = std::make_unique<FakeSerialPort>();
        port = p.get();
        q = std::make_unique<Quilink>(std::move(p));
        peer = std::make_unique<FakePeer>(*port);
        // The assertions here are the EXPECT kind because the ASSERT forms return from the
        // function, which a constructor does not allow. A failed set-up is reported, but the test
        // body still runs.
        EXPECT_EQ(q->OpenCom(), 0);
        EXPECT_EQ(q->Defineflow(3, 0x0B), 0);
        // Opening the port may leave entries in the timeline. Clearing them lets a test take an
        // empty timeline as proof that its own call did not touch the port.
        port->clearTimeline();
    }

    // Sends command 0x5C00 to address 3, the flow defined in the constructor. A raised error and a
    // returned number both end up in the Result, so tests compare them the same way.
    Result read() { return outcomeOf([&] { return q->SendFrame(3, 0x5C, 0x00, kReadData); }); }

    // Not owned: it is valid only while q holds the port, so a test that replaces q must stop
    // using both port and peer.
    FakeSerialPort *port;
    std::unique_ptr<Quilink> q;
    std::unique_ptr<FakePeer> peer;
};

// ------------------------------------------------- first reply byte table

struct FirstByteCase {
    const char *name;
    Reply reply; // the answer to every attempt
    qint32 code;
    // Counts the first sending as well as the retries, so 4 means one sending and three repeats.
    int transmissions;
    // In this table the flow is lost exactly where all four attempts were used up. A refusal by
    // ENQ is an answer, so it ends the request at once and keeps the flow connected.
    bool connectedAfter;
    QByteArray data; // LastRcvFrame after
};

TEST_F(Engine, FirstReplyByteDecidesTheOutcome)
{
    // The bytes before the checksum add up to 0x11A, and 0xFFFF - 0x11A = 0xFEE5, so the frame
    // ends in E5 FE, low byte first.
    const QByteArray good = dataReply(QByteArray::fromHex("11223344"));
    QByteArray badSum = good;
    // Turns the final FE into FF, a change of a single bit in the high checksum byte.
    badSum[badSum.size() - 1] = char(badSum[badSum.size() - 1] ^ 0x01);
    QByteArray swapped = good;
    // Gives FE E5, the right value in the wrong byte order. This only tests something because the
    // two bytes differ, so keep that in mind when changing the data.
    std::swap(swapped[swapped.size() - 1], swapped[swapped.size() - 2]);

    // Two cases carry a perfectly good frame and must still fail: one has the stray bytes 41 42 in
    // front, the other arrives with a framing error. LastRcvFrame must stay empty for every
    // rejected frame.
    const QList<FirstByteCase> cases = {
        {"ACK", Reply::ack(), 0, 1, true, {}},
        {"data", Reply::bytes(good), 0, 1, true, QByteArray::fromHex("11223344")},
        {"data with no bytes", Reply::bytes(dataReply({})), 0, 1, true, {}},
        {"NAK", Reply::nak(), QLerr_nakerror, 4, false, {}},
        {"bad checksum", Reply::bytes(badSum), QLerr_checksumerror, 4, false, {}},
        {"checksum bytes swapped", Reply::bytes(swapped), QLerr_checksumerror, 4, false, {}},
        {"ENQ 20", Reply::enq(0x20), QLerrFAIL_ID, 1, true, {}},
        {"ENQ 21", Reply::enq(0x21), QLerrFAIL_CMDUNKNOW, 1, true, {}},
        {"ENQ 22", Reply::enq(0x22), QLerrFAIL_ERRORNUMBERDATA, 1, true, {}},
        {"ENQ 23", Reply::enq(0x23), QLerrFAIL_TOOMANYDATAFORFLOW, 1, true, {}},
        {"ENQ 24", Reply::enq(0x24), QLerrFAIL_NOTDEFINED, 1, true, {}},
        {"no reply byte", Reply::bytes(QByteArray::fromHex("4142") + good), QLerr_timeouterror, 4,
         false, {}},
        {"silence", Reply::silence(), QLerr_timeouterror, 4, false, {}},
        {"line error", Reply{{{5, good}}, platform::kLineFraming}, QLerr_hardwareerror, 4, false,
         {}},
    };
    for (const FirstByteCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSerialPort *p = nullptr;
        {
            auto owned = std::make_unique<FakeSerialPort>();
            p = owned.get();
            // Replacing the control discards the previous one along with its port, so no case
            // inherits a disconnected flow. From here on only p and scripted may be used, not the
            // fixture's port and peer.
            q = std::make_unique<Quilink>(std::move(owned));
        }
        FakePeer scripted(*p);
        // A fallback rather than a queued reply, so that retries get the same answer as the first
        // attempt.
        scripted.setFallback(c.reply);
        q->OpenCom();
        q->Defineflow(3, 0x0B);
        const Result r = read();
        EXPECT_EQ(r.code, c.code) << r.text.toStdString();
        EXPECT_EQ(scripted.requests(), c.transmissions);
        EXPECT_EQ(q->FlowIsConnected(3), c.connectedAfter);
        EXPECT_EQ(q->LastRcvFrame(), c.data);
    }
}

TEST_F(Engine, FailureReportTextsNameTheRequest)
{
    struct Case {
        quint8 code;
        const char *text;
    } cases[] = {
        {0x20, "Incorrect ID code (0x0B) on instrument addr : 0x03"},
        {0x21, "Command 0x5C00 not implemented on instrument addr : 0x03"},
        {0x22, "Mismatch in data count at command 0x5C00 on instrument addr : 0x03"},
        {0x23, "Buffer overflow error on instrument addr : 0x03"},
        {0x24, "Unknow Fail error code : 0x24 on instrument addr : 0x03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // One queued reply is enough: an ENQ is not retried, so the queue is empty again for the
        // next case, and the flow stays connected for it.
        peer->queue(Reply::enq(c.code));
        const Result r = read();
        EXPECT_EQ(r.text, QString::fromLatin1(c.text));
        EXPECT_EQ(r.source, QStringLiteral("Quilink"));
    }
}

// ------------------------------------------------------ retries and busy

TEST_F(Engine, NakNakBusyThenNaksGiveSevenTransmissions)
{
    // The busy reply clears the count of failures. Two NAKs, one busy and then a full set of four
    // NAKs make 2 + 1 + 4 = 7 transmissions; without the clearing, the request would end at the
    // fifth.
    peer->queue(Reply::nak(), 2);
    peer->queue(Reply::busy());
    peer->setFallback(Reply::nak());
    const Result r = read();
    EXPECT_EQ(r.code, QLerr_nakerror);
    EXPECT_EQ(r.text, QStringLiteral("Checksum error from instrument addr : 0x03"));
    EXPECT_EQ(peer->requests(), 7);
    EXPECT_FALSE(q->FlowIsConnected(3));
}

TEST_F(Engine, BusyForLongerThanTheBusyTimeoutFails)
{
    // The value is in seconds, while the fake clock counts milliseconds.
    q->setBusyTimeout(2);
    // Each busy reply comes 300 ms after its request.
    peer->setFallback(Reply::bytes(QByteArray(1, '\x18'), 300));
    const qint64 start = port->nowMs();
    const Result r = read();
    EXPECT_EQ(r.code, QLerr_busytoolong);
    EXPECT_EQ(r.text,
              QStringLiteral("Command 0x5C00 failed due to a BUSY timeout on instrument addr : 0x03"));
    EXPECT_FALSE(q->FlowIsConnected(3));
    // The busy time counts from the start of the request: the request goes
    // out until more than 2 s have passed, and not once after that.
    const qint64 elapsed = port->nowMs() - start;
    // Requests go out at 0, 300 and so on up to 1800 ms, seven in all. The last busy reply arrives
    // at 2100 ms, past the limit, and ends the request there.
    EXPECT_GT(elapsed, 2000);
    EXPECT_LE(elapsed, 2300);
    EXPECT_EQ(peer->requests(), 7);
    EXPECT_LE(peer->times().last() - start, 2000);
}

TEST_F(Engine, BusyRepliesGiveFreshAttemptsWithinTheBusyTime)
{
    // Three failures, busy, three failures, busy, then the answer: eight
    // failures in all, never four in a row.
    for (int round = 0; round < 2; ++round) {
        peer->queue(Reply::nak(), 3);
        peer->queue(Reply::busy());
    }
    // Reached only if each busy reply clears the count; otherwise the fourth NAK, in transmission
    // 5, would end the request.
    peer->queue(Reply::ack());
    const Result r = read();
    EXPECT_EQ(r.code, 0);
    // Six NAKs, two busy replies and the final ACK.
    EXPECT_EQ(peer->requests(), 9);
    EXPECT_TRUE(q->FlowIsConnected(3));
}

TEST_F(Engine, FourTimeoutsDisconnectTheFlowUntilItIsConnectedAgain)
{
    const qint64 start = port->nowMs();
    const Result r = read();
    EXPECT_EQ(r.code, QLerr_timeouterror);
    EXPECT_EQ(r.text, QStringLiteral("Timeout error on instrument addr : 0x03"));
    EXPECT_EQ(peer->requests(), 4);
    // Each attempt waits a little over the reply limit of one second.
    EXPECT_GT(port->nowMs() - start, 4000);
    // The upper bound shows that the four waits are equally long and that no extra pause lies
    // between the attempts.
    EXPECT_LT(port->nowMs() - start, 4100);

    port->clearTimeline();
    const Result again = read();
    EXPECT_EQ(again.code, QLerr_flowdisconnected);
    EXPECT_EQ(again.text, QStringLiteral("Flow 0x03 is disconnected"));
    EXPECT_TRUE(port->timeline().isEmpty()); // the port was not touched

    // Reconnecting only lifts the refusal. The next request then goes out as usual.
    EXPECT_EQ(q->SetFlowConnected(3), 0);
    peer->queue(Reply::ack());
    EXPECT_EQ(read().code, 0);
    // Four timed-out sendings plus this one; the refused request in between added none. Clearing
    // the port's timeline does not reset the peer's own count.
    EXPECT_EQ(peer->requests(), 5);
}

TEST_F(Engine, EachAttemptDiscardsStaleInputFirst)
{
    // This byte is an ACK. If it were not discarded, the first attempt would succeed on it and the
    // peer's NAK would go unread.
    port->deliver("\x06"); // left over from before: not the answer
    peer->queue(Reply::nak());
    peer->queue(Reply::ack());
    EXPECT_EQ(read().code, 0);
    EXPECT_EQ(peer->requests(), 2);
    int discards = 0;
    for (const auto &e : port->timeline())
        discards += e.kind == FakeSerialPort::Kind::Discard;
    // One for each of the two attempts, so a retry clears the input just as the first sending
    // does.
    EXPECT_EQ(discards, 2);
}

// ------------------------------------------------- replies in chunks

TEST_F(Engine, AReplyMustKeepPaceWithTheLineRate)
{
    // Each reply comes in chunks: the first `firstMs` after the request,
    // each further one `gapMs` after the one before, never a pause of a
    // second. Whether it is taken depends on whether its bytes keep pace
    // with the port's rate, not on its length.
    struct Case {
        const char *name;
        const char *rate;
        // The whole frame is nine bytes longer: seven of header and two of checksum.
        int dataBytes;
        int chunkBytes;
        qint64 firstMs;
        qint64 gapMs;
        qint32 code; // 0: the reply is taken at the first attempt
    };
    // The first case has 41 bytes in two chunks, complete after 1.8 s, so a reply may last longer
    // than one second. In the second, 16 bytes at 1200 baud and ten bits a byte take about 133 ms,
    // which is exactly the gap used; its 1009 bytes need over 8 s. At 115200 baud the same 16
    // bytes take under 2 ms, so an equal gap falls far behind.
    const Case cases[] = {
        {"a short reply with two long pauses", "9600", 32, 21, 900, 900, 0},
        {"a long reply at a low rate, at the pace of the line", "1200", 1000, 16, 5, 133, 0},
        // Cut off once behind the pace; the rest of the cut reply runs into
        // the next attempts, so the last one ends on a bad checksum.
        {"the same pace on a fast line", "115200", 1000, 16, 5, 133, QLerr_checksumerror},
        {"a 200-byte reply, a byte every 0.5 s", "9600", 191, 1, 5, 500, QLerr_timeouterror},
        {"a block, a byte every 0.9 s", "9600", 32, 1, 5, 900, QLerr_timeouterror},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSerialPort *p = nullptr;
        {
            auto owned = std::make_unique<FakeSerialPort>();
            p = owned.get();
            q = std::make_unique<Quilink>(std::move(owned));
        }
        FakePeer scripted(*p);
        const QByteArray data(c.dataBytes, '\x5A');
        const QByteArray frame = dataReply(data);
        Reply slow;
        // Each delay counts from the previous chunk, so the peer adds them up. The last chunk may
        // be shorter, since mid stops at the end of the frame.
        for (int i = 0; i < frame.size(); i += c.chunkBytes)
            slow.chunks.append({i == 0 ? c.firstMs : c.gapMs, frame.mid(i, c.chunkBytes)});
        scripted.setFallback(slow);
        q->setBaudRate(QString::fromLatin1(c.rate));
        // A failure here leaves the whole test, so the remaining cases are not run either.
        ASSERT_EQ(q->OpenCom(), 0);
        q->Defineflow(3, 0x0B);
        const qint64 start = p->nowMs();
        const Result r = read();
        EXPECT_EQ(r.code, c.code) << r.text.toStdString();
        if (c.code == 0) {
            EXPECT_EQ(q->LastRcvFrame(), data);
            EXPECT_EQ(scripted.requests(), 1);
        } else {
            EXPECT_EQ(scripted.requests(), 4);
            // Waiting for the 200-byte reply to finish would take about 100 s for a single
            // attempt.
            EXPECT_LT(p->nowMs() - start, 12000); // seconds, not minutes
        }
    }
}

TEST_F(Engine, ReplyInOneBurstIsTakenWithoutFurtherWaiting)
{
    peer->queue(Reply::bytes(dataReply(QByteArray::fromHex("0102")), 7));
    const qint64 start = port->nowMs();
    EXPECT_EQ(read().code, 0);
    // The announced count tells the control where the reply ends, so it returns with the last byte
    // instead of waiting for the line to fall quiet. A check for exact equality is possible
    // because only the fake clock runs.
    EXPECT_EQ(port->nowMs() - start, 7);
}

TEST_F(Engine, PauseOfMoreThanASecondInsideAReplyEndsTheAttempt)
{
    // Twelve bytes in all. The cut after three falls inside the header, before the data count, so
    // the control cannot yet know how much is missing.
    const QByteArray frame = dataReply(QByteArray::fromHex("AABBCC"));
    // The rest comes after 1.5 s, when the second attempt is already done.
    peer->queue(Reply{{{5, frame.left(3)}, {1500, frame.mid(3)}}, 0});
    peer->queue(Reply::bytes(frame));
    EXPECT_EQ(read().code, 0);
    EXPECT_EQ(peer->requests(), 2);
    EXPECT_EQ(q->LastRcvFrame(), QByteArray::fromHex("AABBCC"));
}

TEST_F(Engine, EndlessNoiseCannotHoldARequest)
{
    // A byte that is no reply every 50 ms, for far longer than any request.
    for (qint64 t = 2; t < 60000; t += 50)
        port->deliverAt(t, "\x7E");
    // The gaps of 50 ms are far shorter than the reply limit. If every byte restarted that limit,
    // it would never run out; it has to cover the wait for a valid first byte as a whole.
    const Result r = read();
    EXPECT_EQ(r.code, QLerr_timeouterror);
    EXPECT_EQ(peer->requests(), 4);
    EXPECT_LT(port->nowMs(), 4500);
}

TEST_F(Engine, AnnouncedCountTooLargeIsABadReplyAndRetried)
{
    // STX, then a header announcing 65535 data bytes.
    const QByteArray huge = QByteArray::fromHex("02030B005CFFFF") + QByteArray(40, '\0');
    peer->queue(Reply::bytes(huge));
    peer->queue(Reply::bytes(dataReply(QByteArray::fromHex("01"))));
    EXPECT_EQ(read().code, 0);
    EXPECT_EQ(peer->requests(), 2);

    peer->setFallback(Reply::bytes(huge));
    const qint64 start = port->nowMs();
    EXPECT_EQ(read().code, QLerr_checksumerror);
    // Four attempts with replies after 5 ms each take about 20 ms. The error is the checksum one,
    // not a timeout, because the impossible count is rejected as soon as it is read.
    EXPECT_LT(port->nowMs() - start, 100); // no waiting for bytes that will never come
}

TEST_F(Engine, BytesBeyondTheAnnouncedLengthFailTheAttempt)
{
    // The frame itself is complete and its checksum is right; the single byte after it is enough
    // to reject the reply.
    peer->queue(Reply::bytes(dataReply(QByteArray::fromHex("0102")) + '\x00'));
    peer->queue(Reply::bytes(dataReply(QByteArray::fromHex("0102"))));
    EXPECT_EQ(read().code, 0);
    EXPECT_EQ(peer->requests(), 2);
}

// --------------------------------------------------- request entry checks

TEST_F(Engine, RequestsNeedAnOpenPortAndADefinedFlow)
{
    const Result noFlow = outcomeOf([&] { return q->SendFrame(9, 0x5A, 0x00); });
    EXPECT_EQ(noFlow.code, QLerr_flownotdefined);
    EXPECT_EQ(noFlow.text, QStringLiteral("Flow 0x09 not defined"));

    // Closing the port keeps the flow definitions. The infrared tests rely on this when they
    // reopen the port and send without defining flow 3 again.
    q->CloseCom();
    const Result closed = read();
    EXPECT_EQ(closed.code, QLerr_devicenotopened);
    EXPECT_EQ(closed.text, QStringLiteral("Serial device not opened"));
    EXPECT_EQ(closed.source, QStringLiteral("Quilink"));

    // Without raising, the same call only returns the number.
    q->setRaiseErrors(false);
    // Called directly rather than through outcomeOf, which would hide whether the number was
    // returned or raised.
    EXPECT_EQ(q->SendFrame(3, 0x5C, 0x00, kReadData), QLerr_devicenotopened);
    EXPECT_EQ(peer->requests(), 0);
}

TEST_F(Engine, RequestCarriesTheFlowsTypeIdAndIsFramedOnce)
{
    peer->queue(Reply::ack());
    EXPECT_EQ(read().code, 0);
    ASSERT_EQ(port->writes().size(), 1); // a plain line gets the frame in one chunk
    // The count 07 00 and the checksum 87 FF are both low byte first. The bytes before the
    // checksum add up to 0x78, and 0xFFFF - 0x78 = 0xFF87.
    EXPECT_EQ(port->writes().first(), QByteArray::fromHex("02030B005C07000100000000040087FF"));
}

TEST_F(Engine, TooManyRequestDataFailBeforeSending)
{
    // The two-byte count field could express 32768, so it is the control's own limit that refuses
    // this request, not the frame format.
    const Result r =
        outcomeOf([&] { return q->SendFrame(3, 0xDC, 0x00, QByteArray(32768, '\0')); });
    EXPECT_EQ(r.code, 6);
    EXPECT_EQ(r.source, QStringLiteral("Quilink"));
    EXPECT_TRUE(port->writes().isEmpty());
    // A request refused before sending says nothing about the instrument, so the flow stays
    // connected.
    EXPECT_TRUE(q->FlowIsConnected(3));
}

TEST_F(Engine, LastReplyDataAreEmptiedWhenTheNextRequestStarts)
{
    peer->queue(Reply::bytes(dataReply(QByteArray::fromHex("0A"))));
    EXPECT_EQ(read().code, 0);
    EXPECT_EQ(q->LastRcvFrame(), QByteArray::fromHex("0A"));
    // An ENQ brings no data of its own, so a leftover 0A would look like the answer to this
    // request.
    peer->queue(Reply::enq(0x21));
    read();
    EXPECT_TRUE(q->LastRcvFrame().isEmpty());
}

TEST_F(Engine, SuccessRaisesFrameCompletedWithTheAddress)
{
    QSignalSpy spy(q.get(), &Quilink::FrameCompletedOK);
    peer->queue(Reply::ack());
    read();
    // Four NAKs use up all attempts, so the second request fails and must not add a signal.
    peer->queue(Reply::nak(), 4);
    read();
    // Must stop the test on failure, because the next line reads the first entry of the list.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().value<quint8>(), 3);
}

// ---------------------------------------------------------- infrared send

TEST_F(Engine, InfraredSendsByteByByte)
{
    q->CloseCom();
    q->setInfrared(true);
    ASSERT_EQ(q->OpenCom(), 0);
    port->clearTimeline();
    // One ACK is enough: the peer collects the single bytes and answers only once the frame is
    // whole.
    peer->queue(Reply::ack());
    EXPECT_EQ(read().code, 0);
    const QList<QByteArray> writes = port->writes();
    // Seven header bytes, seven data bytes and two checksum bytes, each written separately.
    ASSERT_EQ(writes.size(), 16);
    for (const QByteArray &w : writes)
        EXPECT_EQ(w.size(), 1);
}

TEST_F(Engine, InfraredWithDsrStuckOnFailsWithoutSending)
{
    q->CloseCom();
    q->setInfrared(true);
    ASSERT_EQ(q->OpenCom(), 0);
    port->clearTimeline();
    // Set after opening, so that it is the sending and not the opening that meets the stuck line.
    port->setDsr(true);
    const qint64 start = port->nowMs();
    const Result r = read();
    // The line is checked before each attempt's first byte, so the reply limit never comes into
    // play; the error is about sending, not a timeout.
    EXPECT_EQ(r.code, QLerr_DSRerror);
    EXPECT_EQ(r.text, QStringLiteral("Serial TX line not ready"));
    EXPECT_TRUE(port->writes().isEmpty());
    EXPECT_FALSE(q->FlowIsConnected(3));
    // Four attempts, each ending a little after one second.
    EXPECT_GT(port->nowMs() - start, 4000);
    EXPECT_LT(port->nowMs() - start, 4100);
}

// -------------------------------------------------------- write transaction

TEST_F(Engine, WriteStatusDecidesTheWrite)
{
    struct Case {
        QByteArray statusReply; // the answer to 5A03
        qint32 code;
        const char *text;
    };
    // A status of 0 is success, 1 to 4 each have their own error, and another value such as 7 is
    // reported with its number. When the status reply is a bare ACK or a frame with no data, the
    // code shown is 0xFF.
    const QList<Case> cases = {
        {dataReply(QByteArray(1, 0)), 0, ""},
        {dataReply(QByteArray(1, 1)), QLerrRESP_WRITETOREADONLY,
         "Write command (0xDC00) to a read-only parameter on instrument addr : 0x03"},
        {dataReply(QByteArray(1, 2)), QLerrRESP_PERIPHERROR,
         "Write failure command (0xDC00) on instrument addr : 0x03"},
        {dataReply(QByteArray(1, 3)), QLerrRESP_STATUSERROR,
         "Unexpected command (0xDC00) on instrument addr : 0x03"},
        {dataReply(QByteArray(1, 4)), QLerrRESP_OUTOFRANGE,
         "Parameter(s) out of range value command (0xDC00) on instrument addr : 0x03"},
        {dataReply(QByteArray(1, 7)), QLerrRESP_NOTDEFINED,
         "Response error code : 0x07 on instrument addr : 0x03"},
        // A status reply without data tells nothing: never read past its end.
        {QByteArray(1, '\x06'), QLerrRESP_NOTDEFINED,
         "Response error code : 0xFF on instrument addr : 0x03"},
        {dataReply({}), QLerrRESP_NOTDEFINED,
         "Response error code : 0xFF on instrument addr : 0x03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A new spy for each case, so its count starts at zero.
        QSignalSpy spy(q.get(), &Quilink::FrameCompletedOK);
        port->clearTimeline();
        const int before = peer->requests();
        // The replies are used in order: the ACK answers the write command, the next one the
        // status request that follows it.
        peer->queue(Reply::ack());
        peer->queue(Reply::bytes(c.statusReply));
        const Result r = outcomeOf(
            [&] { return q->SendTXFrame_wresponse(3, 0xDC, 0x00, QByteArray::fromHex("0200")); });
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.text, QString::fromLatin1(c.text));
        // A successful write takes two requests but raises the signal once. A write whose command
        // was acknowledged but whose status is bad raises none.
        EXPECT_EQ(spy.count(), c.code == 0 ? 1 : 0);
        // The status request must have been sent before its frame can be compared. Its bytes
        // before the checksum add up to 0x6D, and 0xFFFF - 0x6D = 0xFF92, sent as 92 FF.
        ASSERT_EQ(peer->requests(), before + 2);
        // The status request: 5A03 to the same address with the flow's type ID.
        EXPECT_EQ(peer->frames().last(), QByteArray::fromHex("02030B035A000092FF"));
        // A bad status is still an answer, so the flow stays connected, which the next case needs
        // in order to send at all.
        EXPECT_TRUE(q->FlowIsConnected(3));
    }
}

TEST_F(Engine, WriteOfAReadCommandSendsNothing)
{
    const Result r = outcomeOf([&] { return q->SendTXFrame_wresponse(3, 0x5C, 0x00); });
    EXPECT_EQ(r.code, QLerr_nottxcommand);
    EXPECT_EQ(r.text,
              QStringLiteral("Command 0x5C00 can't perform write operation on instrument addr : 0x03"));
    // Stricter than counting writes: not even the discarding of old input may happen.
    EXPECT_TRUE(port->timeline().isEmpty());
}

TEST_F(Engine, FailedWriteCommandSkipsTheStatusRequest)
{
    // Only the write command has a reply. A status request would meet silence and raise the count
    // above one.
    peer->queue(Reply::enq(0x22));
    const Result r = outcomeOf([&] { return q->SendTXFrame_wresponse(3, 0xDF, 0x02, "\x01"); });
    EXPECT_EQ(r.code, QLerrFAIL_ERRORNUMBERDATA);
    EXPECT_EQ(peer->requests(), 1);
}

// ------------------------------------------------------ cancel and exiting

TEST_F(Engine, CancelBetweenRequestsHasNoEffect)
{
    // A cancel applies to a request in progress. It is not remembered, so the request that follows
    // runs normally.
    q->CancelSendFrame();
    peer->queue(Reply::ack());
    EXPECT_EQ(read().code, 0);
}

TEST_F(Engine, CancelDuringAWaitNeedsPermittedEvents)
{
    // The analyser answers after half a second; the host cancels meanwhile.
    peer->setFallback(Reply::bytes(QByteArray(1, '\x06'), 500));

    // The zero timer fires only when events are processed, so it cannot run before read has
    // started.
    QTimer::singleShot(0, q.get(), [&] { q->CancelSendFrame(); });
    EXPECT_EQ(read().code, 0); // no window events ran: the cancel waited
    // Lets the first timer fire now, while no request is running and its cancel has no effect.
    // Left pending, it would fire during the second request and blur what that one tests.
    QCoreApplication::processEvents();

    // With events permitted, the wait for the reply lets the second timer fire, and the cancel
    // ends the request before the ACK arrives at 500 ms.
    q->setPermitsEvents(true);
    QTimer::singleShot(0, q.get(), [&] { q->CancelSendFrame(); });
    const Result r = read();
    EXPECT_EQ(r.code, QLerr_cancelledsend);
    EXPECT_EQ(r.text, QStringLiteral("Operation cancelled"));
    EXPECT_TRUE(q->FlowIsConnected(3));
}

TEST_F(Engine, HostClosingDuringAWaitAbortsTheRequest)
{
    // Declared before hosted, so it is destroyed after it and outlives the control that was given
    // its address.
    QObject host;
    auto owned = std::make_unique<FakeSerialPort>();
    FakeSerialPort *p = owned.get();
    Quilink hosted(std::move(owned), &host);
    FakePeer scripted(*p);
    scripted.setFallback(Reply::bytes(QByteArray(1, '\x06'), 500));
    hosted.OpenCom();
    hosted.Defineflow(3, 0x0B);
    hosted.setPermitsEvents(true);
    // Posting only queues the event, and the queue takes ownership of it. It is delivered during
    // the wait for the reply, which is why events must be permitted first.
    QCoreApplication::postEvent(&host, new QEvent(QEvent::Close));
    const Result r = outcomeOf([&] { return hosted.SendFrame(3, 0x5A, 0x01); });
    EXPECT_EQ(r.code, QLerr_abortsend);
    EXPECT_EQ(r.text, QStringLiteral("Operation aborted by exiting application"));
    // Like a cancel, the abort comes from the host's side and does not count as a failure of the
    // instrument.
    EXPECT_TRUE(hosted.FlowIsConnected(3));
}

} // namespace
