/*
 * Fills a toolbar from a button table and keeps its buttons within the bar's width by dropping
 * captions. fillToolbar creates the actions, then attaches a ToolbarFitter, which measures once
 * and refits on each resize. A changed or added action leads to a new measurement, since caption
 * widths may differ. fit() relies on the numbers measure() left behind, so measure() has to run
 * first.
 */
#include "ui/toolbarbuttons.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

QHash<QString, QAction *> fillToolbar(QToolBar *bar, std::initializer_list<ToolbarButton> buttons,
                                      const std::function<void(const QString &key)> &click)
{
    bar->setProperty("ctlKind", QStringLiteral("Toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QHash<QString, QAction *> byKey;
    for (const ToolbarButton &b : buttons) {
        // An entry without a key stands for a separator and gets no place in the returned hash.
        if (!b.key) {
            bar->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        QAction *a = bar->addAction(bar->style()->standardIcon(b.icon),
                                    QString::fromLatin1(b.caption ? b.caption : b.key));
        a->setToolTip(QString::fromLatin1(b.tip));
        // The lambda holds its own copies of click and key, since the loop's key is gone when a
        // button is pressed. With the bar as context, the connection ends when the bar is
        // destroyed.
        QObject::connect(a, &QAction::triggered, bar, [click, key] { click(key); });
        byKey.insert(key, a);
    }
    // Every button on the toolbar, whatever the window's width.
    new ToolbarFitter(bar);
    return byKey;
}

// The bar is the parent and deletes the fitter. Create it after the buttons are added, so that the
// first measurement covers them.
ToolbarFitter::ToolbarFitter(QToolBar *bar) : QObject(bar), bar_(bar)
{
    bar->installEventFilter(this);
    measure();
    fit();
}

bool ToolbarFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != bar_)
        return false;
    if (event->type() == QEvent::Resize) {
        fit();
    } else if ((event->type() == QEvent::ActionChanged || event->type() == QEvent::ActionAdded)
               && !measurePending_) {
        // Once the captions of a change of language are all in.
        measurePending_ = true;
        // The queued call runs once control is back in the event loop, so a burst of changes costs
        // one measurement. If the fitter is destroyed before then, Qt drops the call.
        QMetaObject::invokeMethod(
            this,
            [this] {
                measurePending_ = false;
                measure();
                fit();
            },
            Qt::QueuedConnection);
    }
    // Returning false lets the toolbar handle the event as usual.
    return false;
}

void ToolbarFitter::measure()
{
    buttons_.clear();
    captionRoom_.clear();
    for (QAction *a : bar_->actions())
        if (auto *tool = qobject_cast<QToolButton *>(bar_->widgetForAction(a)))
            buttons_ << tool;
    for (const QPointer<QToolButton> &tool : std::as_const(buttons_)) {
        // Each button is sized without and then with its caption, and the difference is the width
        // gained by dropping it. The buttons end up captioned, as the total below requires, so
        // fit() must follow to restore the fitted look.
        tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        const int bare = tool->sizeHint().width();
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        captionRoom_ << tool->sizeHint().width() - bare;
    }
    // The layout caches its size hint, which would otherwise still reflect the old styles.
    bar_->layout()->invalidate();
    captionedWidth_ = bar_->sizeHint().width();
}

// Each run starts from the fully captioned width, so a wider bar gets captions back. With 400
// needed, 330 available and caption rooms 30, 50 and 20, the excess is 70: dropping 50 leaves 20,
// dropping 30 brings it to -10, and the third button keeps its caption.
void ToolbarFitter::fit()
{
    int excess = captionedWidth_ - bar_->width();
    QVector<int> room = captionRoom_;
    QVector<bool> bare(room.size(), false);
    while (excess > 0) {
        const auto widest = std::max_element(room.begin(), room.end());
        // A used entry is set to 0 below, so a maximum of 0 means no caption is left to drop. The
        // bar may then still be too narrow.
        if (widest == room.end() || *widest <= 0)
            break;
        bare[widest - room.begin()] = true;
        excess -= *widest;
        *widest = 0;
    }
    for (int i = 0; i < buttons_.size(); ++i) {
        const Qt::ToolButtonStyle style =
            bare.at(i) ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon;
        // The pointer is null if its button has been deleted since the measurement. Setting just
        // the styles that differ avoids needless relayouts during a resize.
        if (buttons_.at(i) && buttons_.at(i)->toolButtonStyle() != style)
            buttons_.at(i)->setToolButtonStyle(style);
    }
}
