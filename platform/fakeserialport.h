#pragma once

#include "platform/serialport.h"

#include <QList>
#include <QString>

#include <functional>

namespace platform {

// A serial port for tests: a fake clock that only moves when the code under
// test sleeps or waits, input scripted at given times, scripted DSR and line
// errors, and a timeline of everything the code did to the port (open,
// close, settings, DTR, RTS, writes and discards, each with its time).
class FakeSerialPort final : public SerialPort {
public:
    enum class Kind { Open, Close, Settings, Dtr, Rts, Write, Discard };
    struct Event {
        qint64 atMs;
        Kind kind;
        bool on;          // Dtr, Rts
        QString settings; // the settings in force (every event)
        QByteArray bytes; // Write
    };

    FakeSerialPort();
    ~FakeSerialPort() override;

    // --- scripting
    // Input that arrives at an absolute time of the fake clock (now or in
    // the past: at the next look at the port). With a line error number, the
    // error is reported from the moment the bytes arrive.
    void deliverAt(qint64 atMs, const QByteArray &bytes, int lineError = 0);
    // Input that arrives delayMs after now.
    void deliver(const QByteArray &bytes, qint64 delayMs = 0, int lineError = 0);
    // Called after every write with the bytes written (the peer's ear).
    std::function<void(const QByteArray &)> onWrite;
    // Called after every change of DTR or RTS on an open port.
    std::function<void(Kind, bool)> onLineChange;
    void setDsr(bool on) { dsr_ = on; }
    // false: DTR and RTS cannot be set and DSR reads off (a pseudo-terminal).
    void setModemLinesSupported(bool on) { modemLines_ = on; }
    // The next open fails with this error.
    void failNextOpen(qint32 number, const QString &description);
    // Output that never leaves: bytesToWrite stays above 0, drains fail.
    void setOutputStuck(bool on) { stuck_ = on; }
    // Moves the fake clock on.
    void advance(qint64 ms);

    // --- what happened
    const QList<Event> &timeline() const { return timeline_; }
    QList<QByteArray> writes() const;
    QByteArray written() const;
    void clearTimeline() { timeline_.clear(); }
    int pendingInput() const { return int(pending_.size()); }

    // --- SerialPort
    void open(int comNumber) override;
    void close() override;
    bool isOpen() const override { return open_; }
    int portNumber() const override { return number_; }
    void setSettings(const QString &text) override;
    QString settings() const override { return settings_; }
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    bool dtr() const override { return dtr_; }
    bool rts() const override { return rts_; }
    bool dsr() override;
    int bytesWaiting() override;
    QByteArray read(int maxBytes = 0) override;
    void write(const QByteArray &data) override;
    void discardInput() override;
    int bytesToWrite() override;
    bool waitForDrain(qint64 limitMs) override;
    int takeLineError() override;
    void waitForInput(qint64 maxMs) override;
    qint64 nowMs() override { return now_; }
    void sleepMs(qint64 ms) override;

private:
    struct Chunk {
        qint64 atMs;
        QByteArray bytes;
        int lineError;
    };
    void takeDue();
    void record(Kind kind, bool on = false, const QByteArray &bytes = QByteArray());
    void requireOpen() const;

    qint64 now_ = 0;
    bool open_ = false;
    int number_ = 0;
    QString settings_ = QStringLiteral("9600,n,8,1");
    bool dtr_ = false;
    bool rts_ = false;
    bool dsr_ = false;
    bool modemLines_ = true;
    bool stuck_ = false;
    int lineError_ = 0;
    qint32 openFailNumber_ = 0;
    QString openFailText_;
    QByteArray input_;
    QList<Chunk> pending_;
    QList<Event> timeline_;
};

} // namespace platform
