#include "tests/support/desktop.h"

#include "platform/dialogs.h"
#include "tests/support/event_wait.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The event a key's release is, named before Xlib's macro of that name.
constexpr QEvent::Type kKeyReleased = QEvent::KeyRelease;

// Xlib last: its macros (None, Bool, KeyPress ...) stay out of the Qt headers.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Bounds a start that fails; a start that works takes a fraction of it.
constexpr qint64 kStartLimitMs = 30000;

// The window manager's settings: its defaults, less every key of its own,
// so that the keys the tests type all reach the program.
const char kWindowManagerSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <keyboard><chainQuitKey>C-g</chainQuitKey></keyboard>
</openbox_config>
)";

// The connection the tests look at the server through, apart from Qt's.
Display *gX = nullptr;

// A window gone between two questions is no failure of the test support.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

// Starts a program that ends with the test program, however that ends
// (the kernel sends it SIGTERM). Its output goes to `log`; the descriptors
// of the test program stay open in it.
pid_t spawn(const QList<QByteArray> &args, const QByteArray &log,
            const QList<QPair<QByteArray, QByteArray>> &environment = {})
{
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: the test program is still single-threaded here.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    for (const auto &[name, value] : environment)
        setenv(name.constData(), value.constData(), 1);
    const int null = open("/dev/null", O_RDONLY);
    const int out = open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (null >= 0)
        dup2(null, STDIN_FILENO);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    execvp(argv[0], argv.data());
    _exit(127);
}

bool hasEnded(qint64 pid)
{
    int status = 0;
    return waitpid(pid_t(pid), &status, WNOHANG) == pid_t(pid);
}

void end(qint64 &pid)
{
    if (pid <= 0)
        return;
    kill(pid_t(pid), SIGTERM);
    int status = 0;
    waitpid(pid_t(pid), &status, 0);
    pid = 0;
}

qint64 remainingMs(const QElapsedTimer &timer)
{
    return std::max<qint64>(0, kStartLimitMs - timer.elapsed());
}

// The display number the server writes to the pipe once it takes
// connections; -1 when it does not.
int readDisplayNumber(int fd, qint64 pid, const QElapsedTimer &timer)
{
    QByteArray text;
    while (!text.contains('\n')) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(std::min<qint64>(remainingMs(timer), 200))) < 0)
            return -1;
        if (p.revents & (POLLIN | POLLHUP)) {
            char buffer[32];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return -1; // the server ended before it took connections
            text.append(buffer, int(n));
        } else if (hasEnded(pid) || remainingMs(timer) == 0) {
            return -1;
        }
    }
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : -1;
}

Atom atom(const char *name)
{
    return XInternAtom(gX, name, False);
}

// The values of a property of type `type` (32-bit items: windows, atoms).
QList<unsigned long> property(Window w, Atom name, Atom type)
{
    QList<unsigned long> values;
    if (!gX || !w)
        return values;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(gX, w, name, 0, 4096, False, type, &actualType, &format, &count, &after,
                           &data)
            == Success
        && data && format == 32 && actualType == type) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            values << items[i];
    }
    if (data)
        XFree(data);
    return values;
}

Window root()
{
    return DefaultRootWindow(gX);
}

// Waits until the window manager manages the windows that are mapped:
// a window mapped while it is still starting may be passed over, so a
// window of its own is mapped until it takes it in (puts it into a frame
// of its own). False when it ends or does not within the limit.
bool waitForWindowManager(qint64 pid, const QElapsedTimer &timer)
{
    const Window probe = XCreateSimpleWindow(gX, root(), 0, 0, 16, 16, 0, 0, 0);
    XSelectInput(gX, probe, StructureNotifyMask);
    bool managed = false;
    while (!managed && !hasEnded(pid) && remainingMs(timer) > 0) {
        XMapWindow(gX, probe);
        XFlush(gX);
        QElapsedTimer asked;
        asked.start();
        // Its taking the window in is an event on this connection; a map
        // it passed over is asked for again.
        while (!managed && asked.elapsed() < 500) {
            pollfd p{ConnectionNumber(gX), POLLIN, 0};
            poll(&p, 1, 100);
            while (XPending(gX)) {
                XEvent e;
                XNextEvent(gX, &e);
                if (e.type == ReparentNotify && e.xreparent.window == probe)
                    managed = true;
            }
        }
    }
    XDestroyWindow(gX, probe);
    XSync(gX, False);
    return managed;
}

QString logTail(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll().right(2000));
}

KeySym keysymOf(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    static const struct {
        int key;
        KeySym symbol;
    } keys[] = {
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Space, XK_space},
        {Qt::Key_Period, XK_period},
        {Qt::Key_Minus, XK_minus},
        {Qt::Key_Left, XK_Left},
        {Qt::Key_Right, XK_Right},
        {Qt::Key_Up, XK_Up},
        {Qt::Key_Down, XK_Down},
        {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End},
        {Qt::Key_PageUp, XK_Prior},
        {Qt::Key_PageDown, XK_Next},
    };
    for (const auto &k : keys)
        if (k.key == key)
            return k.symbol;
    return NoSymbol;
}

// The keys the program has taken, counted at their release: a key typed on
// the server reaches the program some time after the server has it.
class KeysTaken : public QObject {
public:
    static KeysTaken &instance()
    {
        static KeysTaken *taken = [] {
            auto *t = new KeysTaken;
            qApp->installEventFilter(t);
            return t;
        }();
        return *taken;
    }
    int count(int key) const { return counts_.value(key); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each release is seen by the window and by the widget it goes to:
        // the window's counts.
        if (event->type() == kKeyReleased && watched->isWindowType()) {
            const auto *release = static_cast<QKeyEvent *>(event);
            if (!release->isAutoRepeat())
                ++counts_[release->key()];
        }
        return false;
    }

private:
    QHash<int, int> counts_;
};

// The clicks the program has taken, counted at the button's release.
class ClicksTaken : public QObject {
public:
    static ClicksTaken &instance()
    {
        static ClicksTaken *taken = [] {
            auto *t = new ClicksTaken;
            qApp->installEventFilter(t);
            return t;
        }();
        return *taken;
    }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType())
            ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// The folders each file dialog of the program has listed whole: the dialog
// has then looked at every file of it (what it tells of a file comes with
// the listing, on the window's events). Followed from the moment a dialog
// is shown, before its events run.
class FileDialogWatch : public QObject {
public:
    static FileDialogWatch &instance()
    {
        static FileDialogWatch *watch = [] {
            auto *w = new FileDialogWatch;
            qApp->installEventFilter(w);
            return w;
        }();
        return *watch;
    }
    bool hasListed(const QFileDialog *dialog, const QString &canonicalFolder) const
    {
        return dialog->property(kListed).toStringList().contains(canonicalFolder);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (event->type() != QEvent::Show || !dialog || dialog->property(kFollowed).toBool())
            return false;
        dialog->setProperty(kFollowed, true);
        if (auto *model = dialog->findChild<QFileSystemModel *>())
            connect(model, &QFileSystemModel::directoryLoaded, dialog,
                    [dialog](const QString &path) {
                        QStringList listed = dialog->property(kListed).toStringList();
                        listed << QDir(path).canonicalPath();
                        dialog->setProperty(kListed, listed);
                    });
        return false;
    }

private:
    static constexpr const char *kFollowed = "cindralTestFollowed";
    static constexpr const char *kListed = "cindralTestListed";
};

// How long a key typed on the server may take to reach the program; a key
// that goes to another program's window never does.
constexpr qint64 kKeyLimitMs = 5000;

void pressOnServer(KeyCode code, const QList<KeyCode> &modifiers)
{
    for (KeyCode m : modifiers)
        XTestFakeKeyEvent(gX, m, True, CurrentTime);
    XTestFakeKeyEvent(gX, code, True, CurrentTime);
    XTestFakeKeyEvent(gX, code, False, CurrentTime);
    for (auto m = modifiers.crbegin(); m != modifiers.crend(); ++m)
        XTestFakeKeyEvent(gX, *m, False, CurrentTime);
    XSync(gX, False);
}

void typeOnServer(QKeyCombination combination)
{
    const KeySym symbol = keysymOf(combination.key());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(gX, symbol);
    if (!code) {
        ADD_FAILURE() << "no key on the X server's keyboard for Qt key " << combination.key();
        return;
    }
    QList<KeyCode> modifiers;
    const Qt::KeyboardModifiers held = combination.keyboardModifiers();
    if (held & Qt::ControlModifier)
        modifiers << XKeysymToKeycode(gX, XK_Control_L);
    if (held & Qt::ShiftModifier)
        modifiers << XKeysymToKeycode(gX, XK_Shift_L);
    if (held & Qt::AltModifier)
        modifiers << XKeysymToKeycode(gX, XK_Alt_L);
    if (held & Qt::MetaModifier)
        modifiers << XKeysymToKeycode(gX, XK_Super_L);
    pressOnServer(code, modifiers);
}

// Types a character of the keyboard's first group (the Latin-1 keysyms are
// the characters' own codes), with Shift where its key gives it so.
bool typeCharacterOnServer(QChar c)
{
    const KeySym symbol = c.unicode();
    const KeyCode code = c.unicode() < 0x80 ? XKeysymToKeycode(gX, symbol) : 0;
    if (!code)
        return false;
    QList<KeyCode> modifiers;
    if (XkbKeycodeToKeysym(gX, code, 0, 0) != symbol)
        modifiers << XKeysymToKeycode(gX, XK_Shift_L);
    pressOnServer(code, modifiers);
    return true;
}

// Sends the window manager a request about a window, as pagers and
// task bars do (EWMH: a client message to the root window).
void askWindowManager(Window w, const char *request, long first, long second)
{
    if (!gX || !w)
        return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(request);
    e.xclient.format = 32;
    e.xclient.data.l[0] = first;
    e.xclient.data.l[1] = second;
    XSendEvent(gX, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(gX, False);
}

// Whether the server sends the keys typed to the window: the window manager
// gives a new window the keyboard focus a moment after it has put it on the
// screen, and keys typed before that go to the window that had it.
bool hasKeyboardFocus(Window w)
{
    Window focus = 0;
    int revert = 0;
    if (!gX || !w)
        return false;
    XGetInputFocus(gX, &focus, &revert);
    return focus == w;
}

} // namespace

// ---- the private desktop ---------------------------------------------------

bool PrivateDesktop::requested()
{
    return qEnvironmentVariable("CINDRAL_TEST_DESKTOP") == QLatin1String("x11");
}

std::unique_ptr<PrivateDesktop> PrivateDesktop::start(QString *why)
{
    std::unique_ptr<PrivateDesktop> d(new PrivateDesktop);
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/cindral-desktop-XXXXXX";
    if (!mkdtemp(folder.data())) {
        *why = QStringLiteral("no temporary folder for the desktop");
        return nullptr;
    }
    d->folder_ = QString::fromLocal8Bit(folder);
    const QByteArray serverLog = folder + "/Xvfb.log";
    const QByteArray managerLog = folder + "/openbox.log";
    QElapsedTimer timer;
    timer.start();

    // The server picks a free display number itself and writes it to the
    // pipe once it takes connections.
    int fds[2];
    if (pipe(fds) != 0) {
        *why = QStringLiteral("no pipe for the X server's display number");
        return nullptr;
    }
    d->server_ = spawn({"Xvfb", "-displayfd", QByteArray::number(fds[1]), "-screen", "0",
                        "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                       serverLog);
    close(fds[1]);
    const int display = d->server_ > 0 ? readDisplayNumber(fds[0], d->server_, timer) : -1;
    close(fds[0]);
    if (display < 0) {
        *why = QStringLiteral("the X server (Xvfb) did not start:\n")
               + logTail(QString::fromLocal8Bit(serverLog));
        return nullptr;
    }
    const QByteArray name = ":" + QByteArray::number(display);
    qputenv("DISPLAY", name);
    gX = XOpenDisplay(name.constData());
    if (!gX) {
        *why = QStringLiteral("no connection to the X server on %1").arg(QString::fromLatin1(name));
        return nullptr;
    }
    XSetErrorHandler(ignoreErrors);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(gX, &event, &error, &major, &minor)) {
        *why = QStringLiteral("the X server has no test extension (XTEST)");
        return nullptr;
    }

    const QByteArray settings = folder + "/rc.xml";
    {
        QFile f(QString::fromLocal8Bit(settings));
        if (!f.open(QIODevice::WriteOnly) || f.write(kWindowManagerSettings) < 0) {
            *why = QStringLiteral("the window manager's settings could not be written");
            return nullptr;
        }
    }
    // Nothing of the user's own settings, and its log in the folder.
    d->windowManager_ = spawn({"openbox", "--sm-disable", "--config-file", settings}, managerLog,
                              {{"XDG_CONFIG_HOME", folder}, {"XDG_CACHE_HOME", folder}});
    if (d->windowManager_ <= 0 || !waitForWindowManager(d->windowManager_, timer)) {
        *why = QStringLiteral("the window manager (openbox) did not start:\n")
               + logTail(QString::fromLocal8Bit(managerLog));
        return nullptr;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return d;
}

PrivateDesktop::~PrivateDesktop()
{
    stop();
}

void PrivateDesktop::stop()
{
    if (gX) {
        XCloseDisplay(gX);
        gX = nullptr;
    }
    end(windowManager_);
    end(server_);
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

// ---- what the tests see of it ----------------------------------------------

namespace desktop {

bool onX11()
{
    return gX && QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace {

// The server sends the keys to the window that has the keyboard focus there.
// The program may hold a window as the one the keys go to (after a box of
// its own has closed, say) a moment before the window manager has given it
// the focus on the server: a key waits for that, as a user's does. A menu
// or a list of completions on the screen has the keys by its grab, while
// the focus stays with the window it belongs to.
void waitForServerFocus()
{
    if (QApplication::activePopupWidget())
        return;
    if (QWindow *target = QGuiApplication::focusWindow())
        runEventsUntil([&] { return hasKeyboardFocus(Window(target->winId())); }, kKeyLimitMs);
}

} // namespace

void typeKeys(const QKeySequence &keys)
{
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        if (onX11()) {
            waitForServerFocus();
            KeysTaken &taken = KeysTaken::instance();
            const int before = taken.count(combination.key());
            typeOnServer(combination);
            runEventsUntil([&] { return taken.count(combination.key()) > before; }, kKeyLimitMs);
            continue;
        }
        QWindow *focus = QGuiApplication::focusWindow();
        if (!focus) {
            ADD_FAILURE() << "no window has the keyboard focus";
            return;
        }
        QTest::keyClick(focus, combination.key(), combination.keyboardModifiers());
    }
}

void typeText(const QString &text)
{
    for (const QChar c : text) {
        // The key a character's release carries: its upper case for a letter.
        const int key = c.toUpper().unicode();
        if (onX11()) {
            waitForServerFocus();
            KeysTaken &taken = KeysTaken::instance();
            const int before = taken.count(key);
            if (!typeCharacterOnServer(c)) {
                ADD_FAILURE() << "no key on the X server's keyboard for "
                              << QString(c).toStdString();
                return;
            }
            if (!runEventsUntil([&] { return taken.count(key) > before; }, kKeyLimitMs)) {
                ADD_FAILURE() << "the program did not take the key of " << QString(c).toStdString()
                              << ": it went to another window";
                return;
            }
            continue;
        }
        QWindow *focus = QGuiApplication::focusWindow();
        if (!focus) {
            ADD_FAILURE() << "no window has the keyboard focus";
            return;
        }
        QTest::keyClick(focus, c.toLatin1());
    }
}

namespace {

void closeCompletions()
{
    if (!QApplication::activePopupWidget())
        return;
    typeKeys(QKeySequence(Qt::Key_Escape));
    runEventsUntil([] { return !QApplication::activePopupWidget(); }, kKeyLimitMs);
}

// A key pressed until `taken` holds, a list of completions closed first.
bool pressPastCompletions(Qt::Key key, const std::function<bool()> &taken)
{
    for (int attempt = 0; attempt < 3 && !taken(); ++attempt) {
        closeCompletions();
        typeKeys(QKeySequence(key));
        runEventsUntil([&] { return taken() || QApplication::activePopupWidget(); }, 10000);
    }
    return taken();
}

} // namespace

bool enterText(const QString &text, const std::function<bool()> &taken)
{
    typeKeys(QKeySequence(Qt::CTRL | Qt::Key_A));
    typeText(text);
    return pressPastCompletions(Qt::Key_Return, taken);
}

bool cancelDialog(QWidget *dialog)
{
    const QPointer<QWidget> d(dialog);
    return pressPastCompletions(Qt::Key_Escape, [d] { return !d || !d->isVisible(); });
}

bool goIntoFolder(QWidget *fileDialog, const QString &folder, const QStringList &files)
{
    auto *dialog = qobject_cast<QFileDialog *>(fileDialog);
    auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
    if (!model) {
        ADD_FAILURE() << "no file dialog of the program";
        return false;
    }
    const QString place = QDir(folder).canonicalPath();
    const auto shows = [&] { return QDir(dialog->directory()).canonicalPath() == place; };
    enterText(folder, shows);
    bool done = runEventsUntil(
        [&] { return shows() && FileDialogWatch::instance().hasListed(dialog, place); }, 10000);
    // The files it shows (a name filter may hide some) have their types.
    for (const QString &file : files) {
        const QModelIndex i = model->index(QDir(folder).filePath(file));
        done = done && (!i.isValid() || !model->type(i).isEmpty());
    }
    if (!done) {
        const auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ADD_FAILURE() << "the file dialog shows " << dialog->directory().path().toStdString()
                      << (FileDialogWatch::instance().hasListed(dialog, place) ? ", listed"
                                                                               : ", not listed")
                      << ", its name field holds \""
                      << (name ? name->text().toStdString() : std::string("?")) << "\"";
    }
    return done;
}

XWindow windowOf(const QWidget *window)
{
    return window ? XWindow(window->window()->internalWinId()) : 0;
}

XWindow transientFor(const QWidget *window)
{
    Window parent = 0;
    const Window w = windowOf(window);
    if (!gX || !w || !XGetTransientForHint(gX, w, &parent))
        return 0;
    return parent;
}

QString windowType(const QWidget *window)
{
    if (!gX)
        return QString();
    const QList<unsigned long> types =
        property(windowOf(window), atom("_NET_WM_WINDOW_TYPE"), XA_ATOM);
    if (types.isEmpty())
        return QString();
    char *name = XGetAtomName(gX, types.first());
    QString text = QString::fromLatin1(name);
    XFree(name);
    return text.remove(QStringLiteral("_NET_WM_WINDOW_TYPE_"));
}

XWindow activeWindow()
{
    if (!gX)
        return 0;
    const QList<unsigned long> active = property(root(), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    return active.isEmpty() ? 0 : active.first();
}

QList<XWindow> stacking()
{
    QList<XWindow> order;
    if (!gX)
        return order;
    for (unsigned long w : property(root(), atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW))
        order << w;
    return order;
}

bool isAbove(const QWidget *upper, const QWidget *lower)
{
    return isAbove(windowOf(upper), windowOf(lower));
}

bool isAbove(XWindow upper, XWindow lower)
{
    const QList<XWindow> order = stacking();
    const qsizetype u = order.indexOf(upper);
    const qsizetype l = order.indexOf(lower);
    return u >= 0 && l >= 0 && u > l;
}

QString notInFrontOf(const QWidget *dialog, const QWidget *owner)
{
    QStringList why;
    if (transientFor(dialog) != windowOf(owner))
        why << QStringLiteral("transient for %1, not for %2")
                   .arg(transientFor(dialog))
                   .arg(windowOf(owner));
    const QList<XWindow> order = stacking();
    if (order.isEmpty() || order.last() != windowOf(dialog))
        why << QStringLiteral("not on top of every window");
    const QRect placed = screenGeometry(dialog);
    const QRect ownerPlaced = screenGeometry(owner);
    const QPoint off = placed.center() - ownerPlaced.center();
    const auto shown = [](const QRect &r) {
        return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    };
    if (off.manhattanLength() > 60)
        why << QStringLiteral("%1, %2 pixels off the middle of its window (%3; its window %4)")
                   .arg(off.x())
                   .arg(off.y())
                   .arg(shown(placed), shown(ownerPlaced));
    return why.join(QStringLiteral("; "));
}

bool isShownOnScreen(const QWidget *window)
{
    return isShownOnScreen(windowOf(window));
}

bool isShownOnScreen(XWindow w)
{
    XWindowAttributes a;
    return gX && w && XGetWindowAttributes(gX, w, &a) && a.map_state == IsViewable;
}

QRect screenGeometry(const QWidget *window)
{
    const Window w = windowOf(window);
    XWindowAttributes a;
    if (!gX || !w || !XGetWindowAttributes(gX, w, &a))
        return QRect();
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(gX, w, root(), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

void activate(const QWidget *window)
{
    activate(windowOf(window));
}

void activate(XWindow w)
{
    // Asked for by the user, as a pager or a click does.
    askWindowManager(w, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

void requestClose(const QWidget *window)
{
    askWindowManager(windowOf(window), "_NET_CLOSE_WINDOW", CurrentTime, 2 /* the user */);
}

void click(const QPoint &onScreen)
{
    if (!gX)
        return;
    XTestFakeMotionEvent(gX, DefaultScreen(gX), onScreen.x(), onScreen.y(), CurrentTime);
    XTestFakeButtonEvent(gX, 1, True, CurrentTime);
    XTestFakeButtonEvent(gX, 1, False, CurrentTime);
    XSync(gX, False);
}

void click(const QWidget *widget)
{
    if (!widget)
        return;
    const QWidget *top = widget->window();
    const QPoint inTop = widget->mapTo(top, widget->rect().center());
    ClicksTaken &taken = ClicksTaken::instance();
    const int before = taken.count();
    click(screenGeometry(top).topLeft() + inTop);
    // The window manager may hold a click on a window back until it has
    // looked at it, while keys typed next go on: they wait for the click.
    runEventsUntil([&] { return taken.count() > before; }, kKeyLimitMs);
}

bool chooseMenuItem(QMenuBar *bar, QMenu *menu, QAction *item)
{
    if (!bar || !menu || !item)
        return false;
    if (!onX11()) {
        item->trigger();
        return true;
    }
    const QWidget *top = bar->window();
    const QRect title = bar->actionGeometry(menu->menuAction());
    click(screenGeometry(top).topLeft() + bar->mapTo(top, title.center()));
    if (!runEventsUntil([&] { return menu->isVisible() && isShownOnScreen(menu); }, 10000))
        return false;
    click(screenGeometry(menu).topLeft() + menu->actionGeometry(item).center());
    return true;
}

QPoint closeButtonOf(const QWidget *window)
{
    const QRect inside = screenGeometry(window);
    const QList<unsigned long> extents =
        property(windowOf(window), atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (!inside.isValid() || extents.size() != 4)
        return QPoint(-1, -1);
    // left, right, top, bottom; the buttons stand in the title bar, the
    // close button last, about as wide as the bar is high.
    const int right = inside.right() + int(extents.at(1));
    const int title = int(extents.at(2));
    return QPoint(right - title / 2, inside.top() - title / 2);
}

bool makeActive(QWidget *window, qint64 limitMs)
{
    QWidget *top = window ? window->window() : nullptr;
    if (!top)
        return false;
    if (onX11())
        activate(top);
    else
        top->activateWindow();
    return waitUntilActive(top, limitMs);
}

bool waitUntilActive(const QWidget *window, qint64 limitMs)
{
    const QWidget *top = window ? window->window() : nullptr;
    if (!top)
        return false;
    // The keys go to the platform's focus window, which a popup that
    // closed may have left empty while the widgets still take the window
    // for the active one.
    return runEventsUntil(
        [&] {
            return QApplication::activeWindow() == top
                   && QGuiApplication::focusWindow() == top->windowHandle()
                   && (!onX11() || activeWindow() == windowOf(top));
        },
        limitMs);
}

// How long a dialog may stay open after its keys were typed, and wait for
// the keyboard focus.
constexpr qint64 kAnswerLimitMs = 10000;

namespace {

// Whether the window the window manager holds active is one of the
// program's (and not another program's, where the user works meanwhile).
bool programIsActive()
{
    const XWindow active = activeWindow();
    const QWidgetList windows = QApplication::topLevelWidgets();
    return active && std::any_of(windows.begin(), windows.end(), [active](const QWidget *w) {
               return w->testAttribute(Qt::WA_WState_Created) && windowOf(w) == active;
           });
}

} // namespace

struct DialogAnswerer::State {
    std::function<void(QWidget *)> answer;
    platform::DialogService *script = nullptr;
    QTimer watch;
    QPointer<QWidget> current;
    QPointer<QWidget> shown; // on the screen, waiting for the keyboard focus
    // The answers under way (one runs inside another when a box comes up
    // while it types); a dialog's time counts from the end of its answer.
    int answering = 0;
    QElapsedTimer since;
    int answered = 0;
};

DialogAnswerer::DialogAnswerer(std::function<void(QWidget *dialog)> answer)
    : state_(std::make_unique<State>())
{
    State *s = state_.get();
    FileDialogWatch::instance();
    s->answer = std::move(answer);
    s->script = &platform::dialogs();
    platform::setDialogs(nullptr);
    s->watch.setInterval(10);
    QObject::connect(&s->watch, &QTimer::timeout, [s] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (dialog && dialog == s->current) {
            if (s->answering == 0 && s->since.elapsed() > kAnswerLimitMs) {
                const auto *box = qobject_cast<const QMessageBox *>(dialog);
                ADD_FAILURE() << "the answer left the dialog open: "
                              << dialog->metaObject()->className() << " \""
                              << (box ? box->text() : dialog->windowTitle()).toStdString() << "\", "
                              << (isShownOnScreen(dialog) ? "on" : "off") << " the screen, "
                              << (QApplication::activeWindow() == dialog ? "active" : "not active");
                dialog->close();
            }
            return;
        }
        if (!dialog || !isShownOnScreen(dialog))
            return;
        // The keys typed go to the dialog only once the window manager has
        // given it the keyboard focus, a moment after it is on the screen;
        // while the user works in another program, they stay there.
        if (!hasKeyboardFocus(windowOf(dialog)) && programIsActive()) {
            if (s->shown != dialog) {
                s->shown = dialog;
                s->since.start();
            } else if (s->since.elapsed() > kAnswerLimitMs) {
                ADD_FAILURE() << "the dialog did not get the keyboard focus";
                dialog->close();
            }
            return;
        }
        s->current = dialog;
        s->since.start();
        ++s->answered;
        // Answered from a timer event of its own, so that the watch goes on
        // meanwhile (a timer's event does not come again while its handler
        // runs): a dialog that comes up while an answer runs, as the box a
        // key of the answer brings, gets its answer too.
        const QPointer<QWidget> shown(dialog);
        QTimer::singleShot(0, &s->watch, [s, shown] {
            if (!shown)
                return;
            ++s->answering;
            s->answer(shown);
            --s->answering;
            s->since.start();
        });
    });
    s->watch.start();
}

DialogAnswerer::~DialogAnswerer()
{
    platform::setDialogs(state_->script);
}

int DialogAnswerer::answered() const
{
    return state_->answered;
}

OtherProgramWindow::OtherProgramWindow()
{
    if (!gX)
        return;
    Display *other = XOpenDisplay(DisplayString(gX));
    if (!other)
        return;
    connection_ = other;
    const Window w =
        XCreateSimpleWindow(other, DefaultRootWindow(other), 100, 100, 300, 200, 0, 0, 0);
    XStoreName(other, w, "Another program");
    XMapWindow(other, w);
    XSync(other, False);
    window_ = w;
}

OtherProgramWindow::~OtherProgramWindow()
{
    if (auto *other = static_cast<Display *>(connection_))
        XCloseDisplay(other); // its window goes with it
}

} // namespace desktop
