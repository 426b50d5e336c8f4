/*
 * Lets a test wait on the window thread without blocking it, and measures whether that thread
 * keeps answering. The probe's own thread and the window thread take turns through `handled`,
 * guarded by the mutex, so at most one probe event is pending at a time.
 */
#include "tests/support/event_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

bool runEventsUntil(const std::function<bool()> &done, qint64 limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Deferred deletions are sent explicitly, since processEvents() called outside a running
        // event loop leaves them waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

struct WindowThreadProbe::State {
    std::function<void()> answered;
    QObject context; // on the window thread: its events go with it
    std::mutex mutex;
    std::condition_variable changed;
    bool handled = true;
    bool ending = false;
    std::thread thread;
};

WindowThreadProbe::WindowThreadProbe(std::function<void()> answered)
    : state_(std::make_unique<State>())
{
    State *s = state_.get();
    s->answered = std::move(answered);
    s->thread = std::thread([s] {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                if (s->ending)
                    return;
                // Cleared before the event is posted: cleared afterwards, it could wipe out the
                // handler's true and leave this thread waiting for good.
                s->handled = false;
            }
            QMetaObject::invokeMethod(
                &s->context,
                [s] {
                    s->answered();
                    {
                        std::lock_guard<std::mutex> lock(s->mutex);
                        s->handled = true;
                    }
                    s->changed.notify_all();
                },
                Qt::QueuedConnection);
            std::unique_lock<std::mutex> lock(s->mutex);
            // `ending` must also end this wait, because the destructor blocks the window thread in
            // join() and the posted event can then no longer be handled.
            s->changed.wait(lock, [s] { return s->handled || s->ending; });
            if (s->ending)
                return;
            // A breath between two, as between a user's events.
            s->changed.wait_for(lock, std::chrono::milliseconds(1), [s] { return s->ending; });
        }
    });
}

WindowThreadProbe::~WindowThreadProbe()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->ending = true;
    }
    state_->changed.notify_all();
    // Joined before state_ is released, as the thread uses the State through a bare pointer.
    state_->thread.join();
    // The event still posted, if any, goes with the context.
}
