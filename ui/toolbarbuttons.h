#pragma once

#include <QHash>
#include <QString>
#include <QStyle>

#include <functional>
#include <initializer_list>

class QAction;
class QToolBar;

// A window's toolbar of captioned buttons, each known by its key.
struct ToolbarButton {
    const char *key = nullptr; // null: a separator
    const char *caption = nullptr;
    const char *tip = nullptr;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
};

// Fills `bar` (captions under the icons, translated by the window walk as a
// toolbar, button by button) and returns its buttons by key; a click calls
// `click` with the button's key. The buttons carry no object names: a button
// the toolbar cannot fit sits in its overflow menu, where the window walk
// would take a named action for a menu entry.
QHash<QString, QAction *> fillToolbar(QToolBar *bar, std::initializer_list<ToolbarButton> buttons,
                                      const std::function<void(const QString &key)> &click);
