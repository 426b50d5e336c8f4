#pragma once

#include "evaluation/measuressheet.h"

#include <QString>
#include <QVector>

// The averages of the measures sheet: one text per column of the measures
// array, written into its spare last row. They are display texts only;
// nothing is stored.
//   measure number (250) and row number (249): "Average";
//   date and time (254) and ambient probe (222): "--------";
//   any other column: the mean of the texts of the rows averaged, with 2
//   decimals, or "--------" as soon as one of them is no number (an empty
//   cell, an error text, a word). The numbers the texts show are summed
//   and divided by the count of rows; only then is the mean made a 32-bit
//   float, as the value of every other cell, and shown.

// The number a cell text shows in the user's locale (gDecimalSep): an
// optional sign, digits with at most one decimal separator, an optional
// exponent ("1.5E+20"), blanks around. False for anything else (empty
// cells, error texts such as "Overrange", words, dates).
bool ShownNumber(const QString &text, double &value);

// Averages the given array rows (from 0, in the user's selection order; the
// spare row counts like any other when it is among them). False, with the
// sheet unchanged, when there is no row to average or no spare row.
bool AverageMeasureRows(MeasuresSheet &sheet, const QVector<int> &rows);
// Averages every measure, never the spare row itself.
bool AverageAllMeasures(MeasuresSheet &sheet);
