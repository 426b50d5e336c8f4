#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QVector>

#include <functional>
#include <initializer_list>

class QAction;
class QToolBar;
class QToolButton;

// A window's toolbar of captioned buttons, each known by its key.
struct ToolbarButton {
    const char *key = nullptr; // null: a separator
    const char *caption = nullptr;
    const char *tip = nullptr;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
};

// Fills `bar` (captions under the icons, translated by the window walk as a
// toolbar, button by button; fitted to its width by a ToolbarFitter) and
// returns its buttons by key; a click calls `click` with the button's key. The buttons carry no object names: a button
// the toolbar cannot fit sits in its overflow menu, where the window walk
// would take a named action for a menu entry.
QHash<QString, QAction *> fillToolbar(QToolBar *bar, std::initializer_list<ToolbarButton> buttons,
                                      const std::function<void(const QString &key)> &click);

// Keeps every button of a captioned toolbar on the toolbar, none only in its
// overflow menu: where the toolbar is too narrow for every caption (a window
// made smaller, tiled, or a language of longer words), the buttons whose
// captions take the most room show their icons alone (their tool tips name
// them), the widest first, until the toolbar fits. Measured again when a
// caption changes. A child of the toolbar.
class ToolbarFitter : public QObject {
    Q_OBJECT
public:
    explicit ToolbarFitter(QToolBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The room each caption takes and the toolbar's width with every
    // caption, in the buttons' own fonts.
    void measure();
    void fit();

    QToolBar *bar_;
    QList<QPointer<QToolButton>> buttons_;
    QVector<int> captionRoom_;
    int captionedWidth_ = 0;
    bool measurePending_ = false;
};
