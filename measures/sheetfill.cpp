/*
 * Runs a sheet builder from a single-shot timer of zero interval: start() creates it, step()
 * computes some measures and arms the timer again, and complete() hands over the sheet. The
 * presence of builder_ means a fill is running, so stop() and complete() both clear it.
 */
#include "measures/sheetfill.h"

#include <QElapsedTimer>

namespace {

// A step computes this long before the window draws again.
constexpr qint64 kStepNanoseconds = 20 * 1000 * 1000;
// Measures computed between two looks at the clock.
constexpr int kRowsBetweenClockReads = 25;

} // namespace

SheetFill::SheetFill(QObject *parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &SheetFill::step);
}

SheetFill::~SheetFill() = default;

void SheetFill::start(const SheetSetup &setup)
{
    stop();
    builder_ = std::make_unique<MeasuresSheetBuilder>(setup);
    if (builder_->done()) {
        complete();
        return;
    }
    if (started)
        started(builder_->fillCount());
    timer_.start();
}

void SheetFill::stop()
{
    timer_.stop();
    builder_.reset();
}

void SheetFill::finish()
{
    if (!builder_)
        return;
    timer_.stop();
    builder_->fill(builder_->fillCount());
    complete();
}

void SheetFill::step()
{
    // A callback may have called stop() just before the timer was armed.
    if (!builder_)
        return;
    if (rowsPerStep_ > 0) {
        builder_->fill(rowsPerStep_);
    } else {
        QElapsedTimer clock;
        clock.start();
        // The clock is read after each batch of 25, so a step can overrun its time by one batch.
        while (!builder_->fill(kRowsBetweenClockReads) && clock.nsecsElapsed() < kStepNanoseconds) {
        }
    }
    if (builder_->done()) {
        complete();
        return;
    }
    if (progress)
        progress(builder_->measuresDone(), builder_->fillCount());
    timer_.start();
}

void SheetFill::complete()
{
    // Moved out before the callbacks run, so finished may start a new fill without this one
    // disturbing it.
    std::unique_ptr<MeasuresSheetBuilder> builder = std::move(builder_);
    timer_.stop();
    if (progress && builder->fillCount() > 0)
        progress(builder->measuresDone(), builder->fillCount());
    MeasuresSheet sheet = builder->take();
    builder.reset();
    if (finished)
        finished(std::move(sheet));
}
