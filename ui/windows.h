#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The program's windows by name. The main frame and the shared window code
// never link the windows of the feature folders: each feature registers a
// maker for its window names once at start ("frmAnalysisSel", "frmfuels",
// "frmSelected", "frmMeasures", "frmRuntime", "frmUMSettings", "frmadvance"
// ...), and callers open them by name. A window whose name is not registered
// does not exist: opening it gives nullptr, so the menus that need it are
// disabled.
//
// No operation is called by name. Windows keep each other current through
// the typed notices of core/notices.h; the main frame's commands reach the
// feature windows through the hooks of ui/framecommands.h and the measures
// window through its interface (ui/measuresview.h).
enum class WindowKind {
    MdiChild, // shown inside the main frame (a plain top-level window when no frame is loaded)
    TopLevel, // a window of its own (dialogs, the transfer window)
};

using WindowMaker = std::function<QWidget *()>;

class Windows {
public:
    // Registration (the program's main, tests). Registering a name again
    // replaces its maker; an empty maker removes it.
    static void registerWindow(const QString &name, WindowKind kind, WindowMaker maker);
    static bool isRegistered(const QString &name);
    static void unregisterAll(); // tests

    // The loaded window of that name, or nullptr.
    static QWidget *loaded(const QString &name);
    // The loaded window, or a new one made by its maker and placed in the
    // main frame when it is a child; not shown. nullptr when not registered.
    static QWidget *load(const QString &name);
    // load(), then show it (shown again and raised when it was loaded) as
    // the active window, the one the keys go to.
    static QWidget *show(const QString &name);
    // load(), then show it maximised.
    static QWidget *showMaximized(const QString &name);

    // Whether the loaded window is visible.
    static bool isVisible(const QString &name);

    // The list of loaded windows of the program, in the order they were
    // loaded. Every frm... window enters it when it loads (windows made
    // through load() enter by themselves; others call track()) and leaves it
    // when it is destroyed.
    static void track(QWidget *window);
    static QList<QWidget *> loadedWindows();
    // Unloads (destroys) a window; a child of the frame goes with its frame.
    static void unload(QWidget *window);
    // Unloads every loaded window but the given one, the last loaded first.
    static void unloadAllExcept(QWidget *keep);

    // The main frame places child windows through this host while it is
    // loaded: it takes the window and gives the widget that frames it.
    using MdiHost = std::function<QWidget *(QWidget *child)>;
    static void setMdiHost(MdiHost host);
};
