#pragma once

#include "evaluation/measuressheet.h"

#include <QString>
#include <QVector>

// The measures CSV file: what the measures window shows, separated by ";".
//
//   "<plant label>";"<Plant ID>"            (labels without "&")
//   (empty line)
//   "<boiler label>";"<Boiler ID>"
//   (empty line)
//   "<fuel label>";"<fuel name>"
//   (empty line)
//   "<reference O2 label for CO>"; 3.5      (the value as a printed number:
//   "<reference O2 label for others>"; 0    a blank for the sign, one after)
//   (empty line)
//   the block of the general analysis grid, then that of the measures grid:
//     "<caption>";"<caption>";...           (the shown columns, in array
//     (empty line)                           column order, each field ended
//     <text>;<text>;...                      by ";"; one line per array row,
//     (two empty lines)                      the spare row included)
//
// Labels and captions stand between double quotes; a cell text is quoted
// only when it holds ";", a double quote or a line break; a double quote
// inside a quoted field is doubled. Texts are written as the grids show
// them: numbers already carry the user's decimal separator. Lines end with
// CR LF; the file is UTF-8.

// What the window shows besides the sheet.
struct MeasuresCsvView {
    QString plantLabel;  // the plant (or client) label's caption
    QString plant;       // the Plant ID
    QString boilerLabel;
    QString boiler;      // the Boiler ID
    QString fuelLabel;
    QString fuel;        // the chosen fuel's name
    QString refO2Label[2];
    double refO2[2] = {0.0, 0.0}; // reference O2 for CO, for the other gases
    // The columns the grids show, by array column; an empty list takes the
    // visibility the sheet's fill left.
    QVector<bool> groupXVisible;
    QVector<bool> measuresVisible;
};

// The labels as the measures window captions them, by their keys: "Client"
// or "Plant" by the wording (gClientType 0: client), "Boiler ID", "&Fuel"
// and the two reference-O2 captions. The values are left empty.
MeasuresCsvView TranslatedCsvLabels(quint8 clientType);

// The file's text.
QString MeasuresCsvText(const MeasuresSheet &sheet, const MeasuresCsvView &view);

// Writes the file at once (the old file stays until the new one is
// complete). An empty path writes nothing and gives false with an empty
// error; a failure gives false with its description.
bool WriteMeasuresCsv(const QString &path, const MeasuresSheet &sheet, const MeasuresCsvView &view,
                      QString *error = nullptr);

// The export command: asks for a file name (CSV file; the platform dialog
// asks before it overwrites) and writes the measures CSV. A cancelled
// dialog writes nothing; a failure is shown, naming the file and the
// reason. True when the file was written.
bool ExportMeasuresCsv(const MeasuresSheet &sheet, const MeasuresCsvView &view);
