#pragma once

#include "evaluation/measuressheet.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// The fill of a measures sheet in steps on the window thread. Each step
// computes measures for a short while and goes back to the event loop, so
// the window and its progress window stay painted and answer during a large
// fill; no step ever runs inside another, and nothing runs events from
// inside a step.
class SheetFill : public QObject {
    Q_OBJECT
public:
    explicit SheetFill(QObject *parent = nullptr);
    ~SheetFill() override;

    // Called before the measures of a fill are computed (how many it
    // computes: every one, or the first ones of a fill on demand; the
    // columns and the analysis grids are already made), after each step
    // (the rows done) and with the finished sheet. A sheet whose analysis
    // could not be read comes back at once, failed.
    std::function<void(int count)> started;
    std::function<void(int done, int count)> progress;
    std::function<void(MeasuresSheet &&sheet)> finished;

    // Starts a fill (a running one is dropped without a result).
    void start(const SheetSetup &setup);
    // Drops a running fill without a result.
    void stop();
    bool running() const { return bool(builder_); }
    // Computes what is left of a running fill at once.
    void finish();

    // At most this many measures per step (0: as many as fit in a step's
    // time, about 20 ms).
    void setRowsPerStep(int rows) { rowsPerStep_ = rows; }

private:
    void step();
    void complete();

    std::unique_ptr<MeasuresSheetBuilder> builder_;
    QTimer timer_;
    int rowsPerStep_ = 0;
};
