/*
 * Reads and writes INI files in two ways. IniFile loads the whole file into SimpleIni when
 * constructed, answers lookups from memory, and touches the disk again for exists() and save(), so
 * a setValue() without a save() is lost. The one-shot value helpers build a temporary IniFile for
 * each call, whereas readIniSection() scans the text itself.
 */
#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Values are UTF-8 bytes kept as they are; no wide-character conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <vector>

namespace platform {

struct IniFile::Data {
    CSimpleIniA ini{/*utf8*/ true, /*multiKey*/ true, /*multiLine*/ false};
};

IniFile::IniFile(QString path) : path_(std::move(path)), d(std::make_unique<Data>())
{
    // Without this, save() would write "key = value" with spaces around the sign.
    d->ini.SetSpaces(false);
    d->ini.SetQuotes(false);
    QFile file(path_);
    // A file that cannot be opened leaves the data empty, so lookups give the caller's defaults.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        d->ini.LoadData(data.constData(), size_t(data.size()));
    }
}

IniFile::~IniFile() = default;

bool IniFile::exists() const
{
    return QFileInfo::exists(path_);
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    // With several equal keys SimpleIni gives the first one, as Windows does.
    const char *v = d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                                    nullptr);
    return v ? QString::fromUtf8(v) : defaultValue;
}

bool IniFile::hasSection(const QString &section) const
{
    return d->ini.GetSection(section.toUtf8().constData()) != nullptr;
}

QList<QPair<QString, QString>> IniFile::section(const QString &name) const
{
    QList<QPair<QString, QString>> out;
    const auto *keys = d->ini.GetSection(name.toUtf8().constData());
    if (!keys)
        return out;
    struct Item {
        int order;
        const char *key;
        const char *value;
    };
    // SimpleIni holds the keys sorted by name; nOrder brings back the load order. The pointers
    // stay valid because ini is not changed here.
    std::vector<Item> items;
    items.reserve(keys->size());
    for (const auto &kv : *keys)
        items.push_back({kv.first.nOrder, kv.first.pItem, kv.second});
    std::sort(items.begin(), items.end(),
              [](const Item &a, const Item &b) { return a.order < b.order; });
    out.reserve(int(items.size()));
    for (const Item &it : items)
        out.append({QString::fromUtf8(it.key), QString::fromUtf8(it.value)});
    return out;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Replacing drops the earlier values of the key; with multiKey on, SimpleIni would otherwise
    // add a second one and value() would go on giving the first.
    d->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                    value.toUtf8().constData(), nullptr, /*forceReplace*/ true);
}

bool IniFile::save() const
{
    std::string text;
    if (d->ini.Save(text) < 0)
        return false;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.data(), qint64(text.size()));
    // A failed write() needs no check of its own: commit() then returns false and leaves the old
    // file.
    return file.commit();
}

QString readIniString(const QString &path, const QString &section, const QString &key,
                      const QString &defaultValue)
{
    return IniFile(path).value(section, key, defaultValue);
}

bool writeIniString(const QString &path, const QString &section, const QString &key,
                    const QString &value)
{
    // Loading first keeps the file's other sections and keys in what is saved.
    IniFile ini(path);
    ini.setValue(section, key, value);
    return ini.save();
}

QStringList readIniSection(const QString &path, const QString &section)
{
    // Read from the text itself: the entry reader drops a line without "=",
    // and a caller of a whole section must see it to refuse it.
    QStringList lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in place would hide the "[" of a header on the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool inside = false;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // For "[Gas] x" close is 4 and mid(1, 3) gives "Gas"; without a "]" the rest of the
            // line is the name.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inside)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first "=" splits the line, so "a = b=c" becomes "a=b=c".
        lines << (eq < 0 ? line
                         : line.left(eq).trimmed() + QLatin1Char('=') + line.mid(eq + 1).trimmed());
    }
    return lines;
}

} // namespace platform
