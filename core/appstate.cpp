/*
 * Holds the shared globals and the code that fills some of them. Pressure factors stay 0 until
 * FillPressureFactors runs, and view flags keep their initial values until LoadViewFlags runs;
 * StoreViewFlag writes the store alone and leaves the global as it was.
 */
#include "core/appstate.h"
#include "core/settings.h"
#include "platform/settingsstore.h"

bool gDebugMode = false;
quint8 gClientType = 0;
QString gDecimalSep;
float gPressureFactors[10] = {};
QVariant gMeasuresGridValue;
QVariant gGridPrintSettings;
quint8 gGroupsXShowed = 1;
quint8 gGroupsItaShowed = 0;
quint8 gEmissParShowed = 1;
qint16 gGraphColumn = 0;

void FillPressureFactors()
{
    // 1013.25 hPa times entry 5, 0.75006169, gives about 760 mmHg.
    static const float factors[10] = {1.0f,        1.0f,        10.197162f,   0.40146306f,
                                      1.0197163f,  0.75006169f, 0.029529987f, 0.98692328f,
                                      0.014503774f, 2.0885434f};
    for (int i = 0; i < 10; ++i)
        gPressureFactors[i] = factors[i];
}

namespace {

quint8 readFlag(const char *key, quint8 fallback)
{
    bool ok = false;
    const double v = localeNumber(platform::settings::read(QStringLiteral("Options"),
                                                           QString::fromLatin1(key),
                                                           QString::number(fallback)),
                                  &ok);
    if (!ok)
        return fallback;
    // Nonzero numbers other than 1 also mean shown, so "2" gives 1.
    return v != 0.0 ? 1 : 0;
}

} // namespace

void LoadViewFlags()
{
    gGroupsXShowed = readFlag("GroupsXShowed", 1);
    gGroupsItaShowed = readFlag("GroupsItaShowed", 0);
    gEmissParShowed = readFlag("EmissParShowed", 1);
}

void StoreViewFlag(const QString &key, quint8 value)
{
    platform::settings::write(QStringLiteral("Options"), key,
                              value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool HasDebugToken(const QString &commandLine)
{
    // Doubled blanks only add empty tokens; "--debug" and "Debug" do not match.
    const QStringList tokens = commandLine.split(QLatin1Char(' '));
    return tokens.contains(QStringLiteral("debug"), Qt::CaseSensitive);
}

QString ProgramCommandLine(const QStringList &arguments)
{
    // Drops the program's own name; an argument containing blanks is no longer told apart from
    // several.
    return arguments.mid(1).join(QLatin1Char(' '));
}
