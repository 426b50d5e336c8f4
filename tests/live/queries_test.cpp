// The instrument queries over the frame link, on the fake port with an
// analyser scripted to answer each request: the identification, the
// firmware version and its check, the cell codes.
#include "live/queries.h"
#include "live_fixture.h"
#include "platform/fakeserialport.h"
#include "tools/sim/simline.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace live;
using platform::FakeSerialPort;

namespace {

class Queries : public LiveTest {
protected:
    Queries()
    {
        auto p = std::make_unique<FakeSerialPort>();
        port = p.get();
        link = std::make_unique<LiveLink>(std::move(p));
        // The analyser answers every request after 20 ms, while it has
        // answers left; `requests` keeps what it heard.
        port->onWrite = [this](const QByteArray &bytes) {
            requests << bytes;
            if (!answers.isEmpty()) {
                const QByteArray reply = answers.takeFirst();
                if (!reply.isEmpty())
                    port->deliver(reply, 20);
            }
        };
    }
    void SetUp() override
    {
        LiveTest::SetUp();
        link->setPortOpen(true);
        ASSERT_TRUE(link->PortOpen());
    }
    QByteArray reply(quint8 typeId, quint8 cmdh, quint8 cmdl, const QByteArray &data)
    {
        return sim::dataFrame(0, typeId, cmdh, cmdl, data);
    }

    FakeSerialPort *port = nullptr;
    std::unique_ptr<LiveLink> link;
    QList<QByteArray> answers;
    QList<QByteArray> requests;
};

TEST_F(Queries, IdentificationTakesTheTypeOfTheReplysHeader)
{
    answers << reply(14, 0x5A, 0x00, QByteArray(1, '\x0E'));
    link->setInstrumentTypeId(3);
    EXPECT_TRUE(IdentifyInstrument(*link));
    EXPECT_EQ(link->instrumentTypeId(), 14);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].toHex(' '), "02 00 ff 00 5a 00 00 a4 fe");
}

TEST_F(Queries, IdentificationWithoutAnswerGivesUpAfterTheReplyTime)
{
    link->setInstrumentTypeId(3);
    const qint64 start = port->nowMs();
    EXPECT_FALSE(IdentifyInstrument(*link));
    EXPECT_GE(port->nowMs() - start, kOneReplyMs);
    EXPECT_LE(port->nowMs() - start, kOneReplyMs + 50);
    EXPECT_EQ(link->instrumentTypeId(), 3);

    // On a closed port nothing is sent and nothing waited for.
    link->setPortOpen(false);
    const qint64 closedAt = port->nowMs();
    EXPECT_FALSE(IdentifyInstrument(*link));
    EXPECT_EQ(port->nowMs(), closedAt);
    EXPECT_EQ(requests.size(), 1);
}

struct FirmwareCase {
    quint8 typeId;
    const char *replyData; // hex; empty: no reply
    const char *version;
    bool passes;
};

TEST_F(Queries, FirmwareVersionAndItsCheck)
{
    const FirmwareCase cases[] = {
        {14, "352E30313600", "5.6", true},        // the minimum itself
        {14, "352E30313500", "5.5", false},
        {14, "362E30313000", "6.0", true},
        {10, "5631302E585836", "10.6", true},     // seven bytes for types 10 and 11
        {10, "352E30313600", "", false},          // a reply that does not fit the type
        {11, "5630362E585834", "06.4", true},
        {11, "5630362E585833", "06.3", false},
        {13, "352E30313600", "5.6", false},       // no minimum: always refused
        {14, "", "", false},                      // no reply
        {14, "352E78313600", "5.6", true},        // characters 2 and 3 are not read
        {14, "41423031433600", "", false},        // seven bytes for type 14
        {14, "412E30314200", "A.B", false},       // not a number
    };
    // The analyser's point is a point whatever the user's locale says.
    const QLocale savedLocale;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    for (const FirmwareCase &c : cases) {
        SCOPED_TRACE(std::string("type ") + std::to_string(c.typeId) + " reply " + c.replyData);
        link->setInstrumentTypeId(c.typeId);
        const QByteArray data = QByteArray::fromHex(c.replyData);
        answers = {data.isEmpty() ? QByteArray() : reply(c.typeId, 0x5A, 0x01, data)};
        EXPECT_EQ(GetFirmwareVersion(*link), QLatin1String(c.version));
        answers = {data.isEmpty() ? QByteArray() : reply(c.typeId, 0x5A, 0x01, data)};
        EXPECT_EQ(CheckFirmware(*link), c.passes);
    }
    QLocale::setDefault(savedLocale);
    // The request carries the link's type ID.
    link->setInstrumentTypeId(14);
    requests.clear();
    answers.clear();
    GetFirmwareVersion(*link);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].toHex(' '), "02 00 0e 01 5a 00 00 94 ff");
}

TEST_F(Queries, CellCodesStopAtTheFirstCellWithoutReply)
{
    link->setInstrumentTypeId(14);
    LiveRecord record;
    record.cellCodes = {91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
    record.measure.slot1 = {5.0f, 1.0f};
    for (const char code : {'\x01', '\x02', '\x05', '\x07'})
        answers << reply(14, 0x5C, 0x00, QByteArray(1, code));
    const qint64 start = port->nowMs();
    EXPECT_FALSE(readCellConfig(*link, record));
    EXPECT_EQ(record.cellCodes, (std::array<quint8, kCellCount>{1, 2, 5, 7, 95, 96, 97, 98, 99, 100}));
    // After every reply the measure record is emptied; a pause of 100 ms
    // follows each answered cell.
    EXPECT_EQ(record.measure.slot1.value, 0.0f);
    EXPECT_GE(port->nowMs() - start, 4 * 100 + kOneReplyMs);

    // The reads: memory area 0, the cell's address, one byte.
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].toHex(' '), "02 00 0e 00 5c 07 00 00 4c 00 00 00 01 00 3f ff");
    for (int cell = 0; cell < 5; ++cell)
        EXPECT_EQ(bytesToLong(requests[cell].mid(8, 4)), kCellCodeAddresses[size_t(cell)]) << cell;
}

TEST_F(Queries, CellsSevenToTenRepeatCellsFiveAndSix)
{
    link->setInstrumentTypeId(14);
    // An analyser that answers each read with the address it was asked.
    answers.clear();
    port->onWrite = [this](const QByteArray &bytes) {
        requests << bytes;
        const qint32 address = bytesToLong(bytes.mid(8, 4));
        port->deliver(reply(14, 0x5C, 0x00, QByteArray(1, char(address % 251))), 20);
    };
    LiveRecord record;
    EXPECT_TRUE(readCellConfig(*link, record));
    for (int cell = 6; cell < 10; ++cell)
        EXPECT_EQ(record.cellCodes[size_t(cell)], record.cellCodes[size_t(4 + cell % 2)]) << cell;
    EXPECT_EQ(requests.size(), 10);
}

} // namespace
