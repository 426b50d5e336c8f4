#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace platform {

// Error numbers of the serial-port layer, raised as platform::Error.
constexpr qint32 kErrPortSettings = 380;     // a settings text that is not "rate,parity,bits,stop"
constexpr qint32 kErrPortNumber = 8002;      // no device for the port number, or no such device
constexpr qint32 kErrPortAlreadyOpen = 8005; // open on an open port
constexpr qint32 kErrPortUnavailable = 8010; // the device is in use or may not be opened
constexpr qint32 kErrPortNotOpen = 8012;     // reading or writing a closed port
constexpr qint32 kErrPortConfig = 8015;      // the device refused the settings

// Line error numbers (all 1001 or higher), reported by SerialPort::takeLineError.
constexpr int kLineBreak = 1001;
constexpr int kLineFraming = 1004;
constexpr int kLineOverrun = 1006;
constexpr int kLineRxOverflow = 1008;
constexpr int kLineParity = 1009;
constexpr int kLineDeviceFailure = 1011; // the device failed to read or write (an adapter pulled out)

// The port table. COM numbers name serial devices: by default
//   1 /dev/ttyS0, 2 /dev/ttyS1, 3..6 /dev/ttyUSB0..3, 7..9 /dev/ttyACM0..2;
// Config.ini section "Ports" of the program folder overrides any number,
// also numbers above 9 (e.g. "3=/dev/ttyUSB0", "12=/dev/pts/4").
QString defaultComDevice(int number);
// The device of a COM number: the "Ports" entry, else the default; empty
// when the number names no device.
QString comDevice(int number);
// True when the number names a device that exists as a character device.
bool comPortExists(int number);

// A parsed settings text "9600,n,8,1": rate, parity letter (n, e, o, m, s),
// data bits (5 to 8), stop bits (1, 1.5 or 2; held as 10, 15, 20).
struct SerialSettings {
    qint32 baud = 9600;
    char parity = 'n';
    int dataBits = 8;
    int stopBitsX10 = 10;
};
// False when the text is not a valid settings text.
bool parseSerialSettings(const QString &text, SerialSettings *out);

// One serial port, opened by COM number. The modem-line calls (DTR, RTS,
// DSR) may be unsupported by the device (a pseudo-terminal): they then
// report false and change nothing, they never raise. Everything else raises
// platform::Error with the numbers above.
class SerialPort {
public:
    virtual ~SerialPort();

    virtual void open(int comNumber) = 0;
    virtual void close() = 0; // closing a closed port does nothing
    virtual bool isOpen() const = 0;
    // The COM number of the last open (0 before any).
    virtual int portNumber() const = 0;

    // The settings text; on an open port it takes effect at once, on a
    // closed one at the next open. An invalid text raises kErrPortSettings
    // and changes nothing.
    virtual void setSettings(const QString &text) = 0;
    virtual QString settings() const = 0;

    // DTR and RTS are kept while the port is closed and applied when it
    // opens. The result is false when an open device could not set the line.
    virtual bool setDtr(bool on) = 0;
    virtual bool setRts(bool on) = 0;
    virtual bool dtr() const = 0;
    virtual bool rts() const = 0;
    // The DSR line; false when closed or when the device cannot tell.
    virtual bool dsr() = 0;

    // Received bytes waiting to be read.
    virtual int bytesWaiting() = 0;
    // Takes up to maxBytes received bytes (all of them when maxBytes <= 0).
    virtual QByteArray read(int maxBytes = 0) = 0;
    // Hands the bytes to the device; returns without waiting for them to go out.
    virtual void write(const QByteArray &data) = 0;
    // Drops every received byte and any line error not yet taken.
    virtual void discardInput() = 0;
    // Bytes handed over but not yet sent on the line.
    virtual int bytesToWrite() = 0;
    // Waits until everything written has been sent; false when that did not
    // happen within limitMs (the device is stuck or gone).
    virtual bool waitForDrain(qint64 limitMs) = 0;
    // The line error seen since the last call (one of the kLine numbers), 0
    // when none; the call clears it.
    virtual int takeLineError() = 0;

    // Waits at most maxMs, returning early when new bytes arrive.
    virtual void waitForInput(qint64 maxMs) = 0;
    // Milliseconds on a monotonic clock; only differences are meaningful.
    virtual qint64 nowMs() = 0;
    // A plain sleep: no window events run.
    virtual void sleepMs(qint64 ms) = 0;
};

// The port on the machine's serial devices.
std::unique_ptr<SerialPort> createSerialPort();

} // namespace platform
