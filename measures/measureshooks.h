#pragma once

#include <functional>

class frmMeasures;
class QWidget;

// The commands of the measures window and of the units dialog that open
// the chart, the print-outs and the chart range editor. They live in code
// that is not part of this folder; whoever builds them fills an entry when
// it registers (see program/registerwindows.cpp). A toolbar button or menu
// entry whose entry is empty stays disabled.
//
// What the window offers them (measures/frmmeasures.h): the sheet on
// screen (sheet(): captions, cell texts, dates of the rows for a time
// axis), its grids (which columns are shown and which are marked for the
// chart), the selected array rows (selectedRows(), in selection order),
// the header line (headerText()) and the labels and values of the CSV
// export (csvView()).
struct MeasuresHooks {
    // "Show graph": the chart of the marked columns. The window calls it
    // only when at least one column is marked and there are measures.
    std::function<void(frmMeasures &window)> showGraph;
    // "Print..." and its menu: the preview of the whole measures grid, the
    // print-out of the selected measures, the page set-up.
    std::function<void(frmMeasures &window)> printMeasures;
    std::function<void(frmMeasures &window)> printSelected;
    std::function<void(frmMeasures &window)> setupPrinter;
    // The units dialog's "Chart Scale": the chart range editor, shown
    // modally; the dialog is hidden meanwhile and shown again after.
    std::function<void(QWidget *unitsDialog)> chartRange;
};

MeasuresHooks &measuresHooks();
