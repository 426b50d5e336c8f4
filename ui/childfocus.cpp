#include "ui/childfocus.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

ChildFocusKeeper::ChildFocusKeeper(QMdiArea *area) : QObject(area), area_(area)
{
    // Connected before any child window follows the focus itself, so that
    // a click in an inactive child is taken as the user's before the child
    // is made active.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusChanged(now); });
}

void ChildFocusKeeper::watch(QMdiSubWindow *child)
{
    if (!child)
        return;
    child->installEventFilter(this);
    connect(child, &QMdiSubWindow::aboutToActivate, this, [this, child] { activating_ = child; });
    // After the area's own handling of the activation (it was connected
    // when the child was added): the child is in front, and Qt has put a
    // focus of its own into it.
    connect(child, &QMdiSubWindow::windowStateChanged, this,
            [this, child](Qt::WindowStates before, Qt::WindowStates now) {
                if ((before & Qt::WindowActive) || !(now & Qt::WindowActive))
                    return;
                if (activating_ == child)
                    activating_ = nullptr;
                giveBack(child);
            });
    connect(child, &QObject::destroyed, this, [this](QObject *gone) {
        kept_.remove(gone);
        changing_.remove(gone);
    });
}

QWidget *ChildFocusKeeper::keptFocus(QMdiSubWindow *child) const
{
    return kept_.value(child);
}

bool ChildFocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange || changing_.contains(watched))
        return false;
    auto *child = qobject_cast<QMdiSubWindow *>(watched);
    if (!child)
        return false;
    // The child takes its new state here (hidden and shown again), then
    // the focus goes back where the user left it.
    changing_.insert(child);
    QPointer<QMdiSubWindow> alive = child;
    static_cast<QObject *>(child)->event(event);
    if (!alive)
        return true;
    changing_.remove(child);
    giveBack(child);
    return true;
}

QMdiSubWindow *ChildFocusKeeper::childOf(QWidget *widget) const
{
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (auto *child = qobject_cast<QMdiSubWindow *>(w))
            return child->mdiArea() == area_ ? child : nullptr;
    return nullptr;
}

void ChildFocusKeeper::focusChanged(QWidget *now)
{
    QMdiSubWindow *child = childOf(now);
    // The child itself (its title bar), a widget Qt moves the focus to
    // while it hides the child, or the focus Qt puts into a child it makes
    // active or changes: none of them is the user's choice.
    if (!child || now == child || !now->isVisible() || child == activating_
        || changing_.contains(child))
        return;
    kept_.insert(child, now);
}

void ChildFocusKeeper::giveBack(QMdiSubWindow *child)
{
    // Not while Qt makes another child active (it is taking the front
    // from this one), nor to a child behind another.
    if ((activating_ && activating_ != child) || area_->activeSubWindow() != child
        || !child->isVisible())
        return;
    QWidget *kept = kept_.value(child);
    if (!kept || !child->isAncestorOf(kept) || !kept->isVisible() || !kept->isEnabled()
        || kept->focusPolicy() == Qt::NoFocus)
        return;
    // Never from a window the user went to meanwhile (a dialog, a menu).
    QWidget *focus = QApplication::focusWidget();
    if (focus == kept || (focus && !child->isAncestorOf(focus)))
        return;
    kept->setFocus(Qt::OtherFocusReason);
}
