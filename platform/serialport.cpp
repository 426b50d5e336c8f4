/*
 * Maps COM numbers to device files and drives the chosen device through QSerialPort without
 * needing a running event loop: the data calls themselves move bytes between the device and Qt's
 * buffers. After open(), pump() brings input in and push() sends output out; both hand Qt's error
 * to keepLineError(), which turns a device failure into the pending number that takeLineError()
 * returns. Calls whose errors are expected or examined on the spot set quiet_ first, so that
 * onError() ignores them. The data calls raise on a closed port, while settings, DTR and RTS are
 * stored for the next open.
 */
#include "platform/serialport.h"

#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/waits.h"

#include <QFile>
#include <QSerialPort>
#include <QStringList>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

namespace platform {

SerialPort::~SerialPort() = default;

// ---------------------------------------------------------------- port table

QString defaultComDevice(int number)
{
    if (number == 1 || number == 2)
        return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    if (number >= 3 && number <= 6)
        return QStringLiteral("/dev/ttyUSB%1").arg(number - 3);
    if (number >= 7 && number <= 9)
        return QStringLiteral("/dev/ttyACM%1").arg(number - 7);
    return QString();
}

// The result is trimmed because callers test isEmpty() to learn that a number has no device; an
// entry of blanks therefore counts as none. Config.ini is consulted anew on each call.
QString comDevice(int number)
{
    if (number <= 0)
        return QString();
    const IniFile ini(programFile(QStringLiteral("Config.ini")));
    return ini.value(QStringLiteral("Ports"), QString::number(number), defaultComDevice(number))
        .trimmed();
}

bool comPortExists(int number)
{
    const QString device = comDevice(number);
    if (device.isEmpty())
        return false;
    struct stat st {};
    // stat() follows symbolic links, so a link to a character device counts. The device is not
    // opened, so a port in use by another program still exists here.
    return ::stat(QFile::encodeName(device).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Fills a local copy and writes *out only after all four parts have passed, so a failed parse
// leaves the caller's settings untouched. A null out just checks the text. " 9600, N ,8,1.5" gives
// 9600, 'n', 8 and 15.
bool parseSerialSettings(const QString &text, SerialSettings *out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    SerialSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return false;
    const QString parity = parts[1].trimmed().toLower();
    // The length test is needed because contains() also accepts an empty text and runs such as
    // "ne".
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity))
        return false;
    s.parity = parity[0].toLatin1();
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return false;
    // Compared as text, so "1.0" is refused.
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBitsX10 = 10;
    else if (stop == QLatin1String("1.5"))
        s.stopBitsX10 = 15;
    else if (stop == QLatin1String("2"))
        s.stopBitsX10 = 20;
    else
        return false;
    if (out)
        *out = s;
    return true;
}

// ------------------------------------------------------- the QSerialPort port

namespace {

// The port on a QSerialPort. settings_, dtr_ and rts_ hold what was asked for and outlive a close;
// lineError_ describes the present connection and is reset by open and close.
class QtSerialPort final : public SerialPort {
public:
    QtSerialPort()
    {
        QObject::connect(&port_, &QSerialPort::errorOccurred,
                         [this](QSerialPort::SerialPortError e) { onError(e); });
    }
    ~QtSerialPort() override { close(); }

    void open(int comNumber) override
    {
        if (port_.isOpen())
            throw Error(kErrPortAlreadyOpen, QStringLiteral("Port already open"));
        // Stored before the device lookup, so portNumber() gives this number even when the open
        // fails.
        number_ = comNumber;
        const QString device = comDevice(comNumber);
        if (device.isEmpty())
            throw Error(kErrPortNumber, QStringLiteral("Invalid port number"));
        port_.setPortName(device);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        // On a closed QSerialPort the setters just record the values; Qt applies them while
        // opening, and a refusal then shows up as an open error.
        applyTo(settings_);
        quiet_ = true;
        const bool opened = port_.open(QIODevice::ReadWrite);
        // Error and text are read right after the open, because clearError() and later calls
        // overwrite them.
        const QSerialPort::SerialPortError why = port_.error();
        const QString whyText = port_.errorString();
        quiet_ = false;
        if (!opened) {
            port_.clearError();
            if (why == QSerialPort::DeviceNotFoundError)
                throw Error(kErrPortNumber,
                            QStringLiteral("Invalid port number (no device %1)").arg(device));
            if (why == QSerialPort::UnsupportedOperationError)
                throw Error(kErrPortConfig, QStringLiteral("Could not set the port settings (%1)")
                                                .arg(whyText));
            throw Error(kErrPortUnavailable,
                        QStringLiteral("The port %1 is in use or not available (%2)")
                            .arg(device, whyText));
        }
        // Modem lines may be missing (a pseudo-terminal): that is no failure.
        setDtr(dtr_);
        setRts(rts_);
        // Done after the line changes, so that bytes which arrived during the opening are not
        // taken for the answer to a first request.
        port_.clear(QSerialPort::AllDirections);
        port_.clearError();
        lineError_ = 0;
    }

    void close() override
    {
        if (port_.isOpen()) {
            quiet_ = true;
            port_.close();
            quiet_ = false;
        }
        port_.clearError();
        lineError_ = 0;
    }

    bool isOpen() const override { return port_.isOpen(); }
    int portNumber() const override { return number_; }

    void setSettings(const QString &text) override
    {
        SerialSettings s;
        if (!parseSerialSettings(text, &s))
            throw Error(kErrPortSettings, QStringLiteral("Invalid property value"));
        // When the device refuses part of the new settings, the old ones are put back on it;
        // settings_ and settingsText_ have not changed yet, so they still agree with each other.
        if (port_.isOpen() && !applyTo(s)) {
            applyTo(settings_);
            port_.clearError();
            throw Error(kErrPortConfig, QStringLiteral("Could not set the port settings"));
        }
        settings_ = s;
        settingsText_ = text;
    }

    QString settings() const override { return settingsText_; }

    bool setDtr(bool on) override
    {
        // Remembered even if the device then refuses: dtr() tells the requested state, not the
        // measured one.
        dtr_ = on;
        if (!port_.isOpen())
            return true;
        quiet_ = true;
        const bool ok = port_.setDataTerminalReady(on);
        quiet_ = false;
        // Without this, the error of a device that lacks the line would stay in the port and reach
        // the next keepLineError().
        port_.clearError();
        return ok;
    }

    bool setRts(bool on) override
    {
        rts_ = on;
        if (!port_.isOpen())
            return true;
        quiet_ = true;
        const bool ok = port_.setRequestToSend(on);
        quiet_ = false;
        port_.clearError();
        return ok;
    }

    bool dtr() const override { return dtr_; }
    bool rts() const override { return rts_; }

    bool dsr() override
    {
        if (!port_.isOpen())
            return false;
        quiet_ = true;
        const QSerialPort::PinoutSignals pins = port_.pinoutSignals();
        quiet_ = false;
        port_.clearError();
        return pins.testFlag(QSerialPort::DataSetReadySignal);
    }

    int bytesWaiting() override
    {
        requireOpen();
        // Qt fills its buffer from the event loop or from a wait call. This layer does not count
        // on the loop, so each query pumps first.
        pump();
        return int(port_.bytesAvailable());
    }

    QByteArray read(int maxBytes) override
    {
        requireOpen();
        pump();
        return maxBytes > 0 ? port_.read(maxBytes) : port_.readAll();
    }

    void write(const QByteArray &data) override
    {
        requireOpen();
        if (data.isEmpty())
            return;
        port_.write(data);
        push();
    }

    void discardInput() override
    {
        requireOpen();
        port_.clear(QSerialPort::Input);
        port_.clearError();
        lineError_ = 0;
    }

    int bytesToWrite() override
    {
        requireOpen();
        push();
        // Output waits in two places, Qt's buffer and the driver's queue: 30 bytes in the first
        // and 12 in the second give 42. If the driver cannot tell, its share counts as 0.
        int queued = 0;
        if (::ioctl(port_.handle(), TIOCOUTQ, &queued) != 0)
            queued = 0;
        return int(port_.bytesToWrite()) + queued;
    }

    bool waitForDrain(qint64 limitMs) override
    {
        requireOpen();
        const qint64 start = tickMs();
        for (;;) {
            // Checked before the time limit, so a limit of 0 still succeeds when nothing is
            // queued.
            if (bytesToWrite() == 0)
                return true;
            const qint64 left = limitMs - (tickMs() - start);
            if (left <= 0)
                return false;
            // Bytes in Qt's buffer need poll() to find room in the driver. Bytes already in the
            // driver give no event when they leave, so these are checked every millisecond.
            if (port_.bytesToWrite() > 0)
                waitOnDevice(qMin<qint64>(left, 5), true);
            else
                sleepMs(1);
        }
    }

    int takeLineError() override
    {
        const int e = lineError_;
        lineError_ = 0;
        return e;
    }

    void waitForInput(qint64 maxMs) override
    {
        if (maxMs <= 0)
            return;
        // A closed port sleeps the full time, so a caller that loops on this wait does not spin.
        if (!port_.isOpen()) {
            sleepMs(maxMs);
            return;
        }
        waitOnDevice(maxMs, false);
    }

    qint64 nowMs() override { return tickMs(); }
    void sleepMs(qint64 ms) override { platform::sleepMs(ms); }

private:
    void requireOpen() const
    {
        if (!port_.isOpen())
            throw Error(kErrPortNotOpen, QStringLiteral("The device is not open"));
    }

    bool applyTo(const SerialSettings &s)
    {
        quiet_ = true;
        // Each setter stands before "&& ok", so one refusal does not skip the setters that follow.
        bool ok = port_.setBaudRate(s.baud);
        QSerialPort::Parity parity = QSerialPort::NoParity;
        switch (s.parity) {
        case 'e': parity = QSerialPort::EvenParity; break;
        case 'o': parity = QSerialPort::OddParity; break;
        case 'm': parity = QSerialPort::MarkParity; break;
        case 's': parity = QSerialPort::SpaceParity; break;
        default: break;
        }
        ok = port_.setParity(parity) && ok;
        ok = port_.setDataBits(QSerialPort::DataBits(s.dataBits)) && ok;
        ok = port_.setStopBits(s.stopBitsX10 == 20   ? QSerialPort::TwoStop
                               : s.stopBitsX10 == 15 ? QSerialPort::OneAndHalfStop
                                                     : QSerialPort::OneStop) &&
             ok;
        quiet_ = false;
        return ok;
    }

    // Moves whatever the device holds into the port's buffer and pending
    // output into the device, without waiting.
    void pump()
    {
        quiet_ = true;
        // A zero wait that finds nothing ends in a timeout error; quiet_ and keepLineError() keep
        // that from counting as a line failure.
        port_.waitForReadyRead(0);
        quiet_ = false;
        keepLineError();
    }

    void push()
    {
        if (port_.bytesToWrite() > 0) {
            port_.waitForBytesWritten(0);
            keepLineError();
        }
    }

    // Waits on the device for input (or, with forWrite, for room to write)
    // at most ms, then takes in what came.
    void waitOnDevice(qint64 ms, bool forWrite)
    {
        pollfd p{};
        p.fd = port_.handle();
        // POLLOUT is requested just when there is output to move; an idle port is nearly always
        // writable and would end the wait at once.
        p.events = short(POLLIN | (forWrite || port_.bytesToWrite() > 0 ? POLLOUT : 0));
        // The cap keeps the value within poll()'s int: 90000 ms waits at most 60000. Callers that
        // need longer must loop.
        const int r = ::poll(&p, 1, int(qMin<qint64>(ms, 60000)));
        if (r > 0) {
            if (p.revents & POLLOUT)
                push();
            if (p.revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL))
                pump();
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
                // A device that has gone away reports itself at once on every
                // poll: do not spin.
                lineError_ = lineError_ ? lineError_ : kLineDeviceFailure;
                sleepMs(1);
            }
        }
    }

    void keepLineError()
    {
        // Read, write and resource errors become the line error; others, such as timeouts, are
        // dropped. Clearing Qt's error keeps one failure from being counted again at the next
        // call.
        const QSerialPort::SerialPortError e = port_.error();
        if (e == QSerialPort::ReadError || e == QSerialPort::WriteError ||
            e == QSerialPort::ResourceError)
            lineError_ = kLineDeviceFailure;
        if (e != QSerialPort::NoError)
            port_.clearError();
    }

    void onError(QSerialPort::SerialPortError e)
    {
        // Runs inside the QSerialPort call that failed, so quiet_ as set around that call decides.
        if (quiet_)
            return;
        if (e == QSerialPort::ReadError || e == QSerialPort::WriteError ||
            e == QSerialPort::ResourceError)
            lineError_ = kLineDeviceFailure;
    }

    QSerialPort port_;
    SerialSettings settings_;
    // Must describe the same settings as the defaults of SerialSettings, since settings() returns
    // this text before any was set.
    QString settingsText_ = QStringLiteral("9600,n,8,1");
    bool dtr_ = false;
    bool rts_ = false;
    bool quiet_ = false;
    int lineError_ = 0;
    int number_ = 0;
};

} // namespace

std::unique_ptr<SerialPort> createSerialPort()
{
    return std::make_unique<QtSerialPort>();
}

} // namespace platform
