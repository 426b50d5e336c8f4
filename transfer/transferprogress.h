#pragma once

#include <functional>

// The progress of a transfer as its work counts it: stretches of bytes or
// tags, shown as a whole percent. The transfer operation reports the value
// to whoever watches (the transfer window's bar).
class TransferProgress {
public:
    std::function<void(int percent)> showBar;

    // The bar to 0, the total to `total` and the part done to 0.
    void InitProgress(float total);
    // Adds to the part done; the bar shows it in percent of the total,
    // rounded to the nearest whole number (halves to the even one).
    void AddProgress(float n);
    // The bar to the percent, at most 100.
    void SetProgress(float percent);

    int value() const { return value_; }

private:
    void show(float percent);

    float total_ = 0;
    float done_ = 0;
    int value_ = 0;
};
