/*
 * Makes windows on demand from makers registered by name and keeps a list of those alive. Opening
 * a name first looks in the list, and only then runs the maker, places a child window in the frame
 * and tracks it. The list holds guarded pointers, so a window destroyed elsewhere turns null and
 * is dropped before the next lookup.
 */
#include "ui/windows.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

struct Entry {
    WindowKind kind = WindowKind::TopLevel;
    WindowMaker maker;
};

QHash<QString, Entry> &registry()
{
    static QHash<QString, Entry> r;
    return r;
}

QList<QPointer<QWidget>> &loadedList()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

Windows::MdiHost &mdiHost()
{
    static Windows::MdiHost host;
    return host;
}

void prune()
{
    loadedList().removeAll(QPointer<QWidget>());
}

// The widget that is shown for a window: its MDI frame when it has one.
QWidget *outer(QWidget *w)
{
    // Only a direct parent counts as the frame; a window standing on its own is its own outer
    // widget.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return sub;
    return w;
}

} // namespace

void Windows::registerWindow(const QString &name, WindowKind kind, WindowMaker maker)
{
    if (!maker) {
        registry().remove(name);
        return;
    }
    registry().insert(name, Entry{kind, std::move(maker)});
}

bool Windows::isRegistered(const QString &name)
{
    return registry().contains(name);
}

void Windows::unregisterAll()
{
    registry().clear();
}

QWidget *Windows::loaded(const QString &name)
{
    prune();
    for (const QPointer<QWidget> &w : loadedList())
        if (w && w->objectName() == name)
            return w;
    return nullptr;
}

QWidget *Windows::load(const QString &name)
{
    if (QWidget *w = loaded(name))
        return w;
    const auto it = registry().constFind(name);
    if (it == registry().constEnd())
        return nullptr;
    QWidget *w = it->maker();
    if (!w)
        return nullptr;
    // loaded() searches by object name, so a window left unnamed would be made anew at each load.
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    // The frame the host returns is not kept; outer() finds it again through the window's parent.
    if (it->kind == WindowKind::MdiChild && mdiHost())
        mdiHost()(w);
    track(w);
    return w;
}

QWidget *Windows::show(const QString &name)
{
    QWidget *w = load(name);
    if (!w)
        return nullptr;
    QWidget *shown = outer(w);
    shown->show();
    w->show();
    shown->raise();
    // The window shown is the one the user works in next: the keys go to it
    // (Ctrl+F4 closes it, not the window that asked for it).
    if (auto *sub = qobject_cast<QMdiSubWindow *>(shown); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        shown->activateWindow();
    return w;
}

QWidget *Windows::showMaximized(const QString &name)
{
    QWidget *w = load(name);
    if (!w)
        return nullptr;
    w->show();
    outer(w)->showMaximized();
    return w;
}

bool Windows::isVisible(const QString &name)
{
    QWidget *w = loaded(name);
    return w && w->isVisible();
}

void Windows::track(QWidget *window)
{
    if (!window)
        return;
    prune();
    // A maker may have tracked its window already; load() then adds no second entry.
    for (const QPointer<QWidget> &w : loadedList())
        if (w == window)
            return;
    loadedList().append(window);
}

QList<QWidget *> Windows::loadedWindows()
{
    prune();
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : loadedList())
        out << w.data();
    return out;
}

void Windows::unload(QWidget *window)
{
    if (!window)
        return;
    // Taken off the list by its value, before the delete below turns the pointer null.
    loadedList().removeAll(QPointer<QWidget>(window));
    QWidget *frame = outer(window);
    frame->hide();
    delete frame;
}

void Windows::unloadAllExcept(QWidget *keep)
{
    prune();
    // A copy, since unload() takes entries out of the shared list. With three windows the indexes
    // run 2, 1, 0, and one destroyed along the way reads as null here.
    const QList<QPointer<QWidget>> windows = loadedList();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        // An earlier unload may have taken this one with it.
        const QPointer<QWidget> &w = windows.at(i);
        if (w && w != keep)
            unload(w);
    }
}

void Windows::setMdiHost(MdiHost host)
{
    mdiHost() = std::move(host);
}
