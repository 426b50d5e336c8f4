/*
 * Lays out a chart with its legend, a block of display bars and a value grid, and fills them from
 * live data sets. The chart channels, the bars and valueTexts_ share one index, the entry's place
 * in the chart list, while grid rows follow the grid list. The data sets given to RefreshValue and
 * the lists given to retranslate must therefore keep the order used in setUpChart and SetupGrid.
 * SetupGrid has to run before values arrive, because RefreshValue writes into the items it made.
 * The mean, maximum and minimum are read from the chart's traces, and one selector shared by every
 * instance picks which of them the bars name.
 */
#include "liveui/runtimedisplays.h"

#include "core/appstate.h"
#include "core/translate.h"
#include "evaluation/numbertext.h"
#include "liveui/displaybar.h"
#include "liveui/runtimechart.h"

#include <QDateTimeAxis>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// The grid's columns in twips, shown at 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;
constexpr double kAutomatic = -1000;

// The translation key is built from the parameter's number, not its name: number 253 looks up
// "param:253".
QString paramName(const ParamDef &entry)
{
    return T(QStringLiteral("param:") + QString::number(entry.Number), entry.Name);
}

} // namespace

RuntimeDisplays::RuntimeDisplays(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chart_ = new RuntimeChart;
    chart_->setMinimumHeight(200);
    // The chart with its legend on the side the settings file says.
    chartArea_ = new QGridLayout;
    chartArea_->setSpacing(2);
    // The chart holds the middle cell of a three by three grid and only that cell stretches, so a
    // legend in a neighbouring cell takes just the room it needs.
    chartArea_->addWidget(chart_, 1, 1);
    chartArea_->setRowStretch(1, 1);
    chartArea_->setColumnStretch(1, 1);
    // Unnamed: the chart writes its texts, the window walk has none.
    legend_ = new QLabel;
    chart_->setLegendLabel(legend_);
    // Needs chart_, chartArea_ and legend_ to be set already.
    placeLegend();
    layout->addLayout(chartArea_, 3);
    auto *barGrid = new QGridLayout;
    barGrid->setSpacing(3);
    for (int i = 0; i < kChartChannels; ++i) {
        bars_[size_t(i)] = new DisplayBar(i);
        // Four bars to a row: bar 5 goes to row 1, column 1.
        barGrid->addWidget(bars_[size_t(i)], i / 4, i % 4);
        connect(bars_[size_t(i)]->iLblDataAvg, &ClickLabel::clicked, this,
                &RuntimeDisplays::iLblDataAvg_Click);
    }
    layout->addLayout(barGrid);
    grdRun_ = new QTableView;
    grdRun_->setObjectName(QStringLiteral("grdRun"));
    grdRun_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRun_->verticalHeader()->hide();
    gridData_ = new QStandardItemModel(0, 3, this);
    grdRun_->setModel(gridData_);
    layout->addWidget(grdRun_, 1);
    hideBars();
}

// A function static, so all windows share one selector and it outlives each of them. The reference
// lets callers change it in place.
int &RuntimeDisplays::statSelector()
{
    static int selector = 0;
    return selector;
}

// The position in the array is the input type, so the order must not change. channelTitle looks up
// 1 to 16 only; entry 0 never reaches a title.
const std::array<QString, 17> &RuntimeDisplays::gasNames()
{
    static const std::array<QString, 17> names = {
        QStringLiteral("----"), QStringLiteral("O2"),   QStringLiteral("CO"),
        QStringLiteral("CO%"),  QStringLiteral("H2"),   QStringLiteral("NO"),
        QStringLiteral("NO2"),  QStringLiteral("SO2"),  QStringLiteral("CxHy"),
        QStringLiteral("HCN"),  QStringLiteral("HCL"),  QStringLiteral("H2S"),
        QString(),              QStringLiteral("CL2"),  QStringLiteral("Speed"),
        QStringLiteral("Temp."), QStringLiteral("Press.")};
    return names;
}

QString RuntimeDisplays::displayName(const ParamDef &entry)
{
    QString n = paramName(entry);
    if (entry.RefFlag != 0)
        n += QLatin1Char(' ') + T(QStringLiteral("ref"), QStringLiteral("REF."));
    return n;
}

QString RuntimeDisplays::channelTitle(const ParamDef &entry, const std::array<AuxConfig, 2> &aux)
{
    // Parameter 253 is the first auxiliary input (aux[0], "Aux 1") and 252 the second (aux[1],
    // "Aux 2"). With input type 2 on the first, the title is "Aux 1 - CO".
    if (entry.Number == 253 || entry.Number == 252) {
        const int input = entry.Number == 253 ? 0 : 1;
        const QString name = QStringLiteral("Aux %1").arg(input + 1);
        const int type = aux[size_t(input)].inputType;
        return type >= 1 && type <= 16 ? name + QStringLiteral(" - ") + gasNames()[size_t(type)] : name;
    }
    return displayName(entry);
}

void RuntimeDisplays::hideBars()
{
    for (DisplayBar *b : bars_)
        b->hide();
}

bool RuntimeDisplays::setUpChart(const ChartSettings &settings, const ParamTable &chartList,
                                 const std::array<AuxConfig, 2> &aux)
{
    // Hidden first, so that bars of a longer earlier list do not stay on screen; the loop shows
    // again those that have an entry. With an empty list all stay hidden.
    hideBars();
    chart_->applySettings(settings);
    // The new settings may have moved the legend to another side, so it is placed again after they
    // are applied.
    placeLegend();
    chart_->setTitle(settings.title);
    if (chartList.isEmpty())
        return false;
    for (int i = 0; i < chartList.size() && i < kChartChannels; ++i) {
        const ParamDef &e = chartList.at(i);
        // One automatic bound discards the other as well: a minimum of 5 with a maximum of -1000
        // gives 0 to 10, not 5 to 10.
        const bool automatic = e.RangeMin == kAutomatic || e.RangeMax == kAutomatic;
        const double start = automatic ? 0 : e.RangeMin;
        const double end = automatic ? 10 : e.RangeMax;
        DisplayBar *bar = bars_[size_t(i)];
        bar->clear();
        bar->show();
        bar->setScale(start, end);
        const bool auxInput = e.Number == 253 || e.Number == 252;
        bar->iLblDataAct->setText(auxInput ? paramName(e) : displayName(e));
        // The chart takes a start and a span, the bar a start and an end: a range of 5 to 25 goes
        // to the chart as 5 and 20.
        chart_->showChannel(i, channelTitle(e, aux), start, end - start);
    }
    chart_->setXAxis(scrolling_, chart_->currentTime(), minutes_);
    SetStatLines(true);
    // Must follow SetStatLines, which has just put all three statistic columns on: the remembered
    // choice has the last word.
    ShowStatChannels(statActual_, statMax_, statMin_, statMean_);
    return true;
}

void RuntimeDisplays::placeLegend()
{
    // Taken out of its old cell before it is put in the new one, so the legend occupies a single
    // cell. Any position other than top, left or right puts it below the chart.
    chartArea_->removeWidget(legend_);
    switch (chart_->legendPosition()) {
    case Qt::AlignTop:
        chartArea_->addWidget(legend_, 0, 1);
        break;
    case Qt::AlignLeft:
        chartArea_->addWidget(legend_, 1, 0);
        break;
    case Qt::AlignRight:
        chartArea_->addWidget(legend_, 1, 2);
        break;
    default:
        chartArea_->addWidget(legend_, 2, 1);
        break;
    }
}

// Only stores the values; the axis takes them at the next setUpChart, SetXAxisScroll or first data
// set of an acquisition.
void RuntimeDisplays::setTimeScale(int scrolling, int minutes)
{
    scrolling_ = scrolling;
    minutes_ = minutes;
}

void RuntimeDisplays::SetXAxisScroll()
{
    // For the styles other than page scrolling an invalid QDateTime is passed, so no start time is
    // given.
    chart_->setXAxis(scrolling_,
                     scrolling_ == RuntimeChart::ScrollPage ? chart_->currentTime() : QDateTime(),
                     minutes_);
}

void RuntimeDisplays::ShowStatChannels(bool actual, bool max, bool min, bool mean)
{
    statActual_ = actual;
    statMax_ = max;
    statMin_ = min;
    statMean_ = mean;
    chart_->setLegendColumns(actual, max, min, mean);
}

// The stored choice is left untouched, so a later ShowStatChannels does not depend on what was set
// here.
void RuntimeDisplays::SetStatLines(bool on)
{
    chart_->setLegendColumns(statActual_, on, on, on);
}

namespace {

QStringList gridCaptions()
{
    return {T(QStringLiteral("msg_parameter"), QStringLiteral("Parameter")),
            T(QStringLiteral("msg_VAlue"), QStringLiteral("Value")),
            T(QStringLiteral("msg_UM"), QStringLiteral("U.M."))};
}

} // namespace

void RuntimeDisplays::retranslate(const QString &chartTitle, const ParamTable &chartList,
                                  const ParamTable &gridList, const std::array<AuxConfig, 2> &aux)
{
    chart_->setTitle(chartTitle);
    for (int i = 0; i < chartList.size() && i < kChartChannels; ++i) {
        const ParamDef &e = chartList.at(i);
        const bool auxInput = e.Number == 253 || e.Number == 252;
        bars_[size_t(i)]->iLblDataAct->setText(auxInput ? paramName(e) : displayName(e));
        chart_->setChannelTitle(i, channelTitle(e, aux));
        // The statistic as the last data set gave it.
        if (!bars_[size_t(i)]->iLblDataAvg->text().isEmpty())
            bars_[size_t(i)]->iLblDataAvg->setText(FormatStatLabel(i, valueTexts_[size_t(i)]));
    }
    gridData_->setHorizontalHeaderLabels(gridCaptions());
    for (int r = 0; r < gridList.size() && r < gridData_->rowCount(); ++r)
        if (QStandardItem *item = gridData_->item(r, 0))
            item->setText(displayName(gridList.at(r)));
    fitGrid();
}

// The name and value columns widened where a caption, a name or a value
// does not fit them (in any language; never narrowed); the unit column
// takes the rest.
void RuntimeDisplays::fitGrid()
{
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, hence the call
    // through the base class.
    const QAbstractItemView *view = grdRun_;
    for (int c = 0; c < 2; ++c) {
        const int needed =
            std::max(grdRun_->horizontalHeader()->sectionSizeHint(c), view->sizeHintForColumn(c));
        if (grdRun_->columnWidth(c) < needed)
            grdRun_->setColumnWidth(c, needed);
    }
}

void RuntimeDisplays::SetupGrid(const ParamTable &gridList)
{
    // clear() also drops the header captions, so the column count and the labels have to be set
    // again after it.
    gridData_->clear();
    gridData_->setColumnCount(3);
    gridData_->setHorizontalHeaderLabels(gridCaptions());
    const int widths[3] = {850, 1400, 400};
    // Whole-number division gives 56, 93 and 26 pixels. The last column is stretched anyway, and
    // fitGrid may widen the first two.
    for (int c = 0; c < 3; ++c)
        grdRun_->setColumnWidth(c, widths[c] / kTwipsPerPixel);
    grdRun_->horizontalHeader()->setStretchLastSection(true);
    gridData_->setRowCount(gridList.size());
    for (int r = 0; r < gridList.size(); ++r) {
        gridData_->setItem(r, 0, new QStandardItem(displayName(gridList.at(r))));
        // The value and unit items are made empty here because RefreshValue uses them without
        // checking for null.
        gridData_->setItem(r, 1, new QStandardItem);
        gridData_->setItem(r, 2, new QStandardItem);
    }
    fitGrid();
}

// A cell without an item, or outside the grid, gives an empty string.
QString RuntimeDisplays::gridText(int row, int column) const
{
    const QStandardItem *item = gridData_->item(row, column);
    return item ? item->text() : QString();
}

// The decimals are counted after the separator and capped at two: with a point as separator "12"
// gives 0, "12.5" gives 1 and "12.345" gives 2. An empty separator setting counts as a point of
// length one. A selector outside 0 to 2 gives an empty text.
QString RuntimeDisplays::FormatStatLabel(int i, const QString &valueText) const
{
    const int at = valueText.indexOf(gDecimalSep.isEmpty() ? QStringLiteral(".") : gDecimalSep);
    int decimals = 0;
    if (at >= 0) {
        const int after = valueText.size() - at - qMax(1, int(gDecimalSep.size()));
        decimals = after <= 0 ? 0 : after == 1 ? 1 : 2;
    }
    const ChannelTrace &t = chart_->trace(i);
    const QString sep = QStringLiteral(" : ");
    switch (statSelector()) {
    case 0:
        return StatisticCaption(Statistic::Mean) + sep + FormatDecimal(float(t.mean()), decimals);
    case 1:
        return StatisticCaption(Statistic::Max) + sep + FormatDecimal(float(t.maximum()), decimals);
    case 2:
        return StatisticCaption(Statistic::Min) + sep + FormatDecimal(float(t.minimum()), decimals);
    default:
        return QString();
    }
}

// Steps from mean to maximum to minimum and back to mean, for all bars at once. The labels
// themselves are rewritten by the next number or by retranslate.
void RuntimeDisplays::iLblDataAvg_Click()
{
    int &s = statSelector();
    s = s >= 2 ? 0 : s + 1;
}

int RuntimeDisplays::chartSamples() const
{
    return int(chart_->trace(0).count());
}

void RuntimeDisplays::RefreshValue(const live::LiveDataSet &set)
{
    // A new acquisition starts the axis at the time of its own first data set rather than at the
    // chart's current time.
    if (set.firstOfAcquisition)
        chart_->setXAxis(scrolling_, set.stamp, minutes_);
    // Stops at the shorter of the data set and the grid, so neither is read past its end.
    for (int r = 0; r < set.grid.size() && r < gridData_->rowCount(); ++r) {
        const live::LiveValue &v = set.grid.at(r);
        gridData_->item(r, 1)->setText(v.text);
        // Each row shows its own unit, none when its value has none.
        gridData_->item(r, 2)->setText(v.unitSet ? v.unit : QString());
    }
    fitGrid();
    for (int i = 0; i < set.chart.size() && i < kChartChannels; ++i) {
        const live::LiveValue &v = set.chart.at(i);
        if (!v.isNumber()) {
            // No number for a sensor the analyser lacks or one that failed,
            // as the grid shows its text.
            chart_->addPoint(i, set.stamp, ChannelTrace::gap());
            bars_[size_t(i)]->showNoValue();
            // valueTexts_ keeps the text of the last real number, so retranslate can still format
            // the statistic.
            continue;
        }
        const double number = RoundShown(v.value, v.decimals);
        // The point goes in before the label and the average bar are set, since both read their
        // statistic from this trace. Trace and bar get the same rounded number.
        chart_->addPoint(i, set.stamp, number);
        DisplayBar *bar = bars_[size_t(i)];
        bar->showValue(number, v.decimals);
        bar->iLedBarAct->setValue(number);
        valueTexts_[size_t(i)] = v.text;
        bar->iLblDataAvg->setText(FormatStatLabel(i, v.text));
        bar->iLedBarAvg->setValue(chart_->trace(i).mean());
    }
}
