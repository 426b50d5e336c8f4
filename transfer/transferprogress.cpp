/*
 * Turns counted amounts of work into a whole percent, kept here and passed to the bar's callback
 * if one is set.
 */
#include "transfer/transferprogress.h"

#include <cmath>

void TransferProgress::InitProgress(float total)
{
    show(0);
    total_ = total;
    done_ = 0;
}

void TransferProgress::AddProgress(float n)
{
    done_ += n;
    // A total of 0 shows 0 instead of dividing by it.
    show(total_ > 0 ? done_ / total_ * 100.0f : 0.0f);
}

void TransferProgress::SetProgress(float percent)
{
    show(percent);
}

void TransferProgress::show(float percent)
{
    // The bar runs from 0 to 100.
    const float clamped = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    value_ = int(std::nearbyint(clamped));
    if (showBar)
        showBar(value_);
}
