/*
 * Checks the mapping of port numbers to device paths, the parsing of settings texts, and the
 * serial port itself over a pseudo-terminal. The mapping starts from a built-in table, which
 * entries in the Config.ini of the test folder override. The port tests use the same override to
 * lead number 15 to the slave side of a pseudo-terminal, so the port is opened by number as usual
 * while the test plays the device on the master side.
 */
#include "platform/error.h"
#include "platform/serialport.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_folder.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Gives the number of the platform error f throws, or 0 when f returns normally, so failure and
// success are compared in the same way. Other exceptions pass through and fail the test.
qint32 errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const platform::Error &e) {
        return e.number();
    }
    return 0;
}

TEST(PortTable, DefaultsPutUsbAdaptersWithinTheOfferedNumbers)
{
    TestFolder folder; // no Config.ini
    // Numbers outside 1 to 9 have no default device and give an empty path, not an error.
    const QList<QPair<int, QString>> table = {
        {1, "/dev/ttyS0"},   {2, "/dev/ttyS1"},   {3, "/dev/ttyUSB0"}, {4, "/dev/ttyUSB1"},
        {5, "/dev/ttyUSB2"}, {6, "/dev/ttyUSB3"}, {7, "/dev/ttyACM0"}, {8, "/dev/ttyACM1"},
        {9, "/dev/ttyACM2"}, {10, ""},            {0, ""},             {-1, ""},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(platform::comDevice(row.first), row.second);
    }
}

TEST(PortTable, ConfigIniOverridesAnyNumber)
{
    TestFolder folder;
    // The section name in lower case and the blanks around "=" must not matter. Number 12 has a
    // device only through this file, while 4, not listed, keeps its default.
    folder.write("Config.ini", "[Serial]\nSerialport=3\n[ports]\n3=/dev/ttyUSB7\n12 = /dev/pts/9\n");
    EXPECT_EQ(platform::comDevice(3), QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(platform::comDevice(12), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(platform::comDevice(4), QStringLiteral("/dev/ttyUSB1"));
}

TEST(PortTable, PortExistsOnlyAsACharacterDevice)
{
    TestFolder folder;
    const QString plainFile = folder.write("not-a-device", "x");
    // /dev/null is a character device present on the system, so it can stand for a port; the plain
    // file exists too but is of the wrong kind.
    folder.write("Config.ini", "[Ports]\n20=/dev/null\n21=/no/such/device\n22=" +
                                   plainFile.toLocal8Bit() + "\n");
    EXPECT_TRUE(platform::comPortExists(20));
    EXPECT_FALSE(platform::comPortExists(21));
    EXPECT_FALSE(platform::comPortExists(22));
    EXPECT_FALSE(platform::comPortExists(23)); // no device at all
    EXPECT_FALSE(platform::comPortExists(0));
}

TEST(SerialSettings, TextsAreRateParityBitsStop)
{
    platform::SerialSettings s;
    // Parity is kept in lower case, and stop bits times ten, so that 1.5 becomes the whole number
    // 15.
    ASSERT_TRUE(platform::parseSerialSettings("2400,E,7,1.5", &s));
    EXPECT_EQ(s.baud, 2400);
    EXPECT_EQ(s.parity, 'e');
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.stopBitsX10, 15);

    // With a null target the text is only judged.
    for (const char *good : {"9600,n,8,1", "115200,n,8,1", "1200,o,8,2", "300,m,5,1"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(platform::parseSerialSettings(good, nullptr));
    }
    // Refused are a wrong number of fields, an unknown parity letter, a rate that isn't a positive
    // number, 4 or 9 data bits and 3 stop bits.
    for (const char *bad : {"", "9600", "9600,n,8", "9600,x,8,1", "fast,n,8,1", "0,n,8,1",
                            "-9600,n,8,1", "9600,n,9,1", "9600,n,4,1", "9600,n,8,3",
                            "9600,n,8,1,1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(platform::parseSerialSettings(bad, nullptr));
    }
}

// A pseudo-terminal pair; the port opens the slave side.
class PtyPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        // The slave side can be opened only after both grantpt and unlockpt.
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        folder.write("Config.ini", QByteArray("[Ports]\n15=") + ptsname(master) + "\n");
        port = platform::createSerialPort();
    }
    void TearDown() override
    {
        // The port goes first, while its other end is still open.
        port.reset();
        ::close(master);
    }
    // Bytes may come in pieces, so this reads until it has at least n. Each poll waits up to 2 s;
    // silence ends the loop with a short result instead of a hang.
    QByteArray readMaster(int n)
    {
        QByteArray out;
        while (out.size() < n) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                break;
            char buf[256];
            const ssize_t got = ::read(master, buf, sizeof buf);
            if (got <= 0)
                break;
            out.append(buf, int(got));
        }
        return out;
    }

    TestFolder folder;
    int master = -1;
    std::unique_ptr<platform::SerialPort> port;
};

TEST_F(PtyPort, OpensWithoutModemLinesAndCarriesBytesBothWays)
{
    port->setDtr(true); // kept for the opening
    port->setSettings("115200,n,8,1");
    ASSERT_NO_THROW(port->open(15));
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->portNumber(), 15);
    // A pseudo-terminal has no modem lines: the calls say so and nothing fails.
    EXPECT_FALSE(port->setRts(true));
    EXPECT_FALSE(port->dsr());
    EXPECT_EQ(port->takeLineError(), 0);

    // The 00 and FF bytes would show a text cut at its first zero or bytes changed on the way.
    port->write(QByteArray::fromHex("0200FF005A0000A4FE"));
    EXPECT_TRUE(port->waitForDrain(1000));
    EXPECT_EQ(readMaster(9), QByteArray::fromHex("0200FF005A0000A4FE"));

    // In a terminal's line mode 0x15 erases the line and input waits for a newline, so these bytes
    // come through only in raw mode.
    ASSERT_EQ(::write(master, "\x06\x15\x18", 3), 3);
    port->waitForInput(2000);
    // The first wait may end with fewer than three bytes; the loop gives the rest up to 100 more
    // waits of 20 ms.
    for (int i = 0; i < 100 && port->bytesWaiting() < 3; ++i)
        port->waitForInput(20);
    EXPECT_EQ(port->bytesWaiting(), 3);
    EXPECT_EQ(port->read(1), QByteArray("\x06"));
    EXPECT_EQ(port->read(), QByteArray("\x15\x18"));

    ASSERT_EQ(::write(master, "stale", 5), 5);
    // Discarded once they have come.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            port->waitForInput(100);
            return port->bytesWaiting() == 5;
        },
        10000));
    port->discardInput();
    EXPECT_EQ(port->bytesWaiting(), 0);
    EXPECT_EQ(port->takeLineError(), 0);
}

TEST_F(PtyPort, WaitForInputEndsWhenBytesArrive)
{
    port->open(15);
    // The byte comes a moment after the wait has begun (most often; before
    // it, the wait ends at once all the same).
    std::thread peer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)::write(master, "x", 1);
    });
    // A wait of a minute, its longest: it ends with the byte, not with its
    // time.
    constexpr qint64 kLimitMs = 60000;
    QElapsedTimer t;
    t.start();
    port->waitForInput(kLimitMs);
    const qint64 waited = t.elapsed();
    // Destroying a thread that hasn't been joined would end the whole program.
    peer.join();
    EXPECT_LT(waited, kLimitMs) << "the wait ran to its end";
    EXPECT_EQ(port->bytesWaiting(), 1);
}

TEST_F(PtyPort, FailuresCarryTheirNumbers)
{
    EXPECT_EQ(errorOf([&] { port->read(); }), platform::kErrPortNotOpen);
    EXPECT_EQ(errorOf([&] { port->open(16); }), platform::kErrPortNumber); // no device there
    EXPECT_EQ(errorOf([&] { port->open(0); }), platform::kErrPortNumber);
    EXPECT_FALSE(port->isOpen());

    // A refused text leaves the earlier settings in force.
    EXPECT_EQ(errorOf([&] { port->setSettings("9600,n,8"); }), platform::kErrPortSettings);
    EXPECT_EQ(port->settings(), QStringLiteral("9600,n,8,1"));

    port->open(15);
    EXPECT_EQ(errorOf([&] { port->open(15); }), platform::kErrPortAlreadyOpen);
    // Settings may change while the port is open, unlike the port number, which needs a close
    // first.
    EXPECT_EQ(errorOf([&] { port->setSettings("2400,n,8,1"); }), 0);
    EXPECT_EQ(port->settings(), QStringLiteral("2400,n,8,1"));
    port->close();
    // Closing twice is harmless.
    port->close();
    EXPECT_FALSE(port->isOpen());
}

} // namespace
