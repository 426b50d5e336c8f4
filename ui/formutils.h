#pragma once

#include <QList>
#include <QString>

class NumberField;
class QWidget;

// Windows of the program: a QWidget whose object name is the window's name
// ("frmMDI", "frmconfig" ...), with a public `Q_INVOKABLE void translate()`
// for the texts the generic walk cannot reach. Controls carry their names as
// object names. A member of a control array carries its index in the dynamic
// property "ctlIndex" (int); where Qt cannot tell the kinds of the original
// controls apart, the widget carries its kind in "ctlKind" (for example
// "SSTab", "TabStrip", "ListView", "Toolbar", "StatusBar", "TDBNumber").

// The walk's keys: the window's caption has the window name as key, a control
// "<window>!<control>" ("<window>!<control>(<index>)" for an array member),
// with suffixes for tool tips, list items, tabs, buttons and panels; the full
// table is in langman/README.md.

// Names a control (and gives a control-array member its index); returns it.
template <typename W>
W *named(W *w, const char *name, int index = -1)
{
    w->setObjectName(QString::fromLatin1(name));
    if (index >= 0)
        w->setProperty("ctlIndex", index);
    return w;
}

// Translates a window when it loads: the language manager's walk over its
// controls, then the window's own translate() for the texts the walk cannot
// reach. A window without translate() raises error 438 (after the walk).
// Does nothing while there is no language manager (gLM).
void TranslateForm(QWidget *window);
// Translates every loaded window after a language change: the manager's
// walk over all of them, then translate() on each; windows without
// translate() are skipped. Does nothing while there is no language manager.
void TranslateAllForms();
// The loaded windows of the program: the top-level widgets whose name begins
// with "frm" (by name), each followed by the "frm" windows of its MDI areas
// in the order they were opened.
QList<QWidget *> LoadedForms();

// Gives every number field of the window the user's separators.
void SetNumberSeparators(QWidget *window);
// Keeps a number field within its limits (an empty field stays empty).
void ClampNumberInput(NumberField *field);
// Places a child window over the whole inner area of the main frame.
void FitToMdiClient(QWidget *child);
// Grows a window (with its frame in the main frame) once its content needs
// more room: a side shorter than its layout's least takes the layout's
// preferred length, so that nothing of it is cut. It never shrinks, and a
// side long enough (a size the user gave it) stays; it never grows past its
// work area (ui/workarea.h).
void GrowToFit(QWidget *window);

// Keeps a window of its own in front of the program's windows, never above
// other programs' windows: it becomes a window of a dialog's kind that
// belongs to the window of `opener` (the main frame when none is given),
// as the program's other dialogs, and the desktop keeps it in front of that
// window, also when the user clicks that window. A window with a parent
// (a tool window of its parent's) keeps belonging to its parent's window.
void SetTopMost(QWidget *window, QWidget *opener = nullptr);

// Makes a window of its own belong to the window that opens it: the
// desktop keeps it in front of that window, also when that window is
// brought to the front later (for the window manager it is a dialog whose
// transient parent is that window). Before the window is shown; `opener` is
// any widget of the opening window, or null for none.
void KeepInFrontOf(QWidget *window, QWidget *opener);
// Escape and Ctrl+W close a window of its own (one that is no dialog, which
// Escape closes already), wherever the focus is in it, as the keys close
// the program's other windows.
void CloseWithKeys(QWidget *window);
// Places a window centred over another window (any widget of it), wholly on
// that window's screen; over the screen's middle when that window is null
// or hidden. Shown windows are placed with the frame the desktop gave them.
void CentreOver(QWidget *window, QWidget *over);
