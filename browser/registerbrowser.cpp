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
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWindow>

namespace {

const QString kMeasures = QStringLiteral("frmMeasures");

bool registered(const char *name)
{
    return Windows::isRegistered(QString::fromLatin1(name));
}

// Runs some work once the window of a widget is on the screen, in
// the place and size the desktop gave it: at once when it is, else right
// after (never inside its showing).
class OnceOnScreen : public QObject {
public:
    OnceOnScreen(QWidget *window, std::function<void()> work)
        : QObject(window), window_(window), work_(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Shown: its window on the platform exists; exposed: on the screen.
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            if (QWindow *handle = window_->windowHandle(); handle && !handle->isExposed()) {
                handle->installEventFilter(this);
                return false;
            }
            runLater();
        } else if (event->type() == QEvent::Expose && window_->windowHandle() == watched
                   && window_->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            runLater();
        }
        return false;
    }

private:
    void runLater()
    {
        QTimer::singleShot(0, window_, std::move(work_));
        deleteLater();
    }

    QWidget *window_;
    std::function<void()> work_;
};

void onceOnScreen(QWidget *widget, std::function<void()> work)
{
    QWidget *window = widget ? widget->window() : nullptr;
    if (!window
        || (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()))
        work();
    else
        new OnceOnScreen(window, std::move(work));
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
            // In front of the frame, as the frame's dialog (never above
            // other programs' windows).
            if (QWidget *w = Windows::load(QStringLiteral("frmUMSettings")))
                SetTopMost(w, frmAnalysisSel::instance());
            Windows::show(QStringLiteral("frmUMSettings"));
        };

    // The live window's own showing, as the frame's Tools menu runs it.
    links.showRuntime = nullptr;
    if (registered("frmRuntime") && frameCommands().showRuntime)
        links.showRuntime = [] { frameCommands().showRuntime(); };

    std::function<void()> showFuels;
    if (registered("frmfuels"))
        // The fuels window opens once the answer has let the frame finish
        // what it does, so that it is not buried under the selector.
        showFuels = [] {
            QTimer::singleShot(0, qApp, [] { showInFront(QStringLiteral("frmfuels")); });
        };
    // The selector loads while the frame is made, before the frame is on
    // the screen: the first run's question comes once it is, so that it
    // stands in front of the frame (while nothing else of the program is
    // shown, a box belongs to no window and may come anywhere, even behind
    // the splash picture).
    links.firstRunFuels = [showFuels] {
        FirstRunFuels(showFuels, [](std::function<void()> question) {
            onceOnScreen(frmAnalysisSel::instance(), std::move(question));
        });
    };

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
