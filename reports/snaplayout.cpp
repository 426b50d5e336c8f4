/*
 * Works out a print preview in one pass: it turns the picture's pixels into twips, picks the zoom
 * of the drawn page, fits the picture to it, then derives the printed size and the positions. The
 * order matters, as the orientation is judged from the picture size just stored and the printed
 * size is the drawn one divided by the zoom. The record is both input and output, so a failure
 * leaves in it what was stored up to then.
 */
#include "reports/snaplayout.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kTwipsPerInch = 1440;
// The zoom of the drawn page goes down in hundredths from 1 to this.
constexpr int kZoomSteps = 100;
// The picture shrinks by a tenth at a time; after this many steps it is
// smaller than a millionth of where it began.
constexpr int kShrinkSteps = 140;

// Shrinks the size by tenths until it fits the area; false when it cannot.
bool shrinkInto(double &width, double &height, double areaWidth, double areaHeight)
{
    // A picture side of zero or less would count as fitting at once, so it is refused here.
    if (areaWidth <= 0 || areaHeight <= 0 || width <= 0 || height <= 0)
        return false;
    for (int i = 0; i < kShrinkSteps; ++i) {
        // Tested before shrinking, so a size that fits stays as it is. A width of 1000 for an area
        // of 800 goes 900, 810, 729, with the height in step.
        if (width <= areaWidth && height <= areaHeight)
            return true;
        width *= 0.9;
        height *= 0.9;
    }
    // The loop ends without testing the size its last step made.
    return width <= areaWidth && height <= areaHeight;
}

} // namespace

bool SnapLandscape(const SnapLayout &layout)
{
    switch (layout.PageOrientation) {
    case 0: return true;
    case 1: return false;
    // Needs the picture size stored first; a square picture counts as portrait.
    default: return layout.PictureWidth > layout.PictureHeight;
    }
}

bool CalcSnapLayout(const SnapGeometry &g, SnapLayout &layout, SnapPlacement &placement)
{
    if (g.pixelWidth <= 0 || g.pixelHeight <= 0 || g.dpiX <= 0 || g.dpiY <= 0)
        return false;
    const double W = std::trunc(g.windowWidth);
    const double H = g.windowHeight;
    const double T = g.toolbarHeight;
    const double A = std::round(H - T - 500);

    const double pictureWidth = g.pixelWidth / g.dpiX * kTwipsPerInch;
    const double pictureHeight = g.pixelHeight / g.dpiY * kTwipsPerInch;
    layout.PictureWidth = float(pictureWidth);
    layout.PictureHeight = float(pictureHeight);

    const double paperWidth = std::trunc(g.paperWidth);
    const double paperHeight = std::trunc(g.paperHeight);
    layout.PaperWidth = float(paperWidth);
    layout.PaperHeight = float(paperHeight);
    double mx = paperWidth - g.printableWidth;
    double my = paperHeight - g.printableHeight;

    double z = 1;
    double pageWidth = paperWidth;
    double pageHeight = paperHeight;
    // Used as they came in when the orientation is above 2; otherwise the zoomed picture replaces
    // them.
    double shownWidth = layout.ShownWidth;
    double shownHeight = layout.ShownHeight;
    placement = SnapPlacement();
    if (layout.PageOrientation <= 2) {
        const bool landscape = SnapLandscape(layout);
        // The room the page must fit, as each orientation measures it.
        const double roomWidth = landscape ? A : W;
        // In landscape the paper is not turned yet, so its height is held against the window's
        // width and its width against the window's height.
        const double roomHeight = landscape ? W - T : A - T;
        int k = kZoomSteps;
        // A paper height of 15840 with room for 10000 stops at k = 63, which gives 9979.2. Each
        // size is taken from the paper anew, so rounding does not build up.
        while (pageWidth > roomWidth || pageHeight > roomHeight) {
            if (--k < 1)
                return false;
            z = k / double(kZoomSteps);
            pageWidth = z * paperWidth;
            pageHeight = z * paperHeight;
        }
        shownWidth = z * pictureWidth;
        shownHeight = z * pictureHeight;
        if (landscape && pageHeight > pageWidth) {
            // The margins turn with the page, so each stays with its own side.
            std::swap(pageWidth, pageHeight);
            std::swap(mx, my);
        }
        placement.landscape = landscape;
        placement.pageShown = true;
        placement.pageTop = std::round((H - pageHeight) / 2);
        placement.pageLeft = std::round((W - pageWidth) / 2);
    }
    placement.zoom = z;
    layout.PageWidth = float(pageWidth);
    layout.PageHeight = float(pageHeight);

    const double r = pictureHeight / pictureWidth;
    const double areaWidth = pageWidth - z * mx;
    const double areaHeight = pageHeight - z * my;
    if (layout.FitToScreen && !layout.RespectRatio) {
        shownWidth = areaWidth;
        shownHeight = areaHeight;
        if (shownWidth <= 0 || shownHeight <= 0)
            return false;
    } else if (layout.FitToScreen) {
        shownWidth = pageWidth;
        shownHeight = shownWidth * r;
        if (!shrinkInto(shownWidth, shownHeight, areaWidth, areaHeight))
            return false;
    } else if (shownWidth > pageWidth || shownHeight > pageHeight) {
        // A picture larger than the page starts again 100 twips narrower, its height taken from
        // the ratio; one that only overruns the margins is left alone.
        shownWidth -= 100;
        shownHeight = shownWidth * r;
        if (!shrinkInto(shownWidth, shownHeight, areaWidth, areaHeight))
            return false;
    }
    layout.ShownWidth = float(shownWidth);
    layout.ShownHeight = float(shownHeight);
    layout.PrintWidth = float(shownWidth / z);
    layout.PrintHeight = float(shownHeight / z);

    if (layout.CenterImage) {
        placement.imageTop = placement.pageTop + (pageHeight - shownHeight) / 2;
        placement.imageLeft = placement.pageLeft + (pageWidth - shownWidth) / 2;
        layout.PrintLeft = float((pageWidth / z - shownWidth / z) / 2);
        layout.PrintTop = float((pageHeight / z - shownHeight / z) / 2);
    } else {
        layout.PrintLeft = 0;
        layout.PrintTop = 0;
        // mx and my each hold the margins of two opposite edges together, so half of them leads to
        // the printable corner: 720 at zoom 0.5 gives 180.
        placement.imageTop = placement.pageTop + z * my / 2;
        placement.imageLeft = placement.pageLeft + z * mx / 2;
    }
    return true;
}
