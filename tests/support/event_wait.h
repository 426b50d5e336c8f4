#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// Runs the calling thread's events, deferred deletions included, until
// done() holds; false when it did not within limitMs. The limit only bounds
// a failure: a test waits for the condition, never for a time.
bool runEventsUntil(const std::function<bool()> &done, qint64 limitMs);

// Someone else who keeps giving the window thread events while it works, as
// the desktop does (paints, the mouse): from a thread of its own it posts an
// event to the thread that made it, waits until that thread has handled it,
// and posts the next, until it goes. `answered` runs on that thread for each
// event handled and records what the window shows then: a test reads from
// those records whether the window thread answered while something else
// waited (the link, the database), and how often.
class WindowThreadProbe {
public:
    explicit WindowThreadProbe(std::function<void()> answered);
    ~WindowThreadProbe();
    WindowThreadProbe(const WindowThreadProbe &) = delete;
    WindowThreadProbe &operator=(const WindowThreadProbe &) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};
