#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Keeps, for each child window of the main frame, the widget the keyboard
// focus was in while the user worked there, and gives the focus back to it
// when the child window becomes the active one again.
//
// The focus moves only when the user moves it. Qt moves it by itself when
// it changes a child window's state: it hides the child for a moment (a
// maximised child that another child replaces in front is shown normal,
// and the new one maximised; a child restored or maximised), the focus
// goes on to the next widget of the window while it is hidden (the plant
// tree's to the plants grid), and the window comes back with the keys in a
// widget the user never chose.
class ChildFocusKeeper : public QObject {
    Q_OBJECT
public:
    explicit ChildFocusKeeper(QMdiArea *area);

    // Follows a child window added to the area.
    void watch(QMdiSubWindow *child);

    // The widget of the child window the focus goes back to; nullptr when
    // the user has not been in it yet.
    QWidget *keptFocus(QMdiSubWindow *child) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged(QWidget *now);
    void giveBack(QMdiSubWindow *child);
    QMdiSubWindow *childOf(QWidget *widget) const;

    QMdiArea *area_;
    QHash<const QObject *, QPointer<QWidget>> kept_;
    // The child Qt is making active, and the children whose state it is
    // changing: the focus it moves meanwhile is its own.
    // (Held as a widget: it is compared while a child window goes, when
    // the child is no longer a sub-window.)
    QPointer<QWidget> activating_;
    QSet<const QObject *> changing_;
};
