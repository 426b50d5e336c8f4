#pragma once

#include <QStringList>

class QLabel;
class QListView;
class QTableView;

// The texts a grid cuts: each heading of a shown column that does not fit
// in its width, and each text of the first `rows` rows that does not fit in
// its cell, measured as the grid draws them (the heading's own font and
// margins, the grid's font and the style's text margins), so that the
// result holds whatever fonts the machine has. One line per cut text:
// "<grid> heading <caption>: needs N px in W" or
// "<grid> row R <caption>: <text> needs N px in W". Empty: nothing is cut.
QStringList CutGridTexts(const QTableView &grid, int rows);

// The entries a list cuts: each entry whose text, with its check box and
// icon, needs more than the width the list shows, measured as the list's
// delegate lays the entry out in the list's own font and style. One line per
// cut entry: "<list> row R: <text> needs N px in W". Empty: nothing is cut.
QStringList CutListTexts(const QListView &list);

// Whether a label shows its whole text in the room it has, measured with its
// own font: a wrapped label on as many lines as its height holds, each word
// (each run of text without a breaking blank) within its width; another
// label on its one line. Rich text is laid out as the label lays it out.
// why: what did not fit.
bool ShowsWholeText(const QLabel &label, QString &why);
