/*
 * Stands in for an analyser by filling a LiveRecord with cell codes at the start and with
 * generated values on each tick. The record's type ID has to be set before the start, because both
 * the boiler check and the choice of the cell layout use it. Each generated value comes from a
 * fixed share of a range in the parameter table, shifted by draws from one random source.
 */
#include "live/demo.h"

#include "analyser/models.h"
#include "core/database.h"
#include "core/translate.h"
#include "platform/error.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace live {

const char *const kBoilerNotPresentDemoText =
    "Please Before running runtime Test create at least one boiler on Plant you have selected.";
const char *const kWrongAnalyserDemoText =
    "The Tag you are using is not compatible with this instrument, please choose another tag or "
    "create a new One.";

namespace {

DemoAcquisition::Random clockSeededRandom()
{
    // std::function needs a copyable target, so the engine sits behind a shared pointer, and
    // copies of the function continue one common sequence instead of repeating it.
    auto engine = std::make_shared<std::mt19937_64>(
        std::random_device{}()
        ^ quint64(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

void setCells(LiveRecord &record, const std::array<quint8, kCellCount> &codes)
{
    record.cellCodes = codes;
}

} // namespace

DemoAcquisition::DemoAcquisition(Random random)
    : random_(random ? std::move(random) : clockSeededRandom())
{
}

void DemoAcquisition::SetDemoCellsExtended(LiveRecord &record)
{
    setCells(record, {1, 2, 5, 4, 6, 7, 3, 22, 9, 25});
}

void DemoAcquisition::SetDemoCellsBasic(LiveRecord &record)
{
    setCells(record, {1, 2, 5, 7, 255, 255, 255, 255, 255, 255});
}

LiveMessage DemoAcquisition::configFailedMessage(const LinkSettings &link, const ErrRecord &error)
{
    QString text =
        T(QStringLiteral("msg_ConfigDemoCellFailed"), QStringLiteral("Cell configuration failed."));
    if (error.Number != 0)
        text += QStringLiteral("\r\n") + error.Description + QStringLiteral(" Err. Number ")
                + QString::number(error.Number);
    return {text + PortText(link), platform::Icon::Critical};
}

LiveMessage DemoAcquisition::ConfigDemoCell(LiveRecord &record, const BrowserSelection &selection,
                                            const LinkSettings &link, const BindBoiler &bind) const
{
    // Cells are set only in the branches that accept the boiler; after a Missing or Wrong result
    // the record keeps the codes it had.
    try {
        const quint8 type = record.measure.typeId;
        const BoilerCheck boiler = ReadBoilerForAnalyser(gDB, selection, type);
        switch (boiler.binding) {
        case BoilerBinding::Missing:
            return BoilerNotPresentMessage(QString::fromLatin1(kBoilerNotPresentDemoText), link);
        case BoilerBinding::Wrong:
            return WrongAnalyserMessage(QString::fromLatin1(kWrongAnalyserDemoText), link);
        case BoilerBinding::Accepted:
            if (usesExtendedLiveSet(type))
                SetDemoCellsExtended(record);
            else
                SetDemoCellsBasic(record);
            return {};
        case BoilerBinding::Bound:
            if (bind)
                bind(boiler, type);
            SetDemoCellsExtended(record);
            return {};
        }
    } catch (const platform::Error &) {
        // The boiler could not be read: the cells stay unconfigured.
    }
    // Reached when the read or bind throws a platform::Error; other exceptions pass to the caller.
    return configFailedMessage(link);
}

ParamDef DemoAcquisition::findParamRange(quint8 code, const ParamTable &table)
{
    for (const ParamDef &def : table)
        if (def.Number == code)
            return def;
    return ParamDef();
}

float DemoAcquisition::demoValue(quint8 code, quint8 sharePercent, const ParamTable &table) const
{
    // The code's chart range, as the parameter table holds it.
    const ParamRange range = RangeOf(findParamRange(code, table));
    // The point share of the way from the minimum to the maximum.
    const float base =
        range.automatic() ? float(sharePercent / 10.0) : float(range.at(sharePercent / 100.0));
    // A draw of 0.57 gives floor(17.1) = 17, so 1.7 percent; as draws stay below 1, the largest
    // step is 29.
    const double deviation = std::floor(random_() * 30.0) / 10.0; // 0.0 .. 2.9 %
    // This is the second draw for the value: below 0.5 it goes up, from 0.5 on it goes down. A
    // base of 100 with 1.7 percent becomes 101.7 or 98.3.
    const bool down = std::floor(2.0 * random_()) == 1.0;
    double value = down ? base - base / 100.0 * deviation : base + base / 100.0 * deviation;
    // The deviation is a part of the base, not of the range's width, so it can leave a narrow
    // range: in 900 to 1000 a base of 990 plus 2.9 percent is 1018.71 and is cut to 1000.
    if (!range.automatic())
        value = range.clamp(value);
    return float(value);
}

void DemoAcquisition::makeDemoValues(LiveRecord &record, const ParamTable &table,
                                     const QDateTime &now) const
{
    LiveMeasure &m = record.measure;
    m.timeStamp = now;
    m.pressure = 1021.0f;
    struct Step {
        quint8 code;
        quint8 share;
        LiveSlot<float> *slot;
    };
    // The order counts: code 4 is listed twice, and the later entry, at 30 percent, overwrites the
    // value of the first.
    const Step steps[] = {
        {1, 50, &m.slot1},   {2, 10, &m.slot2},   {4, 60, &m.slot4},    {5, 65, &m.slot5},
        {6, 70, &m.slot6},   {23, 75, &m.slot23}, {22, 80, &m.slot22},  {24, 85, &m.slot24},
        {3, 40, &m.slot3},   {9, 35, &m.slot9},   {4, 30, &m.slot4},    {12, 25, &m.slot12},
        {138, 20, &m.slot138}, {7, 45, &m.slot7}, {61, 15, &m.slot61},
    };
    // A value that is no number ends the filling there, as does one that
    // does not fit its field; the fields written so far keep their values.
    for (const Step &s : steps) {
        // The code is written before the value is tested, so a slot where the filling stops has
        // its new code beside its previous value.
        s.slot->code = float(s.code);
        float v = demoValue(s.code, s.share, table);
        // The factor is applied after demoValue has clamped, so this slot holds ten times a value
        // of the chart range.
        if (s.code == 61)
            v = float(double(v) * 10.0);
        if (!std::isfinite(v))
            return;
        s.slot->value = v;
    }
    m.slot60.code = 60;
    // This slot holds whole tenths: 21.25 becomes 212.5 and is stored as 212.
    const double tenths = std::nearbyint(double(demoValue(60, 55, table)) * 10.0); // halves to even
    // The condition is written as a negated range test so that NaN, for which both comparisons are
    // false, is turned away too before the cast to qint16.
    if (!(tenths >= -32768.0 && tenths <= 32767.0))
        return;
    m.slot60.value = qint16(tenths);
    m.slot80.code = 80;
    const float draught = demoValue(80, 90, table);
    if (!std::isfinite(draught))
        return;
    m.slot80.value = draught;
}

} // namespace live
