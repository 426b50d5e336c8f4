#pragma once

#include <QString>

#include <functional>

// The progress bar, status line and event pump of the transfer window as
// the transfer work sees them. The window fills the hooks; work run without
// a window leaves them empty.
class TransferProgress {
public:
    std::function<void(int percent)> showBar;
    std::function<void(const QString &text)> showStatus;
    std::function<void()> runEvents;

    // The bar to 0, the total to `total` and the part done to 0.
    void InitProgress(float total);
    // Adds to the part done; the bar shows it in percent of the total,
    // rounded to the nearest whole number (halves to the even one).
    void AddProgress(float n);
    // The bar to the percent, at most 100.
    void SetProgress(float percent);

    void setStatus(const QString &text);
    void letEventsRun();

    int value() const { return value_; }

private:
    void show(float percent);

    float total_ = 0;
    float done_ = 0;
    int value_ = 0;
};
