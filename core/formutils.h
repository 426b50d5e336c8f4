#pragma once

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

// Translates a window: the language manager's walk over its controls, then
// the window's own translate(). A window without translate() is an error.
void TranslateForm(QWidget *window);
// Translates every open window of the program; windows without translate()
// are skipped.
void TranslateAllForms();

// Gives every number field of the window the user's separators.
void SetNumberSeparators(QWidget *window);
// Keeps a number field within its limits (an empty field stays empty).
void ClampNumberInput(NumberField *field);
// Places a child window over the whole inner area of the main frame.
void FitToMdiClient(QWidget *child);

// Separators of the user's locale.
QString LocaleDecimalSeparator();
QString GetDecimalSeparator();
QString GetThousandSeparator();
// The text with the first decimal separator of the locale turned into ".".
QString ToDotDecimal(const QString &number);
