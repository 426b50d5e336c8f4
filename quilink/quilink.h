#pragma once

#include "platform/serialport.h"
#include "quilink/qlkerrors.h"
#include "quilink/quilinkframe.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>

// The analyser link control. A window embeds one; the control owns one
// serial port from OpenCom to CloseCom, keeps one data flow per analyser
// address (the type ID that goes into every request to that address and a
// connected flag), sends framed requests and write transactions with
// retries and busy waits, and reports failures as numbered errors.
//
// The functions that return a 32-bit result give 0 on success and the
// error's number on failure; with RaiseErrors set (the default) they also
// throw the error as a QuilinkError. Property writes and CloseCom throw
// their failures whatever RaiseErrors says.
//
// Requests run synchronously on the caller's thread. While a request waits
// no window events run unless PermitsEvents is set; only then can
// CancelSendFrame, or the host window closing, end a running request. A
// control used on a thread of its own (an analyser session) is ended from
// another thread through its abort flag instead (setAbortFlag).
class Quilink : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool RaiseErrors READ RaiseErrors WRITE setRaiseErrors)
    Q_PROPERTY(QString BaudRate READ BaudRate WRITE setBaudRate)
    Q_PROPERTY(bool Infrared READ Infrared WRITE setInfrared)
    Q_PROPERTY(qint16 ComPort READ ComPort WRITE setComPort)
    Q_PROPERTY(quint8 BusyTimeout READ BusyTimeout WRITE setBusyTimeout)
    Q_PROPERTY(bool PermitsEvents READ PermitsEvents WRITE setPermitsEvents)
    Q_PROPERTY(QByteArray LastRcvFrame READ LastRcvFrame WRITE setLastRcvFrame STORED false)

public:
    // host: the window that embeds the control (its parent); when it closes,
    // a request waiting at that moment ends with QLerr_abortsend.
    explicit Quilink(QObject *host = nullptr);
    // The same on a port of the caller's choosing (tests pass a fake).
    explicit Quilink(std::unique_ptr<platform::SerialPort> port, QObject *host = nullptr);
    ~Quilink() override;

    // --- properties (defaults: true, "9600", false, 1, 10, false, empty)
    bool RaiseErrors() const { return raiseErrors_; }
    void setRaiseErrors(bool on) { raiseErrors_ = on; }
    // Line rate as decimal text. Writing it on an open infrared link first
    // programs the adapter for the new rate; the port then runs at the rate
    // ("rate,n,8,1"), open or not. On any failure the value stays as it was.
    QString BaudRate() const { return baudRate_; }
    void setBaudRate(const QString &rate);
    // Switching infrared on while the port is open fails (QLerr_cannotchange).
    bool Infrared() const { return infrared_; }
    void setInfrared(bool on);
    // COM number; takes effect at the next opening.
    qint16 ComPort() const { return comPort_; }
    void setComPort(qint16 port) { comPort_ = port; }
    // Seconds a request may keep receiving busy replies.
    quint8 BusyTimeout() const { return busyTimeout_; }
    void setBusyTimeout(quint8 seconds) { busyTimeout_ = seconds; }
    bool PermitsEvents() const { return permitsEvents_; }
    void setPermitsEvents(bool on) { permitsEvents_ = on; }
    // The data bytes of the last data reply (empty after an acknowledgement).
    QByteArray LastRcvFrame() const { return lastRcvFrame_; }
    // Always fails: QLerr_readonlyproperty.
    void setLastRcvFrame(const QByteArray &value);

    // --- flows
    // Defines the flow of an address with its type ID, connected.
    // QLerr_flowalreadydefined when the address has one (it stays as it is).
    qint32 Defineflow(quint8 Addr, quint8 IDinstr);
    bool Checkflow(quint8 Addr) const;
    // Removes the flow of the address if there is one; always 0.
    qint32 Releaseflow(quint8 Addr);
    bool FlowIsConnected(quint8 Addr) const;
    // QLerr_flownotdefined for an address without a flow.
    qint32 SetFlowConnected(quint8 Addr);

    // --- requests
    // Ends a running request at its next wait (QLerr_cancelledsend).
    void CancelSendFrame();
    // A flag of the caller's, set from any thread: while it is set, every
    // wait of a request, of the port opening and of the adapter's power-up
    // ends within a few milliseconds with QLerr_cancelledsend. The control
    // never clears it. nullptr: none (the default).
    void setAbortFlag(const std::atomic<bool> *flag) { abort_ = flag; }
    // One request: the reply's data land in LastRcvFrame.
    qint32 SendFrame(quint8 Addr, quint8 cmdh, quint8 cmdl,
                     const QByteArray &DataBuff = QByteArray());
    // A write command (bit 7 of cmdh set) followed by the write-status
    // request 5A03, whose first data byte decides success.
    qint32 SendTXFrame_wresponse(quint8 Addr, quint8 cmdh, quint8 cmdl,
                                 const QByteArray &DataBuff = QByteArray());

    // --- port
    qint32 OpenCom();
    void CloseCom();
    // Closes an open port and opens it again with ComPort and BaudRate;
    // nothing on a closed port.
    qint32 RefreshCom();
    bool isPortOpen() const;

    // Appends one byte to a request buffer.
    void Appendtobuff(quint8 dato, QByteArray &buffer) const;

    // --- stored properties
    // The six stored properties by their names ("RaiseErrors", "ComPort",
    // "BaudRate", "Infrared", "BusyTimeout", "PermitsEvents"); missing keys
    // take the defaults. Reading or initialising empties LastRcvFrame.
    void InitProperties();
    void ReadProperties(const QVariantMap &bag);
    QVariantMap WriteProperties() const;

    // The host window is closing: a waiting request ends with QLerr_abortsend.
    void HostUnloading();

Q_SIGNALS:
    // A request or write transaction ended well.
    void FrameCompletedOK(quint8 Addr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Outcome {
        Ready, // a wait ended well (internal)
        Acknowledged,
        Data,
        Refused,
        FailureReport,
        Timeout,
        LineError,
        AdapterNotReady,
        BadChecksum,
        Busy,
        Cancelled,
        Exiting
    };
    struct Flow {
        quint8 typeId = 0;
        bool connected = true;
    };

    template <typename Work> qint32 guarded(Work &&work);
    qint32 report(qint32 number, const QString &description);
    [[noreturn]] void raise(qint32 code, quint8 addr = 0, quint8 cmdh = 0, quint8 cmdl = 0,
                            quint8 typeId = 0, quint8 failCode = 0, quint8 respCode = 0) const;

    void transaction(quint8 addr, quint8 cmdh, quint8 cmdl, const QByteArray &data);
    void engine(quint8 addr, const QByteArray &frame);
    Outcome sendBytes(const QByteArray &frame);
    Outcome receive(QByteArray &reply, quint8 &failCode, int requestSize);
    // When the bytes of a reply are due (see the pace in quilink.cpp).
    struct Pace {
        qint64 startMs;      // the wait for the reply began
        qint64 requestBytes; // the request's bytes, counted before the reply's
        qint64 baud;
        // The time by which the reply's first `bytes` bytes are due.
        qint64 dueMs(qint64 bytes) const;
    };
    // Waits for n bytes in the receive buffer: time-out after a pause of
    // limitMs, after the deadline (when not negative), or when the next
    // byte (after replyBytes already taken) is behind the pace.
    Outcome byteWait(int n, qint64 limitMs, qint64 deadline, const Pace &pace, qint64 replyBytes);
    Outcome dsrWait(qint64 limitMs, bool withCancel);
    Outcome pollFlags();

    void openSequence();
    void powerUpAdapter();
    void programAdapter(const QString &rate);
    void drainOutput();
    // The port's present line rate.
    qint64 lineBaud() const;
    void pause(qint64 ms);
    bool aborted() const { return abort_ && abort_->load(); }

    bool raiseErrors_ = true;
    qint16 comPort_ = 1;
    QString baudRate_ = QStringLiteral("9600");
    bool infrared_ = false;
    quint8 busyTimeout_ = 10;
    bool permitsEvents_ = false;
    QByteArray lastRcvFrame_;
    QMap<quint8, Flow> flows_;
    bool cancel_ = false;
    const std::atomic<bool> *abort_ = nullptr;
    bool exiting_ = false;
    QObject *host_ = nullptr;
    std::unique_ptr<platform::SerialPort> port_;
};
