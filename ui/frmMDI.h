#pragma once

#include "core/notices.h"

#include <QHash>
#include <QMainWindow>

class ChildFocusKeeper;
class QAction;
class QMdiArea;
class QMenu;
class WorkAreaKeeper;

// The program's main frame: the window the browsing and measures windows
// live in, with the program's menus, the two pop-up menus other windows
// show (the measures grid's column menu "mnuselectcolumn" and the plant
// tree's menu "mnuTreeView"), the view flags and the window list. Closing
// it asks "Exit from program" and ends the program; the frame's place
// and size are kept in the settings store for the next run. Ctrl+F4 and
// Ctrl+W close the active child window; the child window that was active
// before it then comes to the front. A child window that comes to the front
// again has the keyboard focus where the user left it.
//
// Every menu and item is a QMenu or QAction whose object name is its name
// (mnuTools, mnuAnalysis ...). Commands that need a window of a feature
// folder open it through the window registry (ui/windows.h) or run a hook of
// ui/framecommands.h; while the window is not registered, or the hook is
// empty, the command is disabled. The frame refuses to close while a
// transfer or an acquisition holds the serial port.
class frmMDI : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMDI(QWidget *parent = nullptr);
    ~frmMDI() override;

    // The loaded main frame, or nullptr.
    static frmMDI *instance();

    Q_INVOKABLE void translate();

    QMdiArea *mdiArea() const { return mdiArea_; }
    // A menu item (QAction) or a menu's own action by its name; nullptr when none.
    QAction *menuItem(const QString &name) const;
    // A menu by its name: a top-level menu or one of the two pop-up menus.
    QMenu *menu(const QString &name) const;

    // Shows the frame where the user left it at the end of the last run
    // (its geometry, maximised or not), maximised the first time.
    void showAtStart();

    // Closing without the question, as when the system shuts down.
    void setSystemShutdown(bool on) { systemShutdown_ = on; }

    // Arrangements of the child windows: 0 cascade, 1 tile horizontally,
    // 2 tile vertically, 3 arrange the icons of minimised children.
    void arrange(int how);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMenu *addTopMenu(const char *name, const QString &caption, bool inMenuBar = true);
    QAction *addItem(QMenu *menu, const char *name, const QString &caption,
                     void (frmMDI::*handler)() = nullptr);
    void addSeparator(QMenu *menu, const char *name);
    void updateAvailability();
    void toggleViewFlag(const char *item, const char *key, quint8 &flag, ViewFlag which);
    void showViewFlags();
    void fillWindowList();
    // Runs a menu command under the program's error handling.
    void runCommand(const char *procedure, void (frmMDI::*command)());
    void load();
    void openSelector();

    // Commands.
    void mnuAnalysis_Click();
    void mnuGetFuel_Click();
    void mnuRuntime_Click();
    void mnuImportClient_Click();
    void mnuExportClient_Click();
    void mnuExportSelected_Click();
    void mnuMakeBackup_Click();
    void mnuRestore_Click();
    void mnuconfigureserial_Click();
    void mnuconfigurelanguage_Click();
    void mnuconfigureoptions_Click();
    void mnuconfiguresetclock_Click();
    void SetUMs_Click();
    void mnuShowGroups_Click();
    void mnuShowGroupsIta_Click();
    void mnuShowEmisspar_Click();
    void mnuwindtilehorz_Click();
    void mnuwindtilevert_Click();
    void mnuwindcascade_Click();
    void mnuwindarrange_Click();
    void OpenManuals_Click();
    void mnuTestComm_Click();
    void mnuAboutAbout_Click();
    void mnuselectforgraph_Click();
    void mnudeselectall_Click();
    void mnuExpandall_Click();
    void mnuCollapseall_Click();

    QMdiArea *mdiArea_;
    // Every window within its room, each child window in the state the user
    // left it in.
    WorkAreaKeeper *workArea_;
    ChildFocusKeeper *focusKeeper_;
    QHash<QString, QMenu *> menus_;
    QHash<QString, QAction *> items_;
    QList<QAction *> windowListActions_;
    bool systemShutdown_ = false;
};
