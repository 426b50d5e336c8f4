#pragma once

#include "evaluation/measuressheet.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QPrinter;

// The text print-out of the measures the user selected: four heading lines
// (plant, boiler, fuel, operator) and, when referred values are printed,
// the reference oxygen they are referred to (ReferenceO2Texts,
// reports/gridprint.h), two empty lines, then for every selected row one
// line "<caption> : <text>" per shown column and an empty line.

// What the heading lines name: the analysis's plant, boiler, fuel and
// operator. The fuel is named by its name.
struct SelectedPrintHeader {
    QString plantId;
    QString plantName;
    QString boilerId;
    QString boilerDescription;
    QString fuel;
    QString operatorName;
};

// The heading of an analysis as the store read it: the plant's name from
// tabPlants, the boiler's description, the name of the fuel number among
// the analysis's fuels, the operator of the analysis row. A database error
// reaches the caller.
SelectedPrintHeader PrintHeaderOf(const MeasuresSnapshot &rows, qint16 fuel);
// The same for an analysis of Gas.mdb by its Group ID (the measures store's
// rows).
SelectedPrintHeader PrintHeaderOfAnalysis(qint64 groupId, qint16 fuel);

// The lines of the print-out: rows are array rows in the order the user
// selected them (the averages row prints like any other), columns the
// shown array columns in column order.
QStringList SelectedMeasuresLines(const MeasuresSheet &sheet, const QVector<int> &columns,
                                  const QVector<int> &rows, const SelectedPrintHeader &header);

// Prints the lines in the given font size, one under the other, on as many
// pages as they need. False with the failure's text when the printer
// cannot be used or fails.
bool PrintTextLines(const QStringList &lines, QPrinter &printer, int pointSize,
                    QString *error = nullptr);
