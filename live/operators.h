#pragma once

#include <QString>
#include <QStringList>

// The operator list behind the live window's operator box (tabOperators,
// one text column "Name"). The box's text becomes the operator of the
// analysis an acquisition creates; Enter in the box adds the typed name.
// A database error reaches the caller, which reports it (the box keeps the
// text typed, the list stays as it was shown).
namespace live {

// Every name, ordered by name (the box's items).
QStringList LoadOperators();

// Adds the name unless it is empty or already listed (letter case not
// counted, as the list compares names). True when a row was added.
bool AddOperator(const QString &name);

} // namespace live
