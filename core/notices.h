#pragma once

#include "core/unitoptions.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

// Typed change notices between windows. The code that changes something
// notifies; every window that shows it subscribes, and no window calls
// another by name. Subscribers run at once, in the order they subscribed,
// on the notifying thread (the window thread). A subscriber that raises
// stops the notice there and its error reaches the notifier, as a direct
// call would: the notifier reports it as its own failure.
template <typename... Args>
class Notice {
public:
    // Calls `subscriber` on every notice until `owner` is destroyed.
    void subscribe(QObject *owner, std::function<void(Args...)> subscriber)
    {
        entries_.push_back(Entry{QPointer<QObject>(owner), std::move(subscriber)});
    }
    // Ends every subscription of the owner.
    void unsubscribe(QObject *owner)
    {
        for (Entry &e : entries_)
            if (e.owner == owner)
                e.owner.clear();
        prune();
    }
    void notify(Args... args)
    {
        prune();
        // A subscriber may subscribe or go away while the notice runs.
        const std::vector<Entry> now = entries_;
        for (const Entry &e : now)
            if (e.owner)
                e.subscriber(args...);
    }
    int subscriberCount()
    {
        prune();
        return int(entries_.size());
    }

private:
    struct Entry {
        QPointer<QObject> owner;
        std::function<void(Args...)> subscriber;
    };
    void prune()
    {
        std::vector<Entry> kept;
        for (Entry &e : entries_)
            if (e.owner)
                kept.push_back(std::move(e));
        entries_ = std::move(kept);
    }
    std::vector<Entry> entries_;
};

// The view flags of the main frame's Settings menu (core/appstate.h).
enum class ViewFlag { GroupsX, GroupsIta, EmissPar };

// The notices of the program.
struct Notices {
    // Plants, boilers, analyses or measures were written by a window other
    // than the ones showing them (a download, "Clear all data"): the
    // analysis selector, a shown measures window and the window of boilers
    // selected for upload read them again.
    Notice<> analysesChanged;
    // The analysis selector deleted plants or boilers (and read itself
    // again): the window of boilers selected for upload reads its rows again.
    Notice<> boilersDeleted;
    // The analysis selector wrote a plant or boiler row edited in its grids
    // (a boiler marked or unmarked for the next upload among them): the
    // window of boilers selected for upload reads its rows again.
    Notice<> boilersEdited;
    // The analysis chosen in the analysis selector, by its Group ID (-1:
    // none); the hand-over state is set before (core/handover.h). A shown
    // measures window loads it through the measures store.
    Notice<qint64> analysisChosen;
    // The fuel table changed (the fuels window counts its fuels again).
    Notice<> fuelsChanged;
    // The unit options were stored anew (by the units dialog): the value.
    Notice<const UnitOptions &> optionsChanged;
    // A view flag changed (gGroupsXShowed, gGroupsItaShowed or
    // gEmissParShowed hold the new value): the main frame's menu marks, the
    // measures window's group grids, the selector's stack columns follow.
    Notice<ViewFlag> viewFlagChanged;
};

Notices &notices();
