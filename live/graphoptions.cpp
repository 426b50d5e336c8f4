/*
 * Keeps the live window's graph options in the settings store, one key for each option in a single
 * section. Loading goes through readNumber, which turns stored text into a whole number within the
 * option's limits or falls back to the default of a fresh GraphOptions. Saving writes the values
 * as they are, so the limits are applied on the next load.
 */
#include "live/graphoptions.h"

#include "platform/settingsstore.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace live {

namespace {

QString section()
{
    return QString::fromLatin1(kGraphOptionsSection);
}

// A stored whole number within [low, high]; the default when the text is
// no number.
qint32 readNumber(const char *key, qint32 defaultValue, qint32 low, qint32 high)
{
    const QString text = platform::settings::read(section(), QString::fromLatin1(key),
                                                  QString::number(defaultValue));
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return defaultValue;
    // Rounded, then limited while still a double, so a huge number cannot overflow the conversion:
    // "2.6" gives 3, and "1e12" gives high.
    return qint32(std::clamp(std::round(value), double(low), double(high)));
}

bool readFlag(const char *key, bool defaultValue)
{
    // Both 1 and -1 mean true. Other numbers are rounded and limited first, so "5" is true and
    // "0.4" is false.
    return readNumber(key, defaultValue ? 1 : 0, -1, 1) != 0;
}

void write(const char *key, qint32 value)
{
    platform::settings::write(section(), QString::fromLatin1(key), QString::number(value));
}

} // namespace

bool operator==(const GraphOptions &a, const GraphOptions &b)
{
    // A new option has to be added here as well as to the load and the save, or a change to it
    // goes unnoticed.
    return a.scrollingType == b.scrollingType && a.timeScale == b.timeScale &&
           a.acqTimeSec == b.acqTimeSec && a.autoStopEnabled == b.autoStopEnabled &&
           a.autoStopSec == b.autoStopSec && a.registrationSec == b.registrationSec &&
           a.showActual == b.showActual && a.showMin == b.showMin && a.showMax == b.showMax &&
           a.showMean == b.showMean && a.acqType == b.acqType;
}

GraphOptions LoadGraphOptions()
{
    const GraphOptions d;
    GraphOptions o;
    o.scrollingType = readNumber("ScrollingType", d.scrollingType, stScaleMinMax, stScrollPage);
    o.timeScale = readNumber("TimeScale", d.timeScale, kMinTimeScale, kMaxTimeScale);
    o.acqTimeSec = readNumber("AcqTime", d.acqTimeSec, 0, kMaxAcqTimeSec);
    o.autoStopEnabled = readFlag("AutoStopEnabled", d.autoStopEnabled);
    o.autoStopSec = readNumber("AutoStopTime", d.autoStopSec, 0, kMaxAutoStopSec);
    o.registrationSec = readNumber("RegistrationTime", d.registrationSec, 0, kMaxRegistrationSec);
    o.showActual = readFlag("ShowActual", d.showActual);
    o.showMin = readFlag("ShowMin", d.showMin);
    o.showMax = readFlag("ShowMax", d.showMax);
    o.showMean = readFlag("ShowMean", d.showMean);
    // The limits are wider than the types on purpose: a number outside them is not pulled to the
    // nearest type, as ScrollingType is, but becomes atStandard below.
    const qint32 type = readNumber("ACQType", d.acqType, -1, 1000);
    o.acqType = type >= atStandard && type <= atDemo ? AcqType(type) : atStandard;
    return o;
}

void SaveGraphOptions(const GraphOptions &o)
{
    write("ScrollingType", o.scrollingType);
    write("TimeScale", o.timeScale);
    write("AcqTime", o.acqTimeSec);
    write("AutoStopEnabled", o.autoStopEnabled ? 1 : 0);
    write("AutoStopTime", o.autoStopSec);
    write("RegistrationTime", o.registrationSec);
    write("ShowActual", o.showActual ? 1 : 0);
    write("ShowMin", o.showMin ? 1 : 0);
    write("ShowMax", o.showMax ? 1 : 0);
    write("ShowMean", o.showMean ? 1 : 0);
    write("ACQType", o.acqType);
}

} // namespace live
