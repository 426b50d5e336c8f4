#include "browser/registerbrowser.h"
#include "browser/firstrunfuels.h"
#include "browser/frmanalysissel.h"
#include "browser/frmfuels.h"
#include "browser/frmselected.h"
#include "browser/frmselectout.h"
#include "browser/selectorlinks.h"
#include "ui/formutils.h"
#include "ui/framecommands.h"
#include "ui/frmMDI.h"
#include "ui/measuresview.h"
#include "ui/windows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>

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
            if (MeasuresView *view = LoadedMeasuresView())
                view->resync();
            showInFront(kMeasures);
        };

    links.showSelected = nullptr;
    if (registered("frmSelected"))
        links.showSelected = [] {
            // Shown again, it reads the marks again.
            if (auto *loaded =
                    qobject_cast<frmSelected *>(Windows::loaded(QStringLiteral("frmSelected"))))
                loaded->resync();
            showInFront(QStringLiteral("frmSelected"));
        };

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

    // The live window's own showing, as the frame's Tools menu runs it.
    links.showRuntime = nullptr;
    if (registered("frmRuntime") && frameCommands().showRuntime)
        links.showRuntime = [] { frameCommands().showRuntime(); };

    std::function<void()> showFuels;
    if (registered("frmfuels"))
        // The question comes while the selector loads, before the frame
        // shows it maximised: the fuels window opens once that is done, so
        // that it is not buried under the selector.
        showFuels = [] {
            QTimer::singleShot(0, qApp, [] { showInFront(QStringLiteral("frmfuels")); });
        };
    links.firstRunFuels = [showFuels] { FirstRunFuels(showFuels); };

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

namespace {

// Runs an operation of the open selector; false when none is open.
bool onSelector(void (frmAnalysisSel::*operation)())
{
    frmAnalysisSel *selector = frmAnalysisSel::instance();
    if (!selector)
        return false;
    (selector->*operation)();
    return true;
}

} // namespace

void RegisterBrowserWindows()
{
    Windows::registerWindow(QStringLiteral("frmAnalysisSel"), WindowKind::MdiChild,
                            [] { return new frmAnalysisSel; });
    Windows::registerWindow(QStringLiteral("frmSelected"), WindowKind::MdiChild,
                            [] { return new frmSelected; });
    Windows::registerWindow(QStringLiteral("frmselectout"), WindowKind::TopLevel,
                            [] { return new frmselectout(frmMDI::instance()); });
    Windows::registerWindow(QStringLiteral("frmfuels"), WindowKind::MdiChild,
                            [] { return new frmfuels; });
    selectorLinks().resolve = &LinkSelectorThroughRegistry;

    FrameCommands &frame = frameCommands();
    frame.importPlants = [] { onSelector(&frmAnalysisSel::ImportClients); };
    frame.exportAllPlants = [] { onSelector(&frmAnalysisSel::ExportAllClientToCSV); };
    frame.exportSelectedPlant = [] { onSelector(&frmAnalysisSel::ExportClientToCSV); };
    frame.refreshAnalyses = [] { onSelector(&frmAnalysisSel::refreshGroupsView); };
    frame.expandTree = [] { return onSelector(&frmAnalysisSel::expandAllTree); };
    frame.collapseTree = [] { return onSelector(&frmAnalysisSel::collapseAllTree); };
    frame.keepSelectorChoice = []() -> std::function<void()> {
        const frmAnalysisSel *selector = frmAnalysisSel::instance();
        if (!selector)
            return {};
        return [choice = selector->choice()] {
            if (frmAnalysisSel *shown = frmAnalysisSel::instance())
                shown->choose(choice);
        };
    };
}
