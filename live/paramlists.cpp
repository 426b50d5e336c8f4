/*
 * Keeps the chart list and the grid list of the live window in step with the settings file.
 * Loading walks the measure table and copies the entries whose key is set into a shared list; the
 * chooser's lines are built from the same table and checked against those lists. Saving writes the
 * choices to the file and then loads the list from it again, so memory follows what was stored.
 * The visibility tests see the last load, so a list must be loaded before they mean anything.
 */
#include "live/paramlists.h"

#include "core/settings.h"
#include "core/translate.h"
#include "platform/error.h"
#include "platform/inifile.h"

namespace live {

ParamTable gRuntimeParList;
ParamTable gRuntimeParMeasList;

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString prefix(bool chart)
{
    return chart ? QStringLiteral("PAR") : QStringLiteral("PARMEAS");
}

QString section()
{
    return QString::fromLatin1(kStatesSection);
}

// The entries of the measure table (without its spare last entry).
int tableCount()
{
    // The smaller of the two bounds keeps the index inside gMeasParams even when it holds fewer
    // entries than the count.
    return std::min<int>(gMeasParamCount, int(gMeasParams.size()));
}

ParamTable loadList(bool chart)
{
    ParamTable list;
    const platform::IniFile ini(settingsIniPath());
    for (int i = 0; i < tableCount(); ++i) {
        const ParamDef &p = gMeasParams[i];
        if (!isRuntimeParamCode(p.Number))
            continue;
        // Exactly "True": another spelling is no choice.
        if (ini.value(section(), runtimeParamKey(chart, p.Number, p.RefFlag), kFalse) == kTrue)
            list.append(p);
    }
    // With ten keys set to "True", the first eight table entries stay and the last two are dropped
    // from memory only; the file is not touched.
    if (chart && list.size() > kMaxChartParams)
        list.resize(kMaxChartParams);
    return list;
}

bool listHolds(const ParamTable &list, quint8 code, qint16 refFlag)
{
    for (const ParamDef &p : list)
        if (p.Number == code && p.RefFlag == refFlag)
            return true;
    return false;
}

void saveChoices(bool chart, const QVector<ParamChoice> &choices)
{
    platform::IniFile ini(settingsIniPath());
    // Clearing comes first so that a parameter missing from the choices ends up as "False"; in the
    // other order this loop would wipe the choices just written.
    for (int i = 0; i < tableCount(); ++i)
        ini.setValue(section(), runtimeParamKey(chart, gMeasParams[i].Number, gMeasParams[i].RefFlag),
                     kFalse);
    // The key equals the one runtimeParamKey builds, because FillParamList fills tag from
    // runtimeParamTag.
    for (const ParamChoice &c : choices)
        ini.setValue(section(), prefix(chart) + c.tag + QStringLiteral("VIS"),
                     c.checked ? kTrue : kFalse);
    if (!ini.save())
        throw platform::Error(75, QStringLiteral("Path/File access error: %1").arg(ini.path()),
                              QStringLiteral("Cindral"));
}

} // namespace

bool isRuntimeParamCode(quint8 code)
{
    return code != 249 && code != 250 && code != 254;
}

QString runtimeParamTag(quint8 code, qint16 refFlag)
{
    // Any selector other than 0 gives the same suffix, so code 2 with selector 1 or -1 shares the
    // key part "2[REF.]".
    return QString::number(code) + (refFlag != 0 ? QStringLiteral("[REF.]") : QString());
}

QString runtimeParamKey(bool chart, quint8 code, qint16 refFlag)
{
    return prefix(chart) + runtimeParamTag(code, refFlag) + QStringLiteral("VIS");
}

void LoadRuntimeParList()
{
    gRuntimeParList = loadList(true);
}

void LoadRuntimeParMeasList()
{
    gRuntimeParMeasList = loadList(false);
}

bool IsChartParamVisible(quint8 code, qint16 refFlag)
{
    return listHolds(gRuntimeParList, code, refFlag);
}

bool IsMeasParamVisible(quint8 code, qint16 refFlag)
{
    return listHolds(gRuntimeParMeasList, code, refFlag);
}

QVector<ParamChoice> FillParamList(bool chart)
{
    QVector<ParamChoice> choices;
    for (int i = 0; i < tableCount(); ++i) {
        const ParamDef &p = gMeasParams[i];
        if (!isRuntimeParamCode(p.Number))
            continue;
        ParamChoice c;
        c.code = p.Number;
        c.refFlag = p.RefFlag;
        c.text = T(QStringLiteral("param:%1").arg(p.Number), p.Name);
        if (p.RefFlag != 0)
            c.text += QLatin1Char(' ') + T(QStringLiteral("ref"), QStringLiteral("REF."));
        c.key = QStringLiteral("param:%1:%2").arg(p.Number).arg(p.RefFlag);
        c.tag = runtimeParamTag(p.Number, p.RefFlag);
        c.checked = chart ? IsChartParamVisible(p.Number, p.RefFlag)
                          : IsMeasParamVisible(p.Number, p.RefFlag);
        choices.append(c);
    }
    return choices;
}

int CountChecked(const QVector<ParamChoice> &choices)
{
    int n = 0;
    for (const ParamChoice &c : choices)
        n += c.checked ? 1 : 0;
    return n;
}

bool SaveChartColumns(const QVector<ParamChoice> &choices)
{
    // The limit is tested before anything is written, so a refused choice leaves both the file and
    // gRuntimeParList as they were.
    if (CountChecked(choices) > kMaxChartParams)
        return false;
    saveChoices(true, choices);
    LoadRuntimeParList();
    return true;
}

void SaveMeasColumns(const QVector<ParamChoice> &choices)
{
    // If the save throws, the reload below is skipped and the grid list keeps its former entries.
    saveChoices(false, choices);
    LoadRuntimeParMeasList();
}

} // namespace live
