#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

// What the browser's child windows of the main frame share.

// Shows the error in flight through the error record, naming the procedure.
void ReportFailure(const QString &procedure);
// Closes a window; in the main frame its frame closes with it.
void CloseChildWindow(QWidget *window);
// Shows a window again and gives it the focus, in front of the others.
void BringToFront(QWidget *window);

// Whether a grid column's data field is the name (letter case ignored, as
// the database compares names), or one of the names.
bool IsField(const QString &field, const char *name);
bool IsAnyField(const QString &field, std::initializer_list<const char *> names);
