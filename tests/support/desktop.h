#pragma once

#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// A desktop of its own for one test program: a private X server (Xvfb, on a
// display number it picks itself, so that any number of test programs run
// side by side) with a window manager (openbox), as on a Debian desktop.
// The test main starts one before the application when the environment
// holds CINDRAL_TEST_DESKTOP=x11 (ctest sets it for the cases a test
// program registers on the desktop, see cmake/CindralTesting.cmake), and
// Qt then runs on it with its X11 platform; the server and the window
// manager end with the test program, also when it dies.
class PrivateDesktop {
public:
    // Starts the server and the window manager and points DISPLAY at the
    // server; nullptr, with the reason in *why, when either does not start.
    static std::unique_ptr<PrivateDesktop> start(QString *why);
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop &) = delete;
    PrivateDesktop &operator=(const PrivateDesktop &) = delete;

    // Whether the test program was asked to run on a desktop of its own.
    static bool requested();

private:
    PrivateDesktop() = default;
    void stop();

    qint64 server_ = 0;
    qint64 windowManager_ = 0;
    QString folder_;
};

// What the tests see of the desktop they run on. On the X server every
// answer comes from the server itself, as another program (the window
// manager, xprop) sees it, never from what Qt believes; on the offscreen
// platform there is no server, and only typeKeys() works.
namespace desktop {

// Whether the tests run on an X server.
bool onX11();

// Types one key with its modifiers (Ctrl+F4, Escape) as a keyboard does:
// on the X server through its test extension, so that the server sends it
// to the window that has the keyboard focus there (once the window manager
// has given the focus to the window the program holds as the one the keys
// go to), and returns once the program has taken it (or after a while,
// when it went to another program's window); offscreen to the
// application's focus window through the platform's input path.
void typeKeys(const QKeySequence &keys);
// Types a text as a keyboard does, a key for each character (letters of
// either case, digits, blanks and the signs of a path: / . - _), with Shift
// where the keyboard needs it; each typed once the one before was taken (a
// key that the program does not take is a test failure, and ends the text).
void typeText(const QString &text);

// Types a text into the field that has the focus in place of all it holds,
// then Enter until `taken` holds (false when it did not): a list of
// completions the field shows takes Enter itself, so one on the screen is
// closed first, and Enter pressed again when one came up meanwhile.
bool enterText(const QString &text, const std::function<bool()> &taken);
// Escape until the dialog is no longer on the screen (false when it stays):
// a list of completions on the screen takes the key first.
bool cancelDialog(QWidget *dialog);

// In a file dialog of the program on the screen: goes into the folder as a
// user does, typing its path into the name field (all of the field's text
// replaced) and Enter, and waits until the dialog has listed it whole: it
// has then looked at every file of it, and each of the files named that it
// shows has its type. False when that did not come within the limit.
bool goIntoFolder(QWidget *fileDialog, const QString &folder, const QStringList &files);

// Identifiers of top-level windows on the X server (0: none). A widget's is
// the X window Qt made for it.
using XWindow = quint64;
XWindow windowOf(const QWidget *window);

// The window the server holds as the transient parent of a window
// (WM_TRANSIENT_FOR), 0 when it has none.
XWindow transientFor(const QWidget *window);
// The window type the window asks the window manager for, the last part
// of its first _NET_WM_WINDOW_TYPE ("NORMAL", "DIALOG" ...), empty when none.
QString windowType(const QWidget *window);
// The window the window manager has made active (_NET_ACTIVE_WINDOW).
XWindow activeWindow();
// The top-level windows the window manager manages, from the bottom of the
// stack to its top (_NET_CLIENT_LIST_STACKING).
QList<XWindow> stacking();
// Whether both windows are managed and the first is stacked above the second.
bool isAbove(const QWidget *upper, const QWidget *lower);
bool isAbove(XWindow upper, XWindow lower);
// What keeps a dialog on the screen from standing as the dialog of the
// window `owner`: the server must hold it as transient for that window,
// on top of every window, centred over it (to within 60 pixels). Empty
// when it stands so, else the reasons.
QString notInFrontOf(const QWidget *dialog, const QWidget *owner);
// Whether the window manager has put the window on the screen (its frame
// mapped and the window viewable).
bool isShownOnScreen(const QWidget *window);
bool isShownOnScreen(XWindow window);
// The window's place and size on the screen (inside the frame the window
// manager adds), as the server has it.
QRect screenGeometry(const QWidget *window);
// Asks the window manager to make the window active, as a click on it does.
void activate(const QWidget *window);
void activate(XWindow window);
// Makes the window (of any widget) the active one, the one the keys go to,
// and waits until it is: on the X server through the window manager, until
// the server and the program both have it active; offscreen as the program
// asks for it. False when it did not become active within the limit.
bool makeActive(QWidget *window, qint64 limitMs = 10000);

// Waits until the window manager has made the window (of any widget) the
// active one by itself and the program has taken it, as for a dialog that
// has just come on the screen: only then do the keys typed reach it. False
// when it did not become active within the limit.
bool waitUntilActive(const QWidget *window, qint64 limitMs = 10000);

// Asks the window manager to close the window, as its close button does
// (the window manager then asks the program, WM_DELETE_WINDOW).
void requestClose(const QWidget *window);

// Clicks with the mouse's left button at a point of the screen, as a user
// does: the X server sends the click to whatever is there (a window, the
// frame the window manager drew around it).
void click(const QPoint &onScreen);
// Clicks the middle of a widget where the server shows it, and returns
// once the program has taken the click.
void click(const QWidget *widget);
// The place of the close button the window manager draws in the window's
// title bar (in the frame's top right corner), in screen coordinates.
QPoint closeButtonOf(const QWidget *window);

// Chooses an entry of a window's menu with the mouse, as a user does: a
// click on the menu's title in the menu bar, then, once the menu is on the
// screen, a click on the entry; offscreen the entry is triggered. False when
// the menu did not open.
bool chooseMenuItem(QMenuBar *bar, QMenu *menu, QAction *item);

// The program's own dialogs (message boxes, file dialogs), not a test's
// script, answered as the user does while the object lives: each modal
// dialog, once the window manager has put it on the screen and given it the
// keyboard focus (which comes a moment later; or at once, when the user
// works in another program's window), goes to `answer`, which looks at it
// and types the keys (or clicks the button) that answer it; a dialog that
// comes up while an answer runs (a box the answer's keys bring) is answered
// in the same way meanwhile, and the dialog it came over again once it is
// the modal one again. A dialog left open, or one that never gets the
// focus, is closed after a while, as a test failure.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(QWidget *dialog)> answer);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer &) = delete;
    DialogAnswerer &operator=(const DialogAnswerer &) = delete;

    // The dialogs answered so far.
    int answered() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A window of another program on the same desktop (a connection of its
// own to the server), for the user who works elsewhere meanwhile; shown
// and managed by the window manager while the object lives.
class OtherProgramWindow {
public:
    OtherProgramWindow();
    ~OtherProgramWindow();
    OtherProgramWindow(const OtherProgramWindow &) = delete;
    OtherProgramWindow &operator=(const OtherProgramWindow &) = delete;
    XWindow window() const { return window_; }

private:
    XWindow window_ = 0;
    void *connection_ = nullptr;
};

} // namespace desktop
