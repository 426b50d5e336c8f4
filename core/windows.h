#pragma once

#include <QGenericArgument>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The program's windows by name. The main frame and the core never link the
// windows of other subsystems: the program registers a maker for each window
// name once at start ("frmAnalysisSel", "frmfuels", "frmSelected",
// "frmMeasures", "frmRuntime", "frmUMSettings", "frmadvance" ...), and callers
// open them and call their public operations by name. A window whose name is
// not registered does not exist: opening it gives nullptr and calls on it do
// nothing, so the menus that need it are disabled.
//
// Operations are the windows' Q_INVOKABLE methods (or slots), called
// directly on the user-interface thread, for example
//   Windows::invoke("frmadvance", "setclock", Q_ARG(QWidget *, frame));
//
// Besides windows, commands without a window of their own are registered by
// name (e.g. "TestComm", the USB serial-port finder).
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
    // load(), then show it (shown again and raised when it was loaded).
    static QWidget *show(const QString &name);
    // load(), then show it maximised.
    static QWidget *showMaximized(const QString &name);

    // Calls an operation of the loaded window; false (nothing done) when the
    // window is not loaded or has no such operation.
    static bool invoke(const QString &name, const char *operation,
                       QGenericArgument a0 = QGenericArgument(),
                       QGenericArgument a1 = QGenericArgument(),
                       QGenericArgument a2 = QGenericArgument());
    // The same, loading the window first (without showing it).
    static bool loadAndInvoke(const QString &name, const char *operation,
                              QGenericArgument a0 = QGenericArgument(),
                              QGenericArgument a1 = QGenericArgument());
    // Whether the loaded window is visible.
    static bool isVisible(const QString &name);

    // Commands.
    static void registerCommand(const QString &name, std::function<void()> command);
    static bool hasCommand(const QString &name);
    static bool runCommand(const QString &name);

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
