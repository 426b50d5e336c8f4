#include "core/settings.h"
#include "core/utils.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

qint16 gUnitCO = 0;
qint16 gUnitOth = 0;
qint16 gFuels = 0;
qint16 gUnitTemp = 0;
qint16 gUnitPress = 0;
qint16 gUnitEmessi = 0;
qint16 gUMCamino = 0;
quint8 gDecimal = 0;
float gRefO2[2] = {0.0f, 0.0f};
bool gXTimeScale = true;

QString ReadIniString(const QString &path, const QString &section, const QString &key,
                      const QString &defaultValue)
{
    return platform::readIniString(path, section, key, defaultValue);
}

void WriteIniString(const QString &path, const QString &section, const QString &key,
                    const QString &value)
{
    platform::writeIniString(path, section, key, value);
}

QString configPath()
{
    return AddBackslash(platform::programFolder()) + QStringLiteral("Config.ini");
}

QString settingsIniPath()
{
    return AddBackslash(platform::programFolder()) + QStringLiteral("Settings.ini");
}

QString ReadConfig(const QString &section, const QString &key, const QString &defaultValue)
{
    return ReadIniString(configPath(), section, key, defaultValue);
}

void WriteConfig(const QString &section, const QString &key, const QString &value)
{
    WriteIniString(configPath(), section, key, value);
}

double leadingNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

double localeNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool good = false;
    double v = QLocale().toDouble(t, &good);
    if (!good)
        v = QLocale::c().toDouble(t, &good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

bool truthValue(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool good = true;
    bool value = false;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        value = true;
    else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        value = false;
    else
        value = localeNumber(t, &good) != 0.0;
    if (ok)
        *ok = good;
    return good && value;
}

namespace {

QString option(const char *key, const char *defaultValue)
{
    return platform::settings::read(QStringLiteral("Options"), QString::fromLatin1(key),
                                    QString::fromLatin1(defaultValue));
}

// A list position; a text that is no number, or a position outside the
// list, gives the default.
template <typename Int>
Int integerOption(const char *key, int lowest, int highest)
{
    bool ok = false;
    const double v = localeNumber(option(key, "0"), &ok);
    if (!ok || v < lowest || v > highest)
        return Int(0);
    return Int(qRound(v));
}

const char *const kReferenceKeys[2] = {"refO2forCO", "refO2forOthers"};

// A reference oxygen: the store holds a percentage from 0 to 100 (earlier
// versions took any); values are referred to at most kMaxReferenceO2, and
// that is the value in use, shown and stated. Nothing when the text is no
// such percentage.
std::optional<float> referenceValue(const QString &text)
{
    // The measures window and the units dialog store the field's text as
    // the user's locale writes it; a store written under another locale
    // (a decimal comma read where the point is the separator) still reads.
    bool ok = false;
    double v = localeNumber(text, &ok);
    if (!ok)
        v = localeNumber(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !(v >= 0.0 && v <= 100.0))
        return std::nullopt;
    return std::min(float(v), kMaxReferenceO2);
}

float referenceOption(const char *key)
{
    return referenceValue(option(key, "0")).value_or(0.0f);
}

} // namespace

UnitOptions LoadOptions()
{
    UnitOptions o;
    o.unitCO = integerOption<qint16>("UnitCO", 0, 3);
    o.unitOth = integerOption<qint16>("UnitOth", 0, 3);
    // "-1" is what the units dialog stores when no fuel was chosen.
    o.fuel = integerOption<qint16>("Fuels", -1, 32767);
    o.unitTemp = integerOption<qint16>("UnitTemp", 0, 2);
    o.unitPress = integerOption<qint16>("UnitPress", 0, 9);
    o.unitEmessi = integerOption<qint16>("UnitEmessi", 0, 5);
    o.umCamino = integerOption<qint16>("UMCamino", 0, 3);
    o.decimals = integerOption<quint8>("Decimal", 0, 1);
    o.refO2[0] = referenceOption(kReferenceKeys[0]);
    o.refO2[1] = referenceOption(kReferenceKeys[1]);
    bool ok = false;
    const bool timeScale = truthValue(option("XTimeScale", "True"), &ok);
    o.xTimeScale = ok ? timeScale : true;
    SetUnitOptions(o);
    return o;
}

QStringList UnreadableReferenceOptions()
{
    QStringList unreadable;
    for (const char *key : kReferenceKeys) {
        const QString text = option(key, "0");
        if (!referenceValue(text))
            unreadable << QString::fromLatin1(key) + QLatin1Char('=') + text;
    }
    return unreadable;
}

UnitOptions CurrentUnitOptions()
{
    UnitOptions o;
    o.unitCO = gUnitCO;
    o.unitOth = gUnitOth;
    o.fuel = gFuels;
    o.unitTemp = gUnitTemp;
    o.unitPress = gUnitPress;
    o.unitEmessi = gUnitEmessi;
    o.umCamino = gUMCamino;
    o.decimals = gDecimal;
    o.refO2[0] = gRefO2[0];
    o.refO2[1] = gRefO2[1];
    o.xTimeScale = gXTimeScale;
    return o;
}

void SetUnitOptions(const UnitOptions &o)
{
    gUnitCO = o.unitCO;
    gUnitOth = o.unitOth;
    gFuels = o.fuel;
    gUnitTemp = o.unitTemp;
    gUnitPress = o.unitPress;
    gUnitEmessi = o.unitEmessi;
    gUMCamino = o.umCamino;
    gDecimal = o.decimals;
    gRefO2[0] = o.refO2[0];
    gRefO2[1] = o.refO2[1];
    gXTimeScale = o.xTimeScale;
}
