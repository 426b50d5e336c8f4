#include "ui/toolbarbuttons.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>

QHash<QString, QAction *> fillToolbar(QToolBar *bar, std::initializer_list<ToolbarButton> buttons,
                                      const std::function<void(const QString &key)> &click)
{
    bar->setProperty("ctlKind", QStringLiteral("Toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QHash<QString, QAction *> byKey;
    for (const ToolbarButton &b : buttons) {
        if (!b.key) {
            bar->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        QAction *a = bar->addAction(bar->style()->standardIcon(b.icon),
                                    QString::fromLatin1(b.caption ? b.caption : b.key));
        a->setToolTip(QString::fromLatin1(b.tip));
        QObject::connect(a, &QAction::triggered, bar, [click, key] { click(key); });
        byKey.insert(key, a);
    }
    return byKey;
}
