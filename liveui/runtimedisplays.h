#pragma once

#include "analyser/decoded.h"
#include "core/chartsettings.h"
#include "core/params.h"
#include "live/livesession.h"

#include <QWidget>

#include <array>

class DisplayBar;
class QGridLayout;
class QLabel;
class QStandardItemModel;
class QTableView;
class RuntimeChart;

// The displays of the live window: the chart, the eight display bars (one
// per place of the chart list) and the grid of the grid list. The session
// (live/livesession.h) hands each data set's values to RefreshValue.
class RuntimeDisplays : public QWidget, public live::LiveDisplays {
    Q_OBJECT
public:
    explicit RuntimeDisplays(QWidget *parent = nullptr);

    RuntimeChart *chart() const { return chart_; }
    // The chart's legend (liveui/runtimechart.h).
    QLabel *legend() const { return legend_; }
    DisplayBar *bar(int i) const { return bars_[size_t(i)]; }
    QTableView *grid() const { return grdRun_; }

    // Every bar hidden (the start of a chart set-up).
    void hideBars();
    // The chart's look from the settings file, then one channel, Y axis and
    // display bar per chart list entry (its title, its range; -1000 in
    // either bound is the automatic range 0..10), the X axis at the chart's
    // time over the time scale. False for an empty list.
    bool setUpChart(const ChartSettings &settings, const ParamTable &chartList,
                    const std::array<AuxConfig, 2> &aux);
    // The X axis's tracking style (the scrolling list's position) and span.
    void setTimeScale(int scrolling, int minutes);
    // The scroll style put on the axis; "Scrool Page" also starts it at the
    // chart's time with the span.
    void SetXAxisScroll();

    // The legend's statistic columns.
    void ShowStatChannels(bool actual, bool max, bool min, bool mean);
    // Maximum, minimum and mean columns all on or all off.
    void SetStatLines(bool on);

    // Three columns Parameter / Value / U.M., one row per grid list entry.
    void SetupGrid(const ParamTable &gridList);
    // The names and captions in the language of the moment (after a change
    // of language), the statistic labels' words too; the values, the points
    // and the scales stay.
    void retranslate(const QString &chartTitle, const ParamTable &chartList,
                     const ParamTable &gridList, const std::array<AuxConfig, 2> &aux);
    QString gridText(int row, int column) const;

    void RefreshValue(const live::LiveDataSet &set) override;

    // "Avg : ", "Max : " or "Min : " (in the language of the moment) and
    // channel i's statistic in the pattern of the value text's decimals.
    QString FormatStatLabel(int i, const QString &valueText) const;

    // The statistic the labels show: 0 mean, 1 maximum, 2 minimum. Kept
    // for the program's run (a reloaded window keeps it).
    static int &statSelector();
    void iLblDataAvg_Click();

    // Points in the chart's first channel.
    int chartSamples() const;

    // A parameter's display name: its translated name and, referred to a
    // reference oxygen, a blank and the translated "REF.".
    static QString displayName(const ParamDef &entry);
    // The names of the gases an auxiliary input can stand for, by its input
    // type (0 to 16).
    static const std::array<QString, 17> &gasNames();
    // The chart title of an entry: an auxiliary input's "Aux 1" or "Aux 2",
    // with " - " and its gas when its input type is 1 to 16; else the
    // display name.
    static QString channelTitle(const ParamDef &entry, const std::array<AuxConfig, 2> &aux);

private:
    void fitGrid();
    // The legend on the side of the chart the settings file says.
    void placeLegend();

    RuntimeChart *chart_;
    QGridLayout *chartArea_;
    QLabel *legend_;
    std::array<DisplayBar *, kChartChannels> bars_{};
    // The value text of each bar's last number (its statistic's decimals).
    std::array<QString, kChartChannels> valueTexts_;
    QTableView *grdRun_;
    QStandardItemModel *gridData_;
    int scrolling_ = 0;
    int minutes_ = 10;
    bool statActual_ = false, statMax_ = true, statMin_ = true, statMean_ = true;
};
