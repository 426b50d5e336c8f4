#include "platform/settingsstore.h"

#include <QSettings>
#include <QStandardPaths>

namespace platform::settings {

namespace {

QString g_location;

// QSettings reads "/" and "\" in a key as group separators; escape them (and
// the escape character itself) so that every key comes back as stored.
QString encode(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            out += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("%5C");
        else
            out += c;
    }
    return out;
}

QString path(const QString &section, const QString &key)
{
    return encode(section) + QLatin1Char('/') + encode(key);
}

QSettings store()
{
    return QSettings(location(), QSettings::IniFormat);
}

} // namespace

QString location()
{
    if (!g_location.isEmpty())
        return g_location;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Cindral/Cindral.ini");
}

void setLocation(const QString &file)
{
    g_location = file;
}

QString read(const QString &section, const QString &key, const QString &defaultValue)
{
    const QVariant v = store().value(path(section, key));
    if (!v.isValid())
        return defaultValue;
    // A value written without quotes that holds a comma ("3,5" typed into
    // the file, or such a value as the store writes it back, "3, 5") is read
    // by Qt as a list: its text is its items joined by the comma again.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void write(const QString &section, const QString &key, const QString &value)
{
    QSettings s = store();
    s.setValue(path(section, key), value);
}

void remove(const QString &section, const QString &key)
{
    QSettings s = store();
    s.remove(path(section, key));
}

} // namespace platform::settings
