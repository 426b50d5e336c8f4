#include "browser/registerbrowser.h"
#include "browser/frmanalysissel.h"
#include "browser/selectorlinks.h"
#include "core/frmMDI.h"
#include "core/utils.h"
#include "core/windows.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

namespace {

const QString kMeasures = QStringLiteral("frmMeasures");

bool registered(const char *name)
{
    return Windows::isRegistered(QString::fromLatin1(name));
}

// Shows a window not modal and brings it to the front.
QWidget *showInFront(const QString &name)
{
    QWidget *w = Windows::show(name);
    if (w) {
        w->raise();
        w->activateWindow();
    }
    return w;
}

} // namespace

void LinkSelectorThroughRegistry(SelectorLinks &links)
{
    links.mainFrame = [] { return static_cast<QWidget *>(frmMDI::instance()); };

    links.showMeasures = nullptr;
    if (registered("frmMeasures"))
        links.showMeasures = [] {
            Windows::show(kMeasures);
            Windows::invoke(kMeasures, "resync");
            showInFront(kMeasures);
        };
    links.measuresVisible = [] { return Windows::isVisible(kMeasures); };
    links.resyncMeasures = [] { Windows::invoke(kMeasures, "resync"); };

    links.showSelected = nullptr;
    if (registered("frmSelected"))
        links.showSelected = [] { showInFront(QStringLiteral("frmSelected")); };
    links.resyncSelected = [] { Windows::invoke(QStringLiteral("frmSelected"), "resync"); };

    links.selectToDo = nullptr;
    if (registered("frmselectout"))
        links.selectToDo = [] {
            QWidget *w = Windows::load(QStringLiteral("frmselectout"));
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->exec();
            else if (w)
                w->show();
        };

    links.showUnitSettings = nullptr;
    if (registered("frmUMSettings"))
        links.showUnitSettings = [] {
            if (QWidget *w = Windows::show(QStringLiteral("frmUMSettings")))
                SetTopMost(w);
        };

    links.showRuntime = nullptr;
    if (registered("frmRuntime"))
        links.showRuntime = [] { Windows::show(QStringLiteral("frmRuntime")); };

    links.enableFrameMenus = [](bool on) {
        if (frmMDI *frame = frmMDI::instance())
            for (const char *item :
                 {"mnuImportClient", "mnuExportClient", "mnuExportSelected", "mnuShowEmisspar"})
                if (QAction *a = frame->menuItem(QString::fromLatin1(item)))
                    a->setEnabled(on);
    };
    links.popupTreeMenu = [](const QPoint &at) {
        if (frmMDI *frame = frmMDI::instance())
            if (QMenu *menu = frame->menu(QStringLiteral("mnuTreeView")))
                menu->popup(at);
    };
}

void RegisterBrowserWindows()
{
    Windows::registerWindow(QStringLiteral("frmAnalysisSel"), WindowKind::MdiChild,
                            [] { return new frmAnalysisSel; });
    selectorLinks().resolve = &LinkSelectorThroughRegistry;
}
