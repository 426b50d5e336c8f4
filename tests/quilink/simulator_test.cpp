// The link control on a real serial line: the simulated analyser on a
// pseudo-terminal, reached through the port table of Config.ini.
#include "fake_peer.h"
#include "quilink/quilink.h"
#include "tests/support/test_folder.h"
#include "tools/sim/analysersim.h"
#include "tools/sim/simfuels.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Data of a 5C00 read: the device, the start as four bytes and the count as two, both low byte
// first. Device 1, start 392 (0x188) and count 2 give 01 88 01 00 00 02 00. No range is checked
// here, so tests can ask for memory that does not exist.
QByteArray readRequest(quint8 device, quint32 start, quint16 count)
{
    QByteArray d;
    d.append(char(device));
    for (int i = 0; i < 4; ++i)
        d.append(char((start >> (8 * i)) & 0xFF));
    d.append(char(count & 0xFF));
    d.append(char(count >> 8));
    return d;
}

class OverPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters. The analyser has to run before its port path is known, and the path
        // must be in Config.ini before COM 12 can be opened. A failed ASSERT in SetUp keeps the
        // test body from running against a closed port.
        QString error;
        ASSERT_TRUE(analyser.start(&error)) << error.toStdString();
        // Any COM number may be mapped, also one above the nine the options offer.
        folder.write(QStringLiteral("Config.ini"),
                     "[Ports]\n12=" + analyser.portPath().toLocal8Bit() + "\n");
        q.setComPort(12);
        ASSERT_EQ(q.OpenCom(), 0);
        // Address 0 and type 10 match the analyser constructed below. A flow with another type
        // would have its requests answered with an ID failure.
        ASSERT_EQ(q.Defineflow(0, 10), 0);
    }

    Result call(std::function<qint32()> f) { return outcomeOf(f); }
    Result read(quint8 device, quint32 start, quint16 count)
    {
        // Device memory is read with command 5C00. The result holds the code and text of the
        // outcome; the bytes themselves are fetched afterwards with q.LastRcvFrame().
        return outcomeOf([&] { return q.SendFrame(0, 0x5C, 0x00, readRequest(device, start, count)); });
    }
    Result write(quint8 cmdh, quint8 cmdl, const QByteArray &data)
    {
        // Writes go through the call that also asks for the write status, so one write normally
        // costs two frames, and a refusal by status arrives as an error code.
        return outcomeOf([&] { return q.SendTXFrame_wresponse(0, cmdh, cmdl, data); });
    }

    // Members are destroyed in reverse order: the link control goes first, while the analyser at
    // the other end and the folder with Config.ini still exist. Keep q last.
    TestFolder folder;
    sim::Analyser analyser{10, 0};
    Quilink q;
};

TEST_F(OverPty, AnalyserIsIdentifiedAndItsMemoryRead)
{
    // The flow on address 0 must be released before it can be defined with another type. Type 255
    // lets the identify request be answered before the analyser's own type is known; the reply is
    // that type, 10, which the flow then takes over.
    q.Releaseflow(0);
    q.Defineflow(0, 255);
    ASSERT_EQ(call([&] { return q.SendFrame(0, 0x5A, 0x00); }).code, 0);
    EXPECT_EQ(q.LastRcvFrame(), QByteArray(1, char(10)));

    q.Releaseflow(0);
    q.Defineflow(0, 10);
    ASSERT_TRUE(analyser.loadMemory(sim::Configuration, QByteArray::fromHex("2C01"), 392));
    ASSERT_EQ(read(sim::Configuration, 392, 2).code, 0);
    EXPECT_EQ(q.LastRcvFrame(), QByteArray::fromHex("2C01"));
    // 16352 + 32 = 16384, so this is the last full block of the tag sector and ends exactly at its
    // limit.
    ASSERT_EQ(read(sim::Tags, 16352, 32).code, 0);
    EXPECT_EQ(q.LastRcvFrame(), QByteArray(32, '\xFF')); // nothing stored yet

    ASSERT_EQ(call([&] { return q.SendFrame(0, 0x5A, 0x01); }).code, 0);
    EXPECT_EQ(q.LastRcvFrame(), QByteArray("V1.00"));
    // One request each for identify, the two reads and the version. A higher count would mean that
    // something was sent again unnoticed.
    EXPECT_EQ(analyser.requestCount(), 4);
}

TEST_F(OverPty, WritesReachTheAnalyser)
{
    // DF02 with 01 switches to remote and DF01 with 02 opens the write transaction that the memory
    // write below needs. DF00 closes it again further down.
    ASSERT_EQ(write(0xDF, 0x02, QByteArray::fromHex("01")).code, 0);
    EXPECT_TRUE(analyser.isRemote());
    ASSERT_EQ(write(0xDF, 0x01, QByteArray::fromHex("02")).code, 0);
    EXPECT_TRUE(analyser.inWriteTransaction());
    EXPECT_EQ(analyser.writeTransactionValue(), 2);

    const QByteArray tag = QByteArray::fromHex("5501414243");
    // The data is device 02, start 00 04 00 00 (0x400 = 1024) and then the five tag bytes. It
    // carries no count; the length of the data gives it.
    ASSERT_EQ(write(0xDC, 0x00, QByteArray::fromHex("0200040000") + tag).code, 0);
    EXPECT_EQ(analyser.memory(sim::Tags, 1024, 5), tag);
    ASSERT_EQ(analyser.memoryWrites().size(), 1);
    EXPECT_EQ(analyser.memoryWrites().first().start, 1024u);

    // A write past the end of the tag sector is refused by its status.
    const Result past = write(0xDC, 0x00, QByteArray::fromHex("02FF3F0000") + tag);
    // The start FF 3F 00 00 is 0x3FFF = 16383, the last byte of the 16384 in the sector, so five
    // bytes would run four past the end.
    EXPECT_EQ(past.code, QLerrRESP_OUTOFRANGE);

    ASSERT_EQ(write(0xDF, 0x00, QByteArray()).code, 0);
    EXPECT_FALSE(analyser.inWriteTransaction());

    // A status injected for the next write-status reply decides that write.
    analyser.injectWriteStatus(2);
    // The same write is sent twice. The injected status 2 fails the first and is then used up, so
    // the second succeeds.
    EXPECT_EQ(write(0xDF, 0x02, QByteArray::fromHex("00")).code, QLerrRESP_PERIPHERROR);
    EXPECT_EQ(write(0xDF, 0x02, QByteArray::fromHex("00")).code, 0);

    // 31 December 2009, 23:59.
    ASSERT_EQ(write(0xDE, 0x00, QByteArray::fromHex("1F0C09173B")).code, 0);
    // The five bytes are day, month, year, hour and minute in binary: 1F 0C 09 17 3B is 31, 12, 9,
    // 23, 59. The year counts from 2000.
    EXPECT_EQ(analyser.clock().date(), QDate(2009, 12, 31));
    ASSERT_EQ(call([&] { return q.SendFrame(0, 0x5E, 0x00); }).code, 0);
    // Four bytes are compared: day, month, year and hour.
    EXPECT_EQ(q.LastRcvFrame().left(4), QByteArray::fromHex("1F0C0917"));
}

TEST_F(OverPty, AnalyserRefusesWhatItCannotDo)
{
    struct Case {
        const char *name;
        std::function<qint32()> request;
        qint32 code;
    };
    // Refusals come in two kinds. A failure reply answers the request itself, as when 2040 + 16 =
    // 2056 runs past the 2048 bytes of device 1, or when 2000 bytes are asked for at once from a
    // device that is large enough. A write status refuses data that is well formed: the date of
    // four bytes fails on its count, while 30 February has all five and fails as out of range.
    const Case cases[] = {
        {"unknown command", [&] { return q.SendFrame(0, 0x5A, 0x07); }, QLerrFAIL_CMDUNKNOW},
        {"read past the device", [&] { return q.SendFrame(0, 0x5C, 0x00, readRequest(1, 2040, 16)); },
         QLerrFAIL_ERRORNUMBERDATA},
        {"read request too short", [&] { return q.SendFrame(0, 0x5C, 0x00, "\x01"); },
         QLerrFAIL_ERRORNUMBERDATA},
        {"more than the analyser's buffer", [&] { return q.SendFrame(0, 0x5C, 0x00, readRequest(3, 0, 2000)); },
         QLerrFAIL_TOOMANYDATAFORFLOW},
        {"bad date", [&] { return q.SendTXFrame_wresponse(0, 0xDE, 0x00, QByteArray::fromHex("1E020900")); },
         QLerrFAIL_ERRORNUMBERDATA},
        {"30 February", [&] { return q.SendTXFrame_wresponse(0, 0xDE, 0x00, QByteArray::fromHex("1E02090000")); },
         QLerrRESP_OUTOFRANGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcomeOf(c.request).code, c.code);
        // A refusal is still an answer, so the flow must stay connected. The next case relies on
        // that, as nothing reconnects it here.
        EXPECT_TRUE(q.FlowIsConnected(0));
    }

    // The type ID of the flow must be the analyser's.
    q.Releaseflow(0);
    q.Defineflow(0, 11);
    const Result wrongType = read(1, 0, 1);
    EXPECT_EQ(wrongType.code, QLerrFAIL_ID);
    EXPECT_EQ(wrongType.text, QStringLiteral("Incorrect ID code (0x0B) on instrument addr : 0x00"));
}

TEST_F(OverPty, InjectedFaultsAreRetriedOrReported)
{
    // The requests column counts the frames that reached the analyser, which tells a retried fault
    // from one that is reported at once.
    struct Case {
        const char *name;
        std::function<void()> inject;
        qint32 code;
        int requests;
    };
    // A request is sent at most four times in a row against NAKs: two NAKs leave the third try to
    // succeed, four use up the tries. A busy reply starts the count afresh, so 3 NAKs + busy + 3
    // NAKs + the good reply make 8 requests; with a single running count the fifth frame would
    // have ended it. Failure replies such as a wrong type code are final and take one request.
    const Case cases[] = {
        {"two NAKs", [&] { analyser.injectFault(sim::Fault::Nak, 2); }, 0, 3},
        {"four NAKs", [&] { analyser.injectFault(sim::Fault::Nak, 4); }, QLerr_nakerror, 4},
        {"busy, then NAKs", [&] {
             analyser.injectFault(sim::Fault::Nak, 3);
             analyser.injectFault(sim::Fault::Busy);
             analyser.injectFault(sim::Fault::Nak, 3);
         }, 0, 8},
        {"bad checksum", [&] { analyser.injectFault(sim::Fault::BadChecksum); }, 0, 2},
        {"garbage", [&] { analyser.injectFault(sim::Fault::Garbage); }, 0, 2},
        {"silence", [&] { analyser.injectFault(sim::Fault::Silence); }, 0, 2},
        {"wrong type code", [&] { analyser.injectFault(sim::Fault::WrongTypeCode); }, QLerrFAIL_ID, 1},
        {"unknown command", [&] { analyser.injectFault(sim::Fault::UnknownCommand); },
         QLerrFAIL_CMDUNKNOW, 1},
        {"failure code 23", [&] { analyser.injectFailureCode(0x23); }, QLerrFAIL_TOOMANYDATAFORFLOW, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        analyser.clearRequests();
        c.inject();
        const Result r = read(3, 0, 32);
        EXPECT_EQ(r.code, c.code) << r.text.toStdString();
        EXPECT_EQ(analyser.requestCount(), c.requests);
        if (c.code == 0) {
            // Device 3 holds nothing yet and reads as 0xFF. This shows that a retried read
            // delivers the good reply and not remains of the damaged one.
            EXPECT_EQ(q.LastRcvFrame(), QByteArray(32, '\xFF'));
        }
        // Both the state of the flow and any fault not yet used up are reset, so that no case can
        // decide the outcome of the next.
        q.SetFlowConnected(0);
        analyser.clearFaults();
    }
}

TEST_F(OverPty, BusyAnalyserIsWaitedFor)
{
    analyser.setBusyFor(300);
    ASSERT_EQ(read(1, 0, 4).code, 0);
    // How often a busy analyser is asked again depends on timing, so the check is a lower bound:
    // at least one busy reply and the final good one.
    EXPECT_GE(analyser.requestCount(), 2);

    // With no waiting time allowed, a busy analyser has to end the request with an error. The busy
    // period of 1500 is far longer than the exchange takes, so it cannot run out first.
    q.setBusyTimeout(0);
    analyser.setBusyFor(1500);
    const Result r = read(1, 0, 4);
    EXPECT_EQ(r.code, QLerr_busytoolong);
    EXPECT_EQ(r.text, QStringLiteral("Command 0x5C00 failed due to a BUSY timeout on instrument addr : 0x00"));
}

TEST_F(OverPty, PausesShorterThanTheReplyLimitAreWaitedOut)
{
    // With 500 as half the limit, the limit is 1000. The single request counted below proves that
    // the pause was waited out and not covered by a second try.
    analyser.pauseReply(3, 500); // half the limit
    ASSERT_EQ(read(1, 0, 16).code, 0);
    EXPECT_EQ(analyser.requestCount(), 1);
    EXPECT_EQ(q.LastRcvFrame(), QByteArray(16, '\0'));

    // A pause longer than the limit ends the attempt; the request is sent again.
    analyser.clearRequests();
    // 1300 lies beyond the limit of 1000. The data must still be right at the end, so bytes of the
    // abandoned reply may not leak into the next one.
    analyser.pauseReply(3, 1300);
    ASSERT_EQ(read(1, 0, 16).code, 0);
    EXPECT_GE(analyser.requestCount(), 2);
    EXPECT_EQ(q.LastRcvFrame(), QByteArray(16, '\0'));
}

TEST_F(OverPty, CutLinkTimesOutUntilItIsBack)
{
    analyser.cutLinkAfter(5); // the reply breaks off inside its header
    // Mended while the first try waits for the rest of its reply.
    std::thread mend([&] {
        QElapsedTimer limit; // bounds a failure only
        limit.start();
        // Both conditions are needed: a request must have arrived, and its reply must have been
        // broken off. Restoring the link before that would mend nothing. The loop sleeps between
        // looks and gives up after 10 seconds, so a failure cannot hang the test.
        while (!(analyser.requestCount() > 0 && analyser.linkIsCut()) && limit.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        analyser.restoreLink();
    });
    const Result r = read(1, 0, 8);
    // The thread uses the fixture and must be joined before the test ends; destroying a
    // std::thread that is still joinable terminates the program.
    mend.join();
    EXPECT_EQ(r.code, 0);
    // The first try is lost with its half reply and the second runs over the restored link.
    EXPECT_EQ(analyser.requestCount(), 2);
}

TEST_F(OverPty, AHungUpLineFailsEveryRequestAfterIt)
{
    analyser.hangUpAfter(5); // the reply breaks off inside its header; the line is gone
    const Result first = read(1, 0, 8);
    // Which error is reported is left open; what counts is that the call returns with one and does
    // not wait for ever.
    EXPECT_NE(first.code, 0);
    EXPECT_TRUE(analyser.hungUp());
    // The flow connected again: the request goes out on a line that is no more.
    q.SetFlowConnected(0);
    const Result second = read(1, 0, 8);
    EXPECT_NE(second.code, 0);
    // The count stays at 1 because the second request cannot reach the analyser any more.
    EXPECT_EQ(analyser.requestCount(), 1);
}

TEST_F(OverPty, TimedWireCarriesTheSameBytes)
{
    // The wire is timed at a baud rate here. Sixteen different byte values make a lost, doubled or
    // swapped byte visible in the comparison.
    analyser.setWireBaud(115200);
    const QByteArray image = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");
    analyser.loadMemory(sim::Calibration, image, 100);
    ASSERT_EQ(read(0, 100, 16).code, 0);
    EXPECT_EQ(q.LastRcvFrame(), image);
}

} // namespace

namespace {

TEST(SimulatedAnalyser, DevicesAreSizedByModel)
{
    // The measures sector alone depends on the model. Types 14 and 15 differ by a single byte,
    // 65535 against 65536, so the exact sizes matter and must not be rounded.
    struct Case {
        quint8 type;
        qint64 measures;
    } cases[] = {{10, 16384}, {11, 16384}, {12, 589823}, {13, 589823}, {14, 65535},
                 {15, 65536}, {16, 16384}, {19, 16384}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        // This analyser is not started: sizes and memory can be used without a port.
        sim::Analyser a{c.type, 0};
        EXPECT_EQ(a.deviceSize(sim::Calibration), 2048);
        EXPECT_EQ(a.deviceSize(sim::Configuration), 2048);
        EXPECT_EQ(a.deviceSize(sim::Tags), 16384);
        EXPECT_EQ(a.deviceSize(sim::Measures), c.measures);
    }
}

TEST(SimulatedAnalyser, MemoryStartsEmptyAndTakesImages)
{
    sim::Analyser a{10, 0};
    EXPECT_EQ(a.memory(sim::Calibration), QByteArray(2048, '\0'));
    EXPECT_EQ(a.memory(sim::Tags), QByteArray(16384, '\xFF'));
    EXPECT_EQ(a.memory(sim::Measures), QByteArray(16384, '\xFF'));

    // 16381 + 3 = 16384 fills the sector to its last byte. Four bytes from the same place would
    // need 16385, and the load is refused as a whole, not cut short.
    EXPECT_TRUE(a.loadMemory(sim::Measures, "abc", 16381));
    EXPECT_FALSE(a.loadMemory(sim::Measures, "abcd", 16381)); // past the end: nothing changes
    // The literal is split because a hex escape takes every hex digit that follows; "\xFFabc"
    // would be read as one oversized character.
    EXPECT_EQ(a.memory(sim::Measures, 16380, 4), QByteArray("\xFF" "abc"));

    // Another model keeps what fits and fills the rest as empty.
    a.setTypeCode(15);
    ASSERT_EQ(a.deviceSize(sim::Measures), 65536);
    // The three old bytes end at 16383. Byte 16384 is the first that the larger model adds, and it
    // reads as 0xFF.
    EXPECT_EQ(a.memory(sim::Measures, 16381, 4), QByteArray("abc\xFF"));
    a.setTypeCode(10);
    EXPECT_EQ(a.deviceSize(sim::Measures), 16384);
}

} // namespace

// What an upload and a fuel download need of the simulated analyser: memory
// writes kept for a later read, write faults, and a fuel table.
namespace {

QByteArray writeRequest(quint8 device, quint32 start, const QByteArray &bytes)
{
    // Same head as a read request, device and start low byte first, but with the bytes to write in
    // place of a count. Start 1024 gives 00 04 00 00 after the device.
    QByteArray d;
    d.append(char(device));
    for (int i = 0; i < 4; ++i)
        d.append(char((start >> (8 * i)) & 0xFF));
    return d + bytes;
}

class Memory : public OverPty {
protected:
    // The analyser answers as a model of the type code.
    void becomeType(quint8 type)
    {
        // Analyser and flow have to change together; if one kept the old type, each request would
        // fail with an ID error. The flow is released first because address 0 is already defined.
        analyser.setTypeCode(type);
        q.Releaseflow(0);
        q.Defineflow(0, type);
    }
    Result writeMemory(quint8 device, quint32 start, const QByteArray &bytes)
    {
        return write(0xDC, 0x00, writeRequest(device, start, bytes));
    }
    void openForWriting()
    {
        // Remote control first, then the transaction. A failed ASSERT leaves this helper and not
        // the calling test, which then goes on and fails at its first write.
        ASSERT_EQ(write(0xDF, 0x02, QByteArray(1, '\x01')).code, 0);
        ASSERT_EQ(write(0xDF, 0x01, QByteArray(1, '\x02')).code, 0);
    }
    // A device read through the link in 32-byte blocks, as a download reads.
    QByteArray readDevice(quint8 device, qint64 size)
    {
        QByteArray out;
        for (qint64 p = 0; p < size; p += 32) {
            // The last block may be shorter than 32 bytes, so a size that is no multiple of 32 is
            // not read past its end.
            const quint16 n = quint16(std::min<qint64>(32, size - p));
            const Result r = read(device, quint32(p), n);
            // A fatal ASSERT needs a function returning void, hence EXPECT and a break. After a
            // failed read the result is short, and the comparison in the caller fails as well.
            EXPECT_EQ(r.code, 0) << r.text.toStdString();
            if (r.code != 0)
                break;
            out += q.LastRcvFrame();
        }
        return out;
    }
};

TEST_F(Memory, TagSectorWrittenAsAnUploadWritesIsReadBackByADownload)
{
    for (quint8 type : {quint8(10), quint8(12)}) {
        SCOPED_TRACE(int(type));
        becomeType(type);
        // Changing the type keeps memory that fits, so without this the image of the first type
        // would still be there for the second.
        analyser.fillMemory(sim::Tags, 0xFF);
        // Two tags in an otherwise free sector.
        QByteArray image(16384, '\xFF');
        for (int i = 0; i < 169; ++i) {
            // The pattern of the first tag depends on the type, so the two rounds write different
            // images. The cast keeps the low byte of each value.
            image[1024 + i] = char(i * 7 + type);
            image[1280 + i] = char(255 - i);
        }
        openForWriting();
        const int writesBefore = int(analyser.memoryWrites().size());
        // Inside this loop body q is the write position and hides the link control; the helpers go
        // on using the member.
        int q = 0;
        // The loop stops while at least one byte is left, so the closing write is never empty,
        // even for a size that is a multiple of 27. For 16384 it makes 606 writes of 27 bytes and
        // ends at 606 * 27 = 16362; the remaining 22 bytes are the 607th write.
        for (; q <= image.size() - 1 - 27; q += 27)
            ASSERT_EQ(writeMemory(sim::Tags, quint32(q), image.mid(q, 27)).code, 0) << q;
        ASSERT_EQ(writeMemory(sim::Tags, quint32(q), image.mid(q)).code, 0);
        ASSERT_EQ(write(0xDF, 0x00, QByteArray()).code, 0);
        ASSERT_EQ(write(0xDF, 0x02, QByteArray(1, '\0')).code, 0);

        // The analyser keeps its list of writes over both types, so the ones from before this
        // round are skipped.
        const QList<sim::MemoryWrite> writes = analyser.memoryWrites().mid(writesBefore);
        ASSERT_EQ(writes.size(), 607);
        EXPECT_EQ(writes.last().start, 16362u);
        EXPECT_EQ(writes.last().bytes.size(), 22);
        EXPECT_EQ(analyser.memory(sim::Tags), image);
        EXPECT_EQ(readDevice(sim::Tags, 16384), image);
    }
}

TEST_F(Memory, MemoryIsWrittenOnlyInsideAWriteTransaction)
{
    const QByteArray tag = QByteArray::fromHex("550141");
    // Outside a transaction the write is answered with a status error and changes nothing. The
    // same request succeeds once the transaction is open, so the transaction alone makes the
    // difference.
    EXPECT_EQ(writeMemory(sim::Tags, 1024, tag).code, QLerrRESP_STATUSERROR);
    openForWriting();
    EXPECT_EQ(writeMemory(sim::Tags, 1024, tag).code, 0);
    ASSERT_EQ(write(0xDF, 0x00, QByteArray()).code, 0);
    EXPECT_EQ(writeMemory(sim::Tags, 2048, tag).code, QLerrRESP_STATUSERROR);
    EXPECT_EQ(analyser.memory(sim::Tags, 1024, 3), tag);
    EXPECT_EQ(analyser.memory(sim::Tags, 2048, 3), QByteArray(3, '\xFF'));
    // Of the three attempts one was accepted, and refused writes are not recorded.
    EXPECT_EQ(analyser.memoryWrites().size(), 1);
}

TEST_F(Memory, WriteFaultsStrikeTheChosenRequest)
{
    struct Case {
        const char *name;
        std::function<void()> inject;
        qint32 code;          // of the fourth write
        bool fourthStored;
        int fourthRequests;   // frames the fourth write took, its status request included
    };
    // The 3 in each injection lets three writes pass and strikes the fourth. An undisturbed write
    // takes two frames, the write and its status request. Two NAKs add two, a garbled or busy
    // reply adds one, and a refusal by status still takes both. A failure report ends the write at
    // its first frame, so no status is asked for.
    const Case cases[] = {
        {"refused", [&] { analyser.refuseMemoryWrites(2, 3); }, QLerrRESP_PERIPHERROR, false, 2},
        {"out of range", [&] { analyser.refuseMemoryWrites(4, 3); }, QLerrRESP_OUTOFRANGE, false, 2},
        {"two NAKs", [&] { analyser.injectFaultOn(0xDC00, sim::Fault::Nak, 3, 2); }, 0, true, 4},
        {"garbled reply", [&] { analyser.injectFaultOn(0xDC00, sim::Fault::BadChecksum, 3); }, 0, true, 3},
        {"busy", [&] { analyser.injectFaultOn(0xDC00, sim::Fault::Busy, 3); }, 0, true, 3},
        {"failure report", [&] { analyser.injectFaultOn(0xDC00, sim::Fault::UnknownCommand, 3); },
         QLerrFAIL_CMDUNKNOW, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        analyser.clearFaults();
        analyser.fillMemory(sim::Tags, 0xFF);
        openForWriting();
        c.inject();
        // Blocks of 27 bytes at 0, 27 and 54, filled with 0, 1 and 2. They must succeed, which
        // shows that the fault does not strike early.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(writeMemory(sim::Tags, quint32(27 * i), QByteArray(27, char(i))).code, 0);
        // Cleared after the first three writes, so the count below covers the fourth alone.
        analyser.clearRequests();
        const Result fourth = writeMemory(sim::Tags, 81, QByteArray(27, '\x03'));
        EXPECT_EQ(fourth.code, c.code) << fourth.text.toStdString();
        EXPECT_EQ(analyser.requestCount(), c.fourthRequests);
        EXPECT_EQ(analyser.memory(sim::Tags, 81, 27),
                  QByteArray(27, c.fourthStored ? '\x03' : '\xFF'));
        // The fault is spent: the next write goes through.
        q.SetFlowConnected(0);
        EXPECT_EQ(writeMemory(sim::Tags, 108, QByteArray(27, '\x04')).code, 0);
        EXPECT_EQ(analyser.memory(sim::Tags, 108, 27), QByteArray(27, '\x04'));
    }

    // A fault for one command leaves the others alone.
    analyser.clearFaults();
    analyser.injectFaultOn(0x5C00, sim::Fault::UnknownCommand);
    // The transaction opened in the last case is still open, since clearing faults does not end
    // it; otherwise this write would be refused.
    EXPECT_EQ(writeMemory(sim::Tags, 0, QByteArray(4, '\x05')).code, 0);
    EXPECT_EQ(read(sim::Tags, 0, 4).code, QLerrFAIL_CMDUNKNOW);
    q.SetFlowConnected(0);
    ASSERT_EQ(read(sim::Tags, 0, 4).code, 0);
    EXPECT_EQ(q.LastRcvFrame(), QByteArray(4, '\x05'));
}

// One fuel slot as the analyser lays it out, read back field by field.
struct SlotView {
    // All 18 bytes, including the zeros that fill up a short name.
    QByteArray name;
    // In slot order: park1, park2, parkl, parco2max, parfgj, parkgross, parknet, parh, parmh2o,
    // parQgross, parQnet.
    QList<float> coefficients;
    quint8 formulaType;
};

SlotView viewSlot(const QByteArray &config, int n)
{
    // Slots of 68 bytes start at 412: slot 1 is at 480. Within a slot the name takes bytes 0 to
    // 17, eleven floats take 18 to 61 and the formula type is byte 62. The caller must pass a
    // sector that reaches the end of slot n.
    const QByteArray slot = config.mid(412 + 68 * n, 68);
    SlotView v;
    v.name = slot.left(18);
    for (int i = 0; i < 11; ++i) {
        // The bits are put together low byte first, which works on a host of either byte order.
        // Each char goes through quint8 before it is widened; a signed char of 0x80 or more would
        // otherwise set all the higher bits.
        const quint32 bits = quint32(quint8(slot[18 + 4 * i])) | quint32(quint8(slot[19 + 4 * i])) << 8 |
                             quint32(quint8(slot[20 + 4 * i])) << 16 | quint32(quint8(slot[21 + 4 * i])) << 24;
        float f;
        // Copying the bits avoids reading a quint32 through a float pointer, which C++ does not
        // allow.
        std::memcpy(&f, &bits, 4);
        v.coefficients << f;
    }
    v.formulaType = quint8(slot[62]);
    return v;
}

TEST_F(Memory, FuelTableIsServedInTheConfigurationSectorOfBothFamilies)
{
    sim::Fuel gas;
    gas.name = QStringLiteral("Natural gas");
    gas.formulaType = 1;
    gas.park1 = 0.66f;
    gas.park2 = 0.009f;
    gas.parkl = 0.9f;
    gas.parco2max = 11.7f;
    gas.parfgj = 0.238f;
    gas.parkgross = 0.9f;
    gas.parh = 19.0f;
    gas.parmh2o = 9.59f;
    sim::Fuel wood = gas;
    wood.name = QStringLiteral("Granulés de bois et plus"); // longer than the analyser keeps
    wood.formulaType = 3;
    wood.parknet = 0.69f;
    wood.parQgross = 18.0f;
    wood.parQnet = -16.6f;

    for (quint8 type : {quint8(11), quint8(13)}) {
        SCOPED_TRACE(int(type));
        becomeType(type);
        // A zero background tells untouched bytes from free slots, which are filled with 0xFF.
        analyser.fillMemory(sim::Configuration, 0);
        ASSERT_TRUE(analyser.loadMemory(sim::Configuration, QByteArray::fromHex("2C01"), 392));
        ASSERT_TRUE(sim::loadFuels(analyser, {gas, wood}));
        const QByteArray config = readDevice(sim::Configuration, 2048);
        ASSERT_EQ(config.size(), 2048);

        const SlotView first = viewSlot(config, 0);
        EXPECT_EQ(first.name, QByteArray("Natural gas").leftJustified(18, '\0'));
        // Floats are compared exactly because they must come through bit for bit. Coefficients not
        // set in the fuel are stored as 0.
        EXPECT_EQ(first.coefficients,
                  QList<float>({0.66f, 0.009f, 0.9f, 11.7f, 0.238f, 0.9f, 0, 19.0f, 9.59f, 0, 0}));
        EXPECT_EQ(first.formulaType, 1);
        const SlotView second = viewSlot(config, 1);
        // Sixteen characters of the name are kept, and two zero bytes fill the field of 18. The
        // accented letter takes one byte, 0xE9, as in Latin-1, so cutting the name cannot split a
        // character.
        EXPECT_EQ(second.name, QByteArray("Granul\xE9s de bois").leftJustified(18, '\0'));
        EXPECT_EQ(second.coefficients.mid(6), QList<float>({0.69f, 19.0f, 9.59f, 18.0f, -16.6f}));
        EXPECT_EQ(second.formulaType, 3);
        // The third slot is free and ends the table; so are all later ones.
        EXPECT_EQ(config.mid(412 + 2 * 68, 8 * 68), QByteArray(8 * 68, '\xFF'));
        // The rest of the sector is untouched.
        EXPECT_EQ(config.mid(392, 2), QByteArray::fromHex("2C01"));
        // 412 + 10 * 68 = 1092 is the first byte after the ten slots.
        EXPECT_EQ(config.mid(1092), QByteArray(2048 - 1092, '\0'));
    }
}

TEST(SimulatedFuels, DefaultsComeFromTheProgramsFuelFile)
{
    QString why;
    const QList<sim::Fuel> defaults =
        sim::readFuels(builtAppDir() + QStringLiteral("/Fuels.mdb"), QStringLiteral("tabFuelsEng"), &why);
    // Fatal, because the checks that follow take the first and last fuel and index all ten.
    ASSERT_EQ(defaults.size(), 10) << why.toStdString();
    EXPECT_EQ(defaults.first().name, QStringLiteral("Natural gas"));
    EXPECT_EQ(defaults.first().park1, 0.66f);
    EXPECT_EQ(defaults.last().formulaType, 0);

    sim::Analyser a{10, 0};
    ASSERT_TRUE(sim::loadFuels(a, defaults));
    for (int n = 0; n < 10; ++n) // every slot in use
        EXPECT_EQ(quint8(a.memory(sim::Configuration, 412 + 68 * n + 62, 1)[0]),
                  defaults[n].formulaType);
    // A list that is too long is refused, and the table loaded before still begins with its first
    // fuel.
    EXPECT_FALSE(sim::loadFuels(a, defaults + defaults.mid(0, 1))); // eleven do not fit
    EXPECT_EQ(a.memory(sim::Configuration, 412, 11), QByteArray("Natural gas"));

    // A file that cannot be read gives an empty list and a reason in the last argument, so the
    // caller has to look at both.
    EXPECT_TRUE(sim::readFuels(QStringLiteral("/nonexistent/Fuels.mdb"), QStringLiteral("tabFuelsEng"), &why)
                    .isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

} // namespace
