#pragma once

#include "core/datarow.h"
#include "core/params.h"

#include <QString>
#include <QVector>

// The columns of the measures sheet's grids as they are made, before any
// value is computed: one per entry of the parameter table, bound to
// "param:<code>", captioned with the display name, the two auxiliary inputs
// of the second analyser family with what they measure.

struct SheetColumn {
    QString dataField; // "param:" and the code
    quint8 code = 0;
    int index = 0;     // the array column: the entry's position in its table
    // The heading as the grid shows it: the display name (or the auxiliary
    // input's caption) with the unit in brackets and the "REF." mark.
    QString caption;
    bool referred = false; // referred to a reference oxygen (green)
    bool emission = false; // an emission mass flow (magenta heading)
    // The value can never exist for this analysis: hidden and tagged
    // "NEVER", so saved layouts and the column chooser pass it by.
    bool never = false;
    // Shown or hidden as the fill left it; the saved layout of the window
    // then applies to every column that is not "NEVER".
    bool visible = true;
    QString tag() const;
};

// The grid tag of a column that is never shown.
inline const QString kNeverTag = QStringLiteral("NEVER");

// The captions of the auxiliary input columns: "param:253" is input 1,
// "param:252" input 2.
class AuxCaptions {
public:
    // None: the columns keep their display names (first family).
    AuxCaptions() = default;
    // The inputs as the analysis row keeps them: "[Aux 1] - CO - ppm", or
    // "[Aux 1] - No Meas" when the row holds no settings for them.
    static AuxCaptions ofAnalysis(const DataRow &analysis);

    bool active() const { return active_; }
    // The caption of the column of the code; empty for other codes.
    QString captionOf(quint8 code) const;

private:
    bool active_ = false;
    QString captions_[2];
};

// The analyser's names of auxiliary input types (0 "No Gas" ... 17 "Press",
// 18 "Unknown") and units (0 "ppm" ... 14 "Speed", 15 "Unknown"); an index
// beyond a table names its last entry.
QString AuxInputTypeName(int type);
QString AuxInputUnitName(int unit);

// The codes of the two auxiliary inputs (253 and 252).
bool IsAuxInputCode(quint8 code);
// The analysis values of the checks grid: the power (151), the three checks
// (218 to 220) and the fuel flow (221); the general grid shows the others.
bool IsChecksGridCode(quint8 code);

// The columns of a table: its entries, without the spare last one.
int SheetColumnCount(const ParamTable &table);
QVector<SheetColumn> MakeSheetColumns(const ParamTable &table, const AuxCaptions &aux);
