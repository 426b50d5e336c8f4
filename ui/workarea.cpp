#include "ui/workarea.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace {

// The state a child window had when another one took the front.
constexpr char kLeftMaximized[] = "cindralLeftMaximized";

// The frame in the MDI area of a child window (any widget of it).
QMdiSubWindow *childFrameOf(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(const_cast<QWidget *>(w)))
            return sub->mdiArea() ? sub : nullptr;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

// The rectangle moved back from the right and bottom edges of the area,
// the sides a window grows past.
QRect movedBackFromRightAndBottom(QRect r, const QRect &area)
{
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    return r;
}

// The rectangle moved back within the area, its top left corner last (so
// that a rectangle larger than the area keeps its title bar in).
QRect movedInside(QRect r, const QRect &area)
{
    r = movedBackFromRightAndBottom(r, area);
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

// The least size of a window no larger than the room: where its content
// needs more, the content makes do with the room (a window larger than the
// area would hide its edges whatever it shows).
void leastWithin(QWidget *window, const QSize &room)
{
    const QSize least = window->minimumSize();
    if (least.width() > room.width() || least.height() > room.height())
        window->setMinimumSize(least.boundedTo(room.expandedTo(QSize(0, 0))));
}

void keepChild(QMdiSubWindow *sub)
{
    const QRect area = WorkAreaOf(sub);
    if (area.isEmpty() || sub->isMinimized())
        return;
    // The title bar and the borders around the window.
    const QMargins m = sub->contentsMargins();
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    if (QWidget *inner = sub->widget())
        leastWithin(inner, area.size() - frame);
    leastWithin(sub, area.size());
    if (QLayout *layout = sub->layout())
        layout->activate(); // the frame's least size follows its window's
    if (sub->isMaximized())
        return;
    QRect r = sub->geometry();
    r.setSize(r.size().boundedTo(area.size()));
    r = movedInside(r, area);
    if (r != sub->geometry())
        sub->setGeometry(r);
}

void keepOwn(QWidget *top)
{
    if (top->isMaximized() || top->isMinimized() || top->isFullScreen())
        return;
    const QRect area = WorkAreaOf(top);
    if (area.isEmpty())
        return;
    // The frame the desktop gave the window (nothing before it is shown).
    const QRect outer = top->frameGeometry();
    const QSize frame = outer.size() - top->geometry().size();
    leastWithin(top, area.size() - frame);
    QRect r = outer;
    r.setSize(r.size().boundedTo(area.size()));
    // Only back from the sides a window grows past. Where a window of its
    // own stands is the desktop's to choose, and the desktop keeps it on
    // the screen; until it has placed a new window, the program sees the
    // window in the screen's corner with its frame past the edges, and a
    // move from there would leave it in that corner.
    r = movedBackFromRightAndBottom(r, area);
    if (r.size() != outer.size())
        top->resize(r.size() - frame);
    if (r.topLeft() != outer.topLeft())
        top->move(r.topLeft());
}

} // namespace

QRect WorkAreaOf(const QWidget *window)
{
    if (!window)
        return QRect();
    if (QMdiSubWindow *sub = childFrameOf(window)) {
        // The viewport without scroll bars: a window within it needs none.
        return QRect(QPoint(0, 0), sub->mdiArea()->contentsRect().size());
    }
    const QWidget *top = window->window();
    // A dialog's room is on the screen of the window it belongs to.
    const QWidget *owner = top->parentWidget() ? top->parentWidget()->window() : top;
    QScreen *screen = owner->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void KeepInWorkArea(QWidget *window)
{
    if (!window)
        return;
    if (QMdiSubWindow *sub = childFrameOf(window))
        keepChild(sub);
    else
        keepOwn(window->window());
}

WorkAreaKeeper::WorkAreaKeeper(QMdiArea *area) : QObject(area), area_(area)
{
    // Every window of the program passes here: its dialogs are made by any
    // part of it, also by Qt (file dialogs, message boxes).
    qApp->installEventFilter(this);
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (!frontWent_)
            return;
        frontWent_ = false;
        if (sub)
            cameToTheFront(sub);
    });
}

WorkAreaKeeper::~WorkAreaKeeper()
{
    qApp->removeEventFilter(this);
}

QMdiSubWindow *WorkAreaKeeper::addChild(QWidget *child)
{
    auto *sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(child);
    // Before the area hears it (the area connects when the window is
    // added): the window in front is seen in the state the user left it in,
    // before the area restores it.
    connect(sub, &QMdiSubWindow::aboutToActivate, this, [this, sub] { takesTheFront(sub); });
    area_->addSubWindow(sub);
    return sub;
}

bool WorkAreaKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::HideToParent)
        return false;
    if (!watched->isWidgetType() || !area_)
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
        if (sub->mdiArea() != area_)
            return false;
        if (type == QEvent::HideToParent) {
            // The window in front goes: the one the area brings to the
            // front next takes the state the user left it in.
            if (area_->currentSubWindow() == sub)
                frontWent_ = true;
        } else {
            keepLater(sub);
        }
        return false;
    }
    const Qt::WindowType kind = w->windowType();
    if (type != QEvent::HideToParent && (kind == Qt::Dialog || kind == Qt::Window)
        && w != area_->window())
        keepLater(w);
    return false;
}

void WorkAreaKeeper::takesTheFront(QMdiSubWindow *next)
{
    if (!area_)
        return;
    QMdiSubWindow *front = area_->currentSubWindow();
    if (front && front != next)
        front->setProperty(kLeftMaximized, front->isMaximized());
}

void WorkAreaKeeper::cameToTheFront(QMdiSubWindow *sub)
{
    // Once the area has done with the change of windows.
    QMetaObject::invokeMethod(
        this,
        [sub = QPointer<QMdiSubWindow>(sub)] {
            if (!sub || !sub->isVisible())
                return;
            const QVariant left = sub->property(kLeftMaximized);
            if (!left.isValid())
                return;
            if (left.toBool() && !sub->isMaximized())
                sub->showMaximized();
            else if (!left.toBool() && sub->isMaximized())
                sub->showNormal();
        },
        Qt::QueuedConnection);
}

void WorkAreaKeeper::keepLater(QWidget *window)
{
    // Once the window has its new size (a resize comes with others, and a
    // change made inside it would come back here).
    for (const QPointer<QWidget> &p : std::as_const(pending_))
        if (p == window)
            return;
    pending_.append(window);
    if (pending_.size() == 1)
        QMetaObject::invokeMethod(this, &WorkAreaKeeper::keepPending, Qt::QueuedConnection);
}

void WorkAreaKeeper::keepPending()
{
    const QList<QPointer<QWidget>> windows = std::exchange(pending_, {});
    for (const QPointer<QWidget> &w : windows)
        if (w && w->isVisible())
            KeepInWorkArea(w);
}
