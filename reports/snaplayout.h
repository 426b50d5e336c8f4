#pragma once

#include <QtGlobal>

// The layout of the snapshot viewer's print preview: how large the printer's
// page is drawn in the window, where the picture sits on it, and how large
// and where the picture prints. Lengths are in twips (1/1440 inch).

// The window's layout record.
struct SnapLayout {
    float PrintLeft = 0, PrintTop = 0;         // the picture on paper
    float PaperWidth = 0, PaperHeight = 0;     // the printer's page
    float PageWidth = 0, PageHeight = 0;       // the page as drawn in the window
    float PictureWidth = 0, PictureHeight = 0; // the picture's natural size
    float PrintWidth = 0, PrintHeight = 0;     // the picture's size on paper
    float ShownWidth = 0, ShownHeight = 0;     // the picture's size on the drawn page
    quint8 PageOrientation = 0; // 0 landscape, 1 portrait, 2 by the picture's shape
    quint8 FitToScreen = 0;     // 1: the picture fills the printable area
    quint8 RespectRatio = 0;    // 1: ... keeping its proportions
    quint8 CenterImage = 0;     // 1: centred on the page
};

// What the window, the screen, the picture and the printer measure.
struct SnapGeometry {
    double windowWidth = 0, windowHeight = 0, toolbarHeight = 0; // twips
    double dpiX = 96, dpiY = 96;      // the screen's pixels per inch
    int pixelWidth = 0, pixelHeight = 0; // the picture
    double paperWidth = 0, paperHeight = 0;         // the printer's page, twips
    double printableWidth = 0, printableHeight = 0; // its printable area, twips
};

// Where the window puts its page and picture (twips from the window's top
// left corner), and the zoom of the drawn page.
struct SnapPlacement {
    double zoom = 1;
    bool landscape = false;
    bool pageShown = false; // the orientation drew a page (0, 1 or 2)
    double pageLeft = 0, pageTop = 0;
    double imageLeft = 0, imageTop = 0;
};

// Whether a page of the record's orientation prints landscape for its
// picture (2: landscape when the picture is wider than high).
bool SnapLandscape(const SnapLayout &layout);

// Computes the layout into the record. The page is drawn at the largest
// hundredth of the paper's size (from 1 down to 0.01) that fits the room of
// the window; the picture is fitted as the record's options say, shrinking
// in steps of a tenth. False, with the record partly filled, when there is
// nothing to lay out: no picture (a side of 0 pixels), no screen
// resolution, no room in the window for a page at the smallest zoom, or a
// page without a printable area.
bool CalcSnapLayout(const SnapGeometry &geometry, SnapLayout &layout, SnapPlacement &placement);
