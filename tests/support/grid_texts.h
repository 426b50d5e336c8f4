#pragma once

#include <QStringList>

class QTableView;

// The texts a grid cuts: each heading of a shown column that does not fit
// in its width, and each text of the first `rows` rows that does not fit in
// its cell, measured as the grid draws them (the heading's own font and
// margins, the grid's font and the style's text margins), so that the
// result holds whatever fonts the machine has. One line per cut text:
// "<grid> heading <caption>: needs N px in W" or
// "<grid> row R <caption>: <text> needs N px in W". Empty: nothing is cut.
QStringList CutGridTexts(const QTableView &grid, int rows);
