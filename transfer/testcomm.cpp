/*
 * Finds the serial adapter a user has just plugged in by comparing two device lists, one taken
 * before and one after. TestComm drives the dialogue: each list comes from GetPortAvailable, which
 * sorts the lister's devices by COM number, and the first newcomer goes to reportNew for the
 * message. Devices are matched by resolved path, not by spelling, so a link in the port table and
 * the plain device name count as one. The two lists stay in the object after the run, and
 * reportNew reads the second to suggest a number.
 */
#include "transfer/testcomm.h"

#include "langman/languagemanager.h"
#include "langman/placeholders.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/serialport.h"
#include "platform/waits.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

// The COM numbers the options dialog offers.
constexpr int kFirstCom = 1;
constexpr int kLastCom = 9;
// The wait after each OK, for the system to notice the adapter come or go.
constexpr qint64 kSettleMs = 2000;

// A device path with its links resolved, so that two names of one device match.
QString canonicalDevice(const QString &device)
{
    // The canonical path is empty for a device that does not exist, such as an unplugged one still
    // in the port table; its cleaned path is compared instead, so that two absent devices do not
    // match as empty texts.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(device) : canonical;
}

bool sameDevice(const QString &a, const QString &b)
{
    return canonicalDevice(a) == canonicalDevice(b);
}

bool holds(const QStringList &devices, const QString &device)
{
    return std::any_of(devices.begin(), devices.end(),
                       [&](const QString &d) { return sameDevice(d, device); });
}

// "/dev/ttyUSB10" -> ("/dev/ttyUSB", 10); no trailing number -> -1.
std::pair<QString, qint64> splitNumber(const QString &device)
{
    qsizetype i = device.size();
    while (i > 0 && device.at(i - 1).isDigit())
        --i;
    if (i == device.size())
        return {device, -1};
    return {device.left(i), device.mid(i).toLongLong()};
}

bool naturalLess(const QString &a, const QString &b)
{
    const auto x = splitNumber(a);
    const auto y = splitNumber(b);
    if (x.first != y.first)
        return x.first < y.first;
    if (x.second != y.second)
        return x.second < y.second;
    // Equal numbers can be spelt differently ("ttyS1", "ttyS01"). The text decides then, so only
    // identical names tie and duplicates end up side by side after sorting.
    return a < b;
}

// The first number the options offer whose device is not among the
// devices present, as the number to map a new device to.
int freeComNumber(const QStringList &present)
{
    // A number mapped to an absent device counts as free. With all nine devices present the last
    // number is returned, though it is in use.
    for (int n = kFirstCom; n <= kLastCom; ++n) {
        const QString device = platform::comDevice(n);
        if (device.isEmpty() || !holds(present, device))
            return n;
    }
    return kLastCom;
}

} // namespace

QStringList SystemSerialDevices()
{
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    return devices;
}

int ComNumberOfDevice(const QString &device)
{
    // When several numbers map to one device, the lowest wins.
    for (int n = kFirstCom; n <= kLastCom; ++n) {
        const QString mapped = platform::comDevice(n);
        if (!mapped.isEmpty() && sameDevice(mapped, device))
            return n;
    }
    return 0;
}

clsTestComm::clsTestComm(SerialDeviceLister lister, std::function<void(qint64)> pause)
    : lister_(std::move(lister)), pause_(std::move(pause))
{
    if (!pause_)
        pause_ = [](qint64 ms) { platform::sleepMs(ms); };
}

void clsTestComm::Setlm(LanguageManager *lm)
{
    // The pointer is kept without ownership: the manager must outlive every later message.
    lm_ = lm;
}

QStringList clsTestComm::GetPortAvailable() const
{
    QStringList devices = lister_ ? lister_() : QStringList();
    std::sort(devices.begin(), devices.end(), naturalLess);
    devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
    // Devices with a COM number first, in the order of their numbers.
    QList<std::pair<int, QString>> numbered;
    for (const QString &d : devices) {
        const int n = ComNumberOfDevice(d);
        // Devices without a number share the key 10, and the stable sort keeps their natural
        // order: ttyUSB9 and ttyUSB10 unmapped, with ttyS0 as COM1, give ttyS0, ttyUSB9, ttyUSB10.
        numbered.append({n > 0 ? n : kLastCom + 1, d});
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &entry : numbered)
        out << entry.second;
    return out;
}

void clsTestComm::TestComm()
{
    message(QStringLiteral("msg_USBDisconnectInstrument"),
            QStringLiteral("Please disconnect Instruments from PC then press OK."));
    pause_(kSettleMs);
    before_ = GetPortAvailable();
    message(QStringLiteral("msg_USBConnectInstrument"),
            QStringLiteral("Please reconnect Instrument to PC then press OK."));
    pause_(kSettleMs);
    after_ = GetPortAvailable();

    // If several devices appeared, the list's order puts one with a COM number first. Devices that
    // vanished are ignored.
    const auto added = std::find_if(after_.begin(), after_.end(),
                                    [&](const QString &d) { return !holds(before_, d); });
    if (added == after_.end())
        message(QStringLiteral("msg_USBCommNotFound"), QStringLiteral("No USB serial port detected."));
    else
        reportNew(*added);
}

void clsTestComm::reportNew(const QString &device) const
{
    const int number = ComNumberOfDevice(device);
    if (number > 0) {
        // The number goes in as the suffix, directly after the text: "COM" and 3 read "COM3".
        message(QStringLiteral("msg_USBCommFound"), QStringLiteral("USB Comm port found on COM"),
                QString::number(number));
        return;
    }
    // For /dev/ttyUSB0 with 2 free, the line to add reads "2=/dev/ttyUSB0".
    message(QStringLiteral("msg_USBCommNoNumber"),
            QStringLiteral("USB serial port found on %1%. It has no COM number from 1 to 9: add "
                           "the line %2%=%1% to section [Ports] of %3%, then choose COM%2% in "
                           "Settings > Serial."),
            QString(),
            {device, freeComNumber(after_), platform::programFile(QStringLiteral("Config.ini"))});
}

void clsTestComm::message(const QString &key, const QString &defaultText, const QString &suffix,
                          const QVariantList &args) const
{
    const QString text = lm_ ? lm_->TranslateString(key, defaultText, args)
                             : FillPlaceholders(defaultText, args);
    platform::showMessage(text + suffix);
}
