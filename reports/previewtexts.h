#pragma once

#include <QString>

// The texts of the print preview of the measures grid, in the user's
// language: the menus and the page range dialog of the preview window (keys
// "pinfomenu#0" to "pinfomenu#16"), its caption, its page indicator and the
// page footer of the print-out.
enum class PreviewItem {
    File = 0,
    Print,
    Exit,
    View,
    ZoomIn,
    ZoomOut,
    FitInWindow,
    FirstPage,
    PreviousPage,
    NextPage,
    LastPage,
    PrintSomePages,
    PrintCurrentPage,
    PrintRange,
    SpecifyPages,
    Ok,
    Cancel,
};

QString PreviewText(PreviewItem item);

// "Print preview".
QString PreviewCaption();
// "Page 2 of 5".
QString PageIndicator(int page, int pageCount);
// The centre of the page footer: "Page : 2".
QString PageFooter(int page);
