#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

#include <functional>

class LanguageManager;

// The USB serial-port finder of the main frame's menu. An analyser on a
// USB-serial adapter appears as a serial device the user does not know. The
// finder lists the serial devices with the analyser unplugged and again
// after the user plugs it in, and names the device that appeared by its COM
// number of the port table (platform/serialport.h), the number the options
// dialog offers. A device without a number from 1 to 9 is named by its
// device path, with the line that maps it in section [Ports] of Config.ini.
// The finder changes no setting.

// The serial devices of the machine ("/dev/ttyS0", "/dev/ttyUSB0" ...), in
// any order.
using SerialDeviceLister = std::function<QStringList()>;
QStringList SystemSerialDevices();

// The COM number from 1 to 9 whose device in the port table is this device
// (also through a link, such as /dev/serial/by-id/...); 0 when none is.
int ComNumberOfDevice(const QString &device);

class clsTestComm {
public:
    // The lister and the pause (no window events run) are the machine's
    // unless a test gives its own.
    explicit clsTestComm(SerialDeviceLister lister = SystemSerialDevices,
                         std::function<void(qint64 ms)> pause = {});

    // The language manager for the texts; without one (or nullptr) they are
    // shown in English.
    void Setlm(LanguageManager *lm);

    // The serial devices that exist now: those with a COM number from 1 to
    // 9 in the order of their numbers, then the others in natural order
    // ("/dev/ttyUSB9" before "/dev/ttyUSB10").
    QStringList GetPortAvailable() const;

    // The dialogue: asks the user to unplug the analyser, lists the devices,
    // asks to plug it in again, lists them again and reports the first
    // device of the second list that the first lacks, or that none appeared.
    void TestComm();

    // The lists of the last run.
    const QStringList &devicesBefore() const { return before_; }
    const QStringList &devicesAfter() const { return after_; }

private:
    // One box, OK only, no icon, the program's title: the text of the key
    // (its placeholders filled from the arguments) followed by the suffix.
    void message(const QString &key, const QString &defaultText, const QString &suffix = QString(),
                 const QVariantList &args = {}) const;
    void reportNew(const QString &device) const;

    SerialDeviceLister lister_;
    std::function<void(qint64)> pause_;
    LanguageManager *lm_ = nullptr;
    QStringList before_;
    QStringList after_;
};
