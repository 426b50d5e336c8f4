#pragma once

#include "core/params.h"
#include "evaluation/measuressheet.h"
#include "reports/chartfeed.h"

#include <QList>
#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QPushButton;

// The chart window of the measures: one trend chart of the columns marked
// in the measures grid, over the measure dates or the measure sequence. It
// stays open, modeless, until the user closes it (its Close button, its
// frame's close button, Ctrl+F4); every refresh draws the whole chart
// again from the sheet. Its status bar tells what the chart could not draw
// as asked (a chart settings file that did not load, series with fewer
// points than measures).
class frmGraphIoC : public QWidget {
    Q_OBJECT
public:
    explicit frmGraphIoC(QWidget *parent = nullptr);
    ~frmGraphIoC() override;

    Q_INVOKABLE void translate();

    // Draws the chart anew: the look of the default chart settings file,
    // one series per marked column (array columns). A failure to read the
    // sheet is recorded in gErr, with the series read before it drawn; on
    // success gErr is left with number 0.
    void DoRefreshGraph(const MeasuresSheet &sheet, const QList<int> &markedColumns, bool timeScale,
                        const ParamTable &params);

    QChart *chart() const;
    const ChartFeed &feed() const { return feed_; }
    // The status bar's text.
    QString statusText() const;

private:
    QChartView *plot_;
    QLabel *status_;
    QPushButton *cmdClose_;
    ChartFeed feed_;
};
