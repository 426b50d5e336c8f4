#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The room the program's windows keep within, and the state the child
// windows of the main frame keep.
//
// The work area of a child window of the main frame is the frame's inner
// area (its MDI area, without scroll bars); that of a window of its own (a
// dialog, the transfer window) is the part of the screen the desktop leaves
// to windows, on the screen of the window it belongs to. A window keeps
// within it: a side longer than the area shrinks to it, the window's least
// size with it, and a window that reaches past an edge moves back in, so
// that its title bar, its buttons and its close box stay on view; a window
// of its own only from the right and bottom edges, the ones it grows past
// (where it stands is the desktop's to choose). A
// maximised or minimised window is left as its frame placed it (a
// maximised one never needs more than the area).
//
// A child window keeps the state, maximised or not, the user left it in:
// while a child window is maximised the frame shows the window brought to
// the front maximised too and restores the one before; once the window in
// front goes (Back, Close, Ctrl+F4), the one that comes back to the front
// takes the state it had when the other one took its place.

// The work area of a window (any widget of it), in the coordinates its frame
// is placed in: the viewport of the MDI area for a child window of the main
// frame, the screen's for a window of its own. Empty without either.
QRect WorkAreaOf(const QWidget *window);

// Puts the window (any widget of it) within its work area now.
void KeepInWorkArea(QWidget *window);

// Watches the main frame's child windows and the program's windows of their
// own: from the moment it is made, each keeps within its work area whenever
// it is shown or grows, and a child window that comes back to the front
// takes the state the user left it in. One per frame, a child of it.
class WorkAreaKeeper : public QObject {
    Q_OBJECT
public:
    explicit WorkAreaKeeper(QMdiArea *area);
    ~WorkAreaKeeper() override;

    // The frame of a new child window of the area (made, watched, added to
    // the area; not shown).
    QMdiSubWindow *addChild(QWidget *child);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Another child window is about to take the front: the one in front
    // keeps the state it has now.
    void takesTheFront(QMdiSubWindow *next);
    void cameToTheFront(QMdiSubWindow *sub);
    void keepLater(QWidget *window);
    void keepPending();

    QPointer<QMdiArea> area_;
    QList<QPointer<QWidget>> pending_;
    // The child window in front went: the next one takes its state.
    bool frontWent_ = false;
};
