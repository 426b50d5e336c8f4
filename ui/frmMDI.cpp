#include "ui/frmMDI.h"
#include "core/app.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/notices.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/utils.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "ui/backupcommands.h"
#include "ui/childfocus.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/framecommands.h"
#include "ui/frmAbout.h"
#include "ui/frmconfig.h"
#include "ui/gridlayout.h"
#include "ui/measuresview.h"
#include "ui/transferguard.h"
#include "ui/windows.h"
#include "ui/workarea.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTreeView>

namespace {

QPointer<frmMDI> g_frame;

const char *const kDesignCaption = "designCaption";

const QString kSelector = QStringLiteral("frmAnalysisSel");

// Where the settings store keeps the frame's geometry.
const QString kGeometrySection = QStringLiteral("MainWindow");
const QString kGeometryKey = QStringLiteral("Geometry");

// The plant list entries in plant wording (gClientType not 0): item, key,
// English text. Client wording uses the items' own keys.
const char *const kPlantWording[][3] = {
    {"mnuImportClient", "mnuImportPlant", "Import Plant"},
    {"mnuExportClient", "mnuExportPlant", "Export Plant"},
    {"mnuExportSelected", "mnuExportSelectedPlant", "Export Selected Plant"},
};

const char *const *plantWordingKey(const QString &item)
{
    if (gClientType == 0)
        return nullptr;
    for (const auto &entry : kPlantWording)
        if (item == QLatin1String(entry[0]))
            return entry;
    return nullptr;
}

// Ctrl+F4 and Ctrl+W close the active child window, whatever keys the
// desktop closes a document with (Qt's key for closing is Ctrl+W alone on
// Linux desktops): the close command of the child's window menu takes both.
void giveCloseKeys(QMdiSubWindow *sub)
{
    const QList<QKeySequence> desktopKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction *a : sub->actions())
        if (!a->shortcuts().isEmpty() && a->shortcuts() == desktopKeys)
            a->setShortcuts(
                {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)});
}

// Runs a command of ui/framecommands.h when a feature filled it.
void run(const std::function<void()> &command)
{
    if (command)
        command();
}

} // namespace

frmMDI *frmMDI::instance()
{
    return g_frame;
}

frmMDI::frmMDI(QWidget *parent)
    : QMainWindow(parent), mdiArea_(new QMdiArea(this)),
      focusKeeper_(new ChildFocusKeeper(mdiArea_))
{
    setObjectName(QStringLiteral("frmMDI"));
    setAttribute(Qt::WA_DeleteOnClose);
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    resize(1024, 720);
    g_frame = this;
    Windows::track(this);
    // A child window that closes gives the front back to the one the user
    // was in before it (the measures window that opened the chart), not to
    // the first one opened.
    mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    workArea_ = new WorkAreaKeeper(mdiArea_);
    Windows::setMdiHost([this](QWidget *child) -> QWidget * {
        QMdiSubWindow *sub = workArea_->addChild(child);
        giveCloseKeys(sub);
        focusKeeper_->watch(sub);
        return sub;
    });

    QMenu *tools = addTopMenu("mnuTools", QStringLiteral("&Tools"));
    addItem(tools, "mnuAnalysis", QStringLiteral("&Analysis"), &frmMDI::mnuAnalysis_Click);
    addItem(tools, "mnuGetFuel", QStringLiteral("&Get Fuel"), &frmMDI::mnuGetFuel_Click);
    addItem(tools, "mnuRuntime", QStringLiteral("&Runtime Measures"), &frmMDI::mnuRuntime_Click);
    addSeparator(tools, "mnuLinea");
    addItem(tools, "mnuImportClient", QStringLiteral("Import Client"),
            &frmMDI::mnuImportClient_Click);
    addItem(tools, "mnuExportClient", QStringLiteral("Export Client"),
            &frmMDI::mnuExportClient_Click);
    addItem(tools, "mnuExportSelected", QStringLiteral("Export Selected Client"),
            &frmMDI::mnuExportSelected_Click);
    addSeparator(tools, "mnuLinea2");
    addItem(tools, "mnuMakeBackup", QStringLiteral("Make Database Backup"),
            &frmMDI::mnuMakeBackup_Click);
    addItem(tools, "mnuRestore", QStringLiteral("Restore Database"), &frmMDI::mnuRestore_Click);

    QMenu *settings = addTopMenu("mnuconfigure", QStringLiteral("&Settings"));
    addItem(settings, "mnuconfigureserial", QStringLiteral("&Serial..."),
            &frmMDI::mnuconfigureserial_Click);
    addItem(settings, "mnuconfigurelanguage", QStringLiteral("&Language..."),
            &frmMDI::mnuconfigurelanguage_Click);
    addItem(settings, "mnuconfigureoptions", QStringLiteral("&Options..."),
            &frmMDI::mnuconfigureoptions_Click)
        ->setVisible(false);
    addItem(settings, "mnuconfiguresetclock", QStringLiteral("Set instrument &clock"),
            &frmMDI::mnuconfiguresetclock_Click);
    addItem(settings, "SetUMs", QStringLiteral("Set &Unit measures"), &frmMDI::SetUMs_Click);
    addSeparator(settings, "Linea1");
    addItem(settings, "mnuShowGroups", QStringLiteral("Show/Hide Groups"),
            &frmMDI::mnuShowGroups_Click)
        ->setCheckable(true);
    addItem(settings, "mnuShowGroupsIta", QStringLiteral("Show/Hide Groups Italy"),
            &frmMDI::mnuShowGroupsIta_Click)
        ->setCheckable(true);
    addItem(settings, "mnuShowEmisspar", QStringLiteral("Show/Hide Emission parameters"),
            &frmMDI::mnuShowEmisspar_Click)
        ->setCheckable(true);

    QMenu *window = addTopMenu("mnuwindow", QStringLiteral("&Window"));
    addItem(window, "mnuwindtilehorz", QStringLiteral("Tile &horizontally"),
            &frmMDI::mnuwindtilehorz_Click);
    addItem(window, "mnuwindtilevert", QStringLiteral("Tile &vertically"),
            &frmMDI::mnuwindtilevert_Click);
    addItem(window, "mnuwindcascade", QStringLiteral("&Cascade"), &frmMDI::mnuwindcascade_Click);
    addItem(window, "mnuwindarrange", QStringLiteral("&Arrange icons"),
            &frmMDI::mnuwindarrange_Click);
    connect(window, &QMenu::aboutToShow, this, &frmMDI::fillWindowList);

    QMenu *about = addTopMenu("mnuAbout", QStringLiteral("&?"));
    addItem(about, "OpenManuals", QStringLiteral("Manual"), &frmMDI::OpenManuals_Click)
        ->setShortcut(QKeySequence(Qt::Key_F1));
    addSeparator(about, "Linea2");
    addItem(about, "mnuTestComm", QStringLiteral("Find USB serial adapter"),
            &frmMDI::mnuTestComm_Click);
    addSeparator(about, "Linea3");
    addItem(about, "mnuAboutAbout", QStringLiteral("&About %1%..."), &frmMDI::mnuAboutAbout_Click);

    QMenu *column = addTopMenu("mnuselectcolumn", QStringLiteral("Select column"), false);
    addItem(column, "mnuselectforgraph", QStringLiteral("xxxx"), &frmMDI::mnuselectforgraph_Click);
    addItem(column, "mnudeselectall", QStringLiteral("Deselect all"),
            &frmMDI::mnudeselectall_Click);

    QMenu *tree = addTopMenu("mnuTreeView", QStringLiteral("TreeView"), false);
    addItem(tree, "mnuExpandall", QStringLiteral("Expand all"), &frmMDI::mnuExpandall_Click);
    addItem(tree, "mnuCollapseall", QStringLiteral("Collapse all"), &frmMDI::mnuCollapseall_Click);

    // The analysis selector switches these on while it is loaded.
    for (const char *name : {"mnuImportClient", "mnuExportClient", "mnuExportSelected",
                             "mnuShowEmisspar"})
        items_.value(QString::fromLatin1(name))->setEnabled(false);

    for (QMenu *m : {tools, settings, window, about})
        connect(m, &QMenu::aboutToShow, this, &frmMDI::updateAvailability);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { systemShutdown_ = true; });
    // The options dialog switches view flags off.
    notices().viewFlagChanged.subscribe(this, [this](ViewFlag) { showViewFlags(); });

    load();
}

frmMDI::~frmMDI()
{
    Windows::setMdiHost(nullptr);
    // The keepers go before the area's child windows: the windows that go
    // with the area still send events (hide, focus), and a keeper must not
    // hear them about an area already half gone.
    delete workArea_;
    delete focusKeeper_;
}

QMenu *frmMDI::addTopMenu(const char *name, const QString &caption, bool inMenuBar)
{
    auto *m = new QMenu(caption, this);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setProperty(kDesignCaption, caption);
    if (inMenuBar)
        menuBar()->addMenu(m);
    menus_.insert(m->objectName(), m);
    items_.insert(m->objectName(), m->menuAction());
    return m;
}

QAction *frmMDI::addItem(QMenu *menu, const char *name, const QString &caption,
                         void (frmMDI::*handler)())
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty(kDesignCaption, caption);
    items_.insert(a->objectName(), a);
    if (handler) {
        const QByteArray procedure = QByteArray("Private Sub ") + name + "_Click()";
        connect(a, &QAction::triggered, this,
                [this, handler, procedure] { runCommand(procedure.constData(), handler); });
    }
    return a;
}

void frmMDI::addSeparator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    items_.insert(a->objectName(), a);
}

QAction *frmMDI::menuItem(const QString &name) const
{
    return items_.value(name);
}

QMenu *frmMDI::menu(const QString &name) const
{
    return menus_.value(name);
}

void frmMDI::runCommand(const char *procedure, void (frmMDI::*command)())
{
    try {
        (this->*command)();
    } catch (const ProgramEnded &) {
        throw; // the program is ending
    } catch (...) {
        gErr = GetErrorInfo(std::current_exception(), QString::fromLatin1(procedure));
        sendErrorMessagge(QString());
    }
}

void frmMDI::load()
{
    SetNumberSeparators(this);
    TranslateForm(this);
    setWindowTitle(platform::programTitle());
    LoadViewFlags();
    showViewFlags();
    LoadOptions();
    // A reference oxygen the store holds no percentage for is 0 until the
    // user sets it again: said once, as the program starts.
    const QStringList unreadable = UnreadableReferenceOptions();
    if (!unreadable.isEmpty())
        ShowErrorMsg(
            T(QStringLiteral("msg_RefO2Unreadable"),
              QStringLiteral("The reference O2 %1% in %2% is not a percentage from 0 "
                             "to 100: 0 is used until it is set again in the measures "
                             "window or in %3%"),
              {unreadable.join(QStringLiteral(", ")), platform::settings::location(),
               MenuCaption(QStringLiteral("frmMDI!mnuconfigure"), QStringLiteral("&Settings"))
                   + QStringLiteral(" > ")
                   + MenuCaption(QStringLiteral("frmMDI!SetUMs"),
                                 QStringLiteral("Set &Unit measures"))}));
    updateAvailability();
    // A failure here (the database busy, a query that fails) is shown; the
    // frame stays, and Tools > Analysis opens the selector again.
    runCommand("Private Sub MDIForm_Load()", &frmMDI::openSelector);
}

void frmMDI::openSelector()
{
    if (Windows::showMaximized(kSelector)) {
        QApplication::processEvents();
        if (frameCommands().refreshAnalyses)
            frameCommands().refreshAnalyses();
    }
}

void frmMDI::showAtStart()
{
    const QByteArray saved = QByteArray::fromBase64(
        platform::settings::read(kGeometrySection, kGeometryKey, QString()).toLatin1());
    if (!saved.isEmpty() && restoreGeometry(saved))
        show();
    else
        showMaximized();
}

void frmMDI::translate()
{
    for (QAction *a : std::as_const(items_)) {
        const QVariant design = a->property(kDesignCaption);
        if (!design.isValid())
            continue; // separators are never looked up
        if (a->objectName() == QLatin1String("mnuAboutAbout"))
            a->setText(T(QStringLiteral("frmMDI!mnuAboutAbout"), QStringLiteral("&About %1%..."),
                         {platform::programTitle()}));
        else if (const char *const *plant = plantWordingKey(a->objectName()))
            a->setText(T(QString::fromLatin1(plant[1]), QString::fromLatin1(plant[2])));
        else
            a->setText(T(QStringLiteral("frmMDI!") + a->objectName(), design.toString()));
    }
    for (QMenu *m : std::as_const(menus_))
        m->setTitle(m->menuAction()->text());
}

void frmMDI::updateAvailability()
{
    const auto enable = [this](const char *item, bool on) {
        items_.value(QString::fromLatin1(item))->setEnabled(on);
    };
    enable("mnuAnalysis", Windows::isRegistered(kSelector));
    enable("mnuGetFuel", Windows::isRegistered(QStringLiteral("frmfuels")));
    enable("mnuconfiguresetclock", bool(frameCommands().setClock));
    enable("SetUMs", Windows::isRegistered(QStringLiteral("frmUMSettings")));
    enable("mnuTestComm", bool(frameCommands().findSerialAdapter));
    enable("mnuRuntime", bool(frameCommands().showRuntime));
}

void frmMDI::fillWindowList()
{
    for (QAction *a : std::as_const(windowListActions_)) {
        menus_.value(QStringLiteral("mnuwindow"))->removeAction(a);
        delete a;
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow *> subs = mdiArea_->subWindowList();
    if (subs.isEmpty())
        return;
    QMenu *m = menus_.value(QStringLiteral("mnuwindow"));
    windowListActions_ << m->addSeparator();
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        QAction *a = m->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == mdiArea_->activeSubWindow());
        QPointer<QMdiSubWindow> target = sub;
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                mdiArea_->setActiveSubWindow(target);
        });
        windowListActions_ << a;
    }
}

void frmMDI::closeEvent(QCloseEvent *event)
{
    // A transfer is under way (from the moment it is made until it has
    // given the port back), or an acquisition holds the serial port: the
    // windows and the link it runs through must outlive it. It ends by
    // itself (or by its Abort button); the user closes the program
    // afterwards.
    if (TransferRuns()) {
        event->ignore();
        if (!systemShutdown_)
            ShowInfoMsg(T(QStringLiteral("msg_TransferRunning"),
                          QStringLiteral("A transfer with the analyser is running. Close the "
                                         "program when it has ended")));
        return;
    }
    if (!systemShutdown_
        && !AskConfirm(T(QStringLiteral("exitprogram"), QStringLiteral("Exit from program")),
                       QStringLiteral("YES"))) {
        event->ignore();
        return;
    }
    platform::settings::write(kGeometrySection, kGeometryKey,
                              QString::fromLatin1(saveGeometry().toBase64()));
    // Every other window goes, the last loaded first; then the frame and the program.
    Windows::unloadAllExcept(this);
    try {
        // What the log holds goes into Gas.mdb, so that a copy of the file
        // made once the program has ended holds every change; what another
        // program holds back stays in the log, without a wait.
        gDB.checkpoint(Database::OthersHold::GoOn);
    } catch (const platform::Error &) {
        // Left in the log, the changes are as safe: the next start reads them.
    }
    event->accept();
    QCoreApplication::quit();
}

// ---- commands ---------------------------------------------------------------

void frmMDI::mnuAnalysis_Click()
{
    // Opened again as at start.
    Windows::showMaximized(kSelector);
}

void frmMDI::mnuRuntime_Click()
{
    if (frameCommands().showRuntime)
        frameCommands().showRuntime();
}

void frmMDI::mnuGetFuel_Click()
{
    QWidget *w = Windows::show(QStringLiteral("frmfuels"));
    QApplication::processEvents();
    if (w)
        w->raise();
}

void frmMDI::mnuImportClient_Click()
{
    run(frameCommands().importPlants);
}

void frmMDI::mnuExportClient_Click()
{
    run(frameCommands().exportAllPlants);
}

void frmMDI::mnuExportSelected_Click()
{
    run(frameCommands().exportSelectedPlant);
}

void frmMDI::mnuMakeBackup_Click()
{
    RunBackupCommand();
}

void frmMDI::mnuRestore_Click()
{
    RunRestoreCommand(this);
}

void frmMDI::mnuconfigureserial_Click()
{
    frmconfig::definemode(0);
    frmconfig::showModal(this);
}

void frmMDI::mnuconfigurelanguage_Click()
{
    if (frmconfig::definemode(1))
        frmconfig::showModal(this);
}

void frmMDI::mnuconfigureoptions_Click()
{
    frmconfig::definemode(2);
    frmconfig::showModal(this);
}

void frmMDI::mnuconfiguresetclock_Click()
{
    if (!AskConfirm(T(QStringLiteral("Setclock"), QStringLiteral("Set instrument clock")),
                    QStringLiteral("YES")))
        return;
    if (frameCommands().setClock)
        frameCommands().setClock(this);
}

void frmMDI::SetUMs_Click()
{
    // In front of the frame, as the frame's dialog (never above other
    // programs' windows).
    if (QWidget *w = Windows::load(QStringLiteral("frmUMSettings")))
        SetTopMost(w, this);
    Windows::show(QStringLiteral("frmUMSettings"));
}

void frmMDI::toggleViewFlag(const char *item, const char *key, quint8 &flag, ViewFlag which)
{
    flag = items_.value(QString::fromLatin1(item))->isChecked() ? 1 : 0;
    StoreViewFlag(QString::fromLatin1(key), flag);
    notices().viewFlagChanged.notify(which);
}

void frmMDI::showViewFlags()
{
    items_.value(QStringLiteral("mnuShowGroups"))->setChecked(gGroupsXShowed == 1);
    items_.value(QStringLiteral("mnuShowGroupsIta"))->setChecked(gGroupsItaShowed == 1);
    items_.value(QStringLiteral("mnuShowEmisspar"))->setChecked(gEmissParShowed == 1);
}

void frmMDI::mnuShowGroups_Click()
{
    toggleViewFlag("mnuShowGroups", "GroupsXShowed", gGroupsXShowed, ViewFlag::GroupsX);
}

void frmMDI::mnuShowGroupsIta_Click()
{
    toggleViewFlag("mnuShowGroupsIta", "GroupsItaShowed", gGroupsItaShowed, ViewFlag::GroupsIta);
}

void frmMDI::mnuShowEmisspar_Click()
{
    toggleViewFlag("mnuShowEmisspar", "EmissParShowed", gEmissParShowed, ViewFlag::EmissPar);
}

void frmMDI::arrange(int how)
{
    QList<QMdiSubWindow *> shown;
    QList<QMdiSubWindow *> icons;
    for (QMdiSubWindow *sub : mdiArea_->subWindowList()) {
        if (!sub->isVisible())
            continue;
        (sub->isMinimized() ? icons : shown) << sub;
    }
    const QRect area = mdiArea_->viewport()->rect();
    switch (how) {
    case 0:
        mdiArea_->cascadeSubWindows();
        break;
    case 1: // one above the other, each the full width
    case 2: // side by side, each the full height
        for (int i = 0; i < shown.size(); ++i) {
            QMdiSubWindow *sub = shown.at(i);
            if (sub->isMaximized())
                sub->showNormal();
            const int n = int(shown.size());
            const QRect r = how == 1
                                ? QRect(0, area.height() * i / n, area.width(),
                                        area.height() * (i + 1) / n - area.height() * i / n)
                                : QRect(area.width() * i / n, 0,
                                        area.width() * (i + 1) / n - area.width() * i / n,
                                        area.height());
            sub->setGeometry(r);
        }
        break;
    case 3: { // minimised windows in a row along the bottom
        int x = 0;
        for (QMdiSubWindow *sub : icons) {
            const QSize s = sub->size();
            sub->move(x, area.height() - s.height());
            x += s.width();
        }
        break;
    }
    default:
        break;
    }
}

void frmMDI::mnuwindtilehorz_Click()
{
    arrange(1);
}

void frmMDI::mnuwindtilevert_Click()
{
    arrange(2);
}

void frmMDI::mnuwindcascade_Click()
{
    arrange(0);
}

void frmMDI::mnuwindarrange_Click()
{
    arrange(3);
}

void frmMDI::OpenManuals_Click()
{
    OpenManual(AddBackslash(platform::programFolder())
               + T(QStringLiteral("path_manual"), QStringLiteral("Cindral_manual_eng.pdf")));
}

void frmMDI::mnuTestComm_Click()
{
    run(frameCommands().findSerialAdapter);
}

void frmMDI::mnuAboutAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

void frmMDI::mnuselectforgraph_Click()
{
    DataGrid *grid = MeasuresGrid();
    if (!grid || gGraphColumn < 0 || gGraphColumn >= grid->columnCount())
        return;
    if (!grid->headingItalic(gGraphColumn) && CountMarkedColumns(grid) >= kMaxChartColumns) {
        platform::showMessage(T(QStringLiteral("toomanycols"),
                                QStringLiteral("Too many parameters selected. Maximum number "
                                               "is %1%"),
                                {kMaxChartColumns}),
                              platform::Icon::Critical);
        return;
    }
    ToggleChartMark(grid, gGraphColumn);
    UpdateGraphMenu();
    savegridsettings(MeasuresWindow(), 2);
}

void frmMDI::mnudeselectall_Click()
{
    DataGrid *grid = MeasuresGrid();
    if (!grid)
        return;
    ClearChartMarks(grid);
    UpdateGraphMenu();
    savegridsettings(MeasuresWindow(), 2);
}

void frmMDI::mnuExpandall_Click()
{
    // The selector reads every node at once; a tree view alone would read
    // them node by node.
    if (frameCommands().expandTree && frameCommands().expandTree())
        return;
    if (QWidget *w = Windows::loaded(kSelector))
        if (auto *tree = w->findChild<QTreeView *>(QStringLiteral("Tree")))
            tree->expandAll();
}

void frmMDI::mnuCollapseall_Click()
{
    // The selector puts the tree's current node on a node still shown.
    if (frameCommands().collapseTree && frameCommands().collapseTree())
        return;
    if (QWidget *w = Windows::loaded(kSelector))
        if (auto *tree = w->findChild<QTreeView *>(QStringLiteral("Tree")))
            tree->collapseAll();
}
