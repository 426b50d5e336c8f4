/*
 * Lists, checks and stores the Y axis ranges of the parameters. The rows come from a parameter
 * table parsed out of an ini file, while edited values go to the settings store under two keys per
 * name. CheckRange turns texts into numbers before StoreRange writes them, since StoreRange itself
 * checks nothing.
 */
#include "reports/chartranges.h"

#include "core/settings.h"
#include "core/utils.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "reports/chartfeed.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QString kSection = QStringLiteral("Parameter Range");

QString maxKey(const QString &name)
{
    return name + QStringLiteral("!Max");
}

QString minKey(const QString &name)
{
    return name + QStringLiteral("!Min");
}

bool stored(const QString &key)
{
    // A key stored with an empty text counts as not stored.
    return !platform::settings::read(kSection, key, QString()).isEmpty();
}

} // namespace

QString RangeParameterFile()
{
    return AddBackslash(platform::programFolder()) + QStringLiteral("MeasHollin.ini");
}

QVector<RangeRow> RangeRowsOf(const ParamTable &table)
{
    QVector<RangeRow> rows;
    // The last entry is the table's spare one.
    for (int i = 0; i + 1 < table.size(); ++i) {
        const ParamDef &p = table.at(i);
        if (p.RefFlag != 0)
            continue;
        // A built-in range needs both ends, whereas one stored key is enough to list the
        // parameter.
        const bool builtIn = DefaultParamRange(p.Name, 1) != kAutomaticRange
                             && DefaultParamRange(p.Name, 0) != kAutomaticRange;
        if (builtIn || stored(maxKey(p.Name)) || stored(minKey(p.Name)))
            rows.append(RangeRow{p.Name, p.RangeMax, p.RangeMin});
    }
    return rows;
}

bool LoadRangeRows(const QString &path, QVector<RangeRow> &rows)
{
    if (!QFileInfo(path).isFile())
        return false;
    // Parsing goes into a local table, so rows keeps its old content when the file fails.
    ParamTable table;
    if (!ParseParamEntries(platform::readIniSection(path, QStringLiteral("Parameters")), true, table))
        return false;
    rows = RangeRowsOf(table);
    return true;
}

RangeCheck CheckRange(const QString &maxText, const QString &minText, double &max, double &min)
{
    bool maxOk = false;
    bool minOk = false;
    max = localeNumber(maxText, &maxOk);
    min = localeNumber(minText, &minOk);
    if (!maxOk || !minOk)
        return RangeCheck::NotNumber;
    // Must come before the comparison: an automatic top of -1000 with a bottom of 0 would
    // otherwise be refused as MinAboveMax.
    if (max == kAutomaticRange || min == kAutomaticRange)
        return RangeCheck::Ok;
    return min > max ? RangeCheck::MinAboveMax : RangeCheck::Ok;
}

QString RangeText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

void StoreRange(const QString &name, double max, double min)
{
    platform::settings::write(kSection, maxKey(name), RangeText(max));
    platform::settings::write(kSection, minKey(name), RangeText(min));
}
