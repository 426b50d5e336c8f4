/*
 * Reads and writes the link settings in the configuration and keeps one copy for the run. Each
 * text read is checked on its own, so one bad entry leaves just its own field at the LinkSettings
 * default. Changing the copy from CurrentLinkSettings() stores nothing; SaveLinkSettings() does
 * that.
 */
#include "core/linksettings.h"
#include "core/settings.h"
#include "core/utils.h"


namespace {

std::optional<LinkSettings> g_current;

// A whole number written in decimal digits (blanks around it allowed).
bool wholeNumber(const QString &text, qint64 lowest, qint64 highest, qint64 &out)
{
    const QString t = text.trimmed();
    // At most nine digits, so the conversion below cannot overflow.
    if (t.isEmpty() || t.size() > 9)
        return false;
    // isDigit() also accepts digits of other scripts, hence the ASCII limit. Signs fail here too:
    // "-1" and "+5" are refused.
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    const qint64 v = t.toLongLong();
    if (v < lowest || v > highest)
        return false;
    // Written on success alone; a refused text leaves the caller's value as it was.
    out = v;
    return true;
}

} // namespace

const QStringList &LinkBaudRates()
{
    static const QStringList rates = {
        QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
        QStringLiteral("9600"),  QStringLiteral("19200"), QStringLiteral("38400"),
        QStringLiteral("57600"), QStringLiteral("115200"),
    };
    return rates;
}

LinkSettings ReadLinkSettings()
{
    LinkSettings s;
    qint64 v = 0;
    if (wholeNumber(ReadConfig(QStringLiteral("Serial"), QStringLiteral("Serialport"),
                               QStringLiteral("1")),
                    1, 9, v))
        s.serialPort = qint16(v);
    // Only a rate the dialog offers: any other one cannot be programmed into
    // the infrared adapter, and every try of the port would fail.
    const QString rate =
        ReadConfig(QStringLiteral("Serial"), QStringLiteral("Baudrate"), QStringLiteral("9600"))
            .trimmed();
    // Compared as text, not as a number: "09600" is not in the list and leaves the default.
    if (LinkBaudRates().contains(rate))
        s.baudRate = rate;
    if (const auto address = LinkAddressFromText(
            ReadConfig(QStringLiteral("Serial"), QStringLiteral("Addr"), QStringLiteral("0"))))
        s.address = *address;
    s.infrared = true;
    return s;
}

std::optional<quint8> LinkAddressFromText(const QString &text)
{
    qint64 v = 0;
    if (!wholeNumber(text, 0, 255, v))
        return std::nullopt;
    return quint8(v);
}

void SaveLinkSettings(const LinkSettings &settings)
{
    WriteConfig(QStringLiteral("General"), QStringLiteral("FileVersion"), GetAppVersion());
    WriteConfig(QStringLiteral("Serial"), QStringLiteral("Serialport"),
                QString::number(settings.serialPort));
    WriteConfig(QStringLiteral("Serial"), QStringLiteral("Baudrate"), settings.baudRate);
    WriteConfig(QStringLiteral("Serial"), QStringLiteral("Addr"), QString::number(settings.address));
}

void SaveLanguageIndex(int index)
{
    WriteConfig(QStringLiteral("General"), QStringLiteral("FileVersion"), GetAppVersion());
    WriteConfig(QStringLiteral("Language"), QStringLiteral("LanguageIndex"), QString::number(index));
}

LinkSettings &CurrentLinkSettings()
{
    // The reference returned points into g_current, so one taken before ForgetLinkSettings() must
    // not be used after it.
    if (!g_current)
        g_current = ReadLinkSettings();
    return *g_current;
}

void ForgetLinkSettings()
{
    g_current.reset();
}
