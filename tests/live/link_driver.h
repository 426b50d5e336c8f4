#pragma once

#include "analyser/livedecoders.h"
#include "live/statustext.h"
#include "live/livelink.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

// What the acquisition engine does with the link's events, cut down to the
// frames: a good frame is decoded and the receiver restarted, a bad one is
// resynchronised (or the receiver restarted when that finds nothing), and
// when no good frame came for the receive timeout the frame in progress is
// dropped. Time is the port's clock, so the fake port's fake clock drives it
// as well as a real line.
class LinkDriver {
public:
    LinkDriver(live::LiveLink &link, bool extended, qint64 timeoutMs = 500)
        : link_(link), extended_(extended), timeoutMs_(timeoutMs)
    {
        link_.setEvents({[this](live::EngineEvent e) { onEvent(e); },
                         [this] {
                             return extended_ ? live::allPackagesReceived(record)
                                              : live::basicPackagesReceived(record);
                         }});
        lastGoodMs_ = link_.port().nowMs();
    }

    // One tick of the received-characters timer, then the timeout test.
    void tick()
    {
        if (link_.bytesWaiting() > 0)
            link_.getPackage();
        if (link_.port().nowMs() - lastGoodMs_ > timeoutMs_) {
            ++timeouts;
            link_.restartReceiver();
            lastGoodMs_ = link_.port().nowMs();
        }
    }

    // Ticks until done() or until limitMs have passed, waiting at most
    // tickMs on the port between ticks.
    bool runUntil(const std::function<bool()> &done, qint64 limitMs, qint64 tickMs = 5)
    {
        const qint64 start = link_.port().nowMs();
        for (;;) {
            tick();
            if (done())
                return true;
            if (link_.port().nowMs() - start > limitMs)
                return false;
            link_.port().waitForInput(tickMs);
        }
    }

    live::LiveRecord record;
    QList<live::EngineEvent> events;
    QList<live::Package> good; // every good frame, in order
    QList<qint64> goodAtMs;    // when each came, on the port's clock
    QList<live::Decoding> decodings;
    int bad = 0;
    int timeouts = 0;
    int completeSets = 0;
    std::optional<QString> lastStatus;
    // Called at each good frame after decoding (the engine may stop there).
    std::function<void()> onGood;

private:
    void onEvent(live::EngineEvent e)
    {
        events << e;
        switch (e) {
        case live::evGoodPackage: {
            lastGoodMs_ = link_.port().nowMs();
            const live::Package p = link_.currentPackage();
            good << p;
            goodAtMs << lastGoodMs_;
            const QDateTime now = QDateTime::currentDateTime();
            const live::Decoding d = extended_ ? live::dispatchExtendedPackage(p, record, now)
                                               : live::dispatchBasicPackage(p, record, now);
            decodings << d;
            if (d.status)
                lastStatus = live::analyserStatusText(*d.status);
            link_.restartReceiver();
            if (onGood)
                onGood();
            break;
        }
        case live::evBadPackage:
            ++bad;
            if (!link_.resyncPackage())
                link_.restartReceiver();
            break;
        case live::evDataSetComplete:
            ++completeSets;
            live::setReceivedFlags(record, false);
            break;
        default:
            break;
        }
    }

    live::LiveLink &link_;
    bool extended_;
    qint64 timeoutMs_;
    qint64 lastGoodMs_ = 0;
};
