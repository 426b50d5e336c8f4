#include "reports/snaplayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The window as it opens (8703 by 7920 twips, a 450 twips tool row), a
// 96 dpi screen, a 96 pixel square picture, a 12000 by 16000 twips page
// printable on 11000 by 14000 (margins 1000 across, 2000 down).
SnapGeometry geometry(int pixelWidth = 96, int pixelHeight = 96)
{
    SnapGeometry g;
    g.windowWidth = 8703;
    g.windowHeight = 7920;
    g.toolbarHeight = 450;
    g.dpiX = g.dpiY = 96;
    g.pixelWidth = pixelWidth;
    g.pixelHeight = pixelHeight;
    g.paperWidth = 12000;
    g.paperHeight = 16000;
    g.printableWidth = 11000;
    g.printableHeight = 14000;
    return g;
}

SnapLayout options(quint8 orientation, quint8 fit = 0, quint8 ratio = 0, quint8 center = 0)
{
    SnapLayout l;
    l.PageOrientation = orientation;
    l.FitToScreen = fit;
    l.RespectRatio = ratio;
    l.CenterImage = center;
    return l;
}

TEST(SnapLayoutCalc, NaturalSizeOfThePicture)
{
    SnapLayout l = options(1);
    SnapPlacement p;
    ASSERT_TRUE(CalcSnapLayout(geometry(), l, p));
    EXPECT_FLOAT_EQ(l.PictureWidth, 1440);
    EXPECT_FLOAT_EQ(l.PictureHeight, 1440);
    SnapGeometry g = geometry(96, 48);
    g.dpiY = 48; // a screen of other resolutions across and down
    ASSERT_TRUE(CalcSnapLayout(g, l, p));
    EXPECT_FLOAT_EQ(l.PictureHeight, 1440);
}

TEST(SnapLayoutCalc, PagesOfEachOrientation)
{
    const struct {
        const char *name;
        quint8 orientation;
        int pixelWidth, pixelHeight;
        double zoom;
        bool landscape;
        float pageWidth, pageHeight;
        double pageLeft, pageTop;
    } cases[] = {
        // Portrait: the page must fit 8703 across and 7920 - 450 - 500 - 450
        // down: the largest hundredth is 0.40.
        {"portrait", 1, 96, 96, 0.40, false, 4800, 6400, 1952, 760},
        // Landscape measures the room the other way round (6970 and 8253),
        // then lays the upright page on its long side.
        {"landscape", 0, 96, 96, 0.51, true, 8160, 6120, 272, 900},
        {"automatic, square picture", 2, 96, 96, 0.40, false, 4800, 6400, 1952, 760},
        {"automatic, wide picture", 2, 192, 96, 0.51, true, 8160, 6120, 272, 900},
        {"automatic, tall picture", 2, 96, 192, 0.40, false, 4800, 6400, 1952, 760},
    };
    for (const auto &c : cases) {
        SnapLayout l = options(c.orientation);
        SnapPlacement p;
        ASSERT_TRUE(CalcSnapLayout(geometry(c.pixelWidth, c.pixelHeight), l, p)) << c.name;
        EXPECT_NEAR(p.zoom, c.zoom, 1e-12) << c.name;
        EXPECT_EQ(p.landscape, c.landscape) << c.name;
        EXPECT_FLOAT_EQ(l.PageWidth, c.pageWidth) << c.name;
        EXPECT_FLOAT_EQ(l.PageHeight, c.pageHeight) << c.name;
        EXPECT_DOUBLE_EQ(p.pageLeft, c.pageLeft) << c.name;
        EXPECT_DOUBLE_EQ(p.pageTop, c.pageTop) << c.name;
        EXPECT_FLOAT_EQ(l.PaperWidth, 12000) << c.name;
    }
}

TEST(SnapLayoutCalc, PicturePlacedOnThePage)
{
    const struct {
        const char *name;
        SnapLayout options;
        int pixelWidth, pixelHeight;
        float shownWidth, shownHeight, printWidth, printHeight, printLeft, printTop;
        double imageLeft, imageTop;
    } cases[] = {
        // A picture that fits keeps its zoomed natural size, in the top
        // left corner inside the margins on screen and at 0, 0 on paper.
        {"natural", options(1), 96, 96, 576, 576, 1440, 1440, 0, 0, 1952 + 200, 760 + 400},
        {"centred", options(1, 0, 0, 1), 96, 96, 576, 576, 1440, 1440, 5280, 7280,
         1952 + 2112, 760 + 2912},
        // Fit: the printable area, whatever the picture's shape.
        {"fit", options(1, 1), 96, 192, 4400, 5600, 11000, 14000, 0, 0, 2152, 1160},
        // Fit keeping the ratio: from the page width down in tenths.
        {"fit, ratio", options(1, 1, 1), 96, 96, 4320, 4320, 10800, 10800, 0, 0, 2152, 1160},
        // Landscape: the margins lie with the page (2000 across, 1000 down).
        {"landscape", options(0), 96, 96, 734.4f, 734.4f, 1440, 1440, 0, 0, 272 + 510, 900 + 255},
    };
    for (const auto &c : cases) {
        SnapLayout l = c.options;
        SnapPlacement p;
        ASSERT_TRUE(CalcSnapLayout(geometry(c.pixelWidth, c.pixelHeight), l, p)) << c.name;
        EXPECT_NEAR(l.ShownWidth, c.shownWidth, 0.01) << c.name;
        EXPECT_NEAR(l.ShownHeight, c.shownHeight, 0.01) << c.name;
        EXPECT_NEAR(l.PrintWidth, c.printWidth, 0.01) << c.name;
        EXPECT_NEAR(l.PrintHeight, c.printHeight, 0.01) << c.name;
        EXPECT_NEAR(l.PrintLeft, c.printLeft, 0.01) << c.name;
        EXPECT_NEAR(l.PrintTop, c.printTop, 0.01) << c.name;
        EXPECT_NEAR(p.imageLeft, c.imageLeft, 0.01) << c.name;
        EXPECT_NEAR(p.imageTop, c.imageTop, 0.01) << c.name;
    }
}

TEST(SnapLayoutCalc, ABigPictureShrinksInTenthsUntilItFits)
{
    // 1920 by 960 pixels: 11520 by 5760 on the portrait page of 4800 by
    // 6400; less 100, then tenths until inside 4400 by 5600.
    SnapLayout l = options(1);
    SnapPlacement p;
    ASSERT_TRUE(CalcSnapLayout(geometry(1920, 960), l, p));
    const double width = 11420 * std::pow(0.9, 10);
    EXPECT_NEAR(l.ShownWidth, width, 0.05);
    EXPECT_NEAR(l.ShownHeight, width / 2, 0.05);
    EXPECT_LE(l.ShownWidth, 4400);
    EXPECT_GT(l.ShownWidth / 0.9, 4400); // one step less would not fit
}

TEST(SnapLayoutCalc, NothingToLayOutIsRefused)
{
    const struct {
        const char *name;
        SnapGeometry geometry;
        SnapLayout options;
    } cases[] = {
        {"no picture", geometry(0, 96), options(2)},
        {"a picture without height", geometry(96, 0), options(2)},
        {"no screen resolution", [] { SnapGeometry g = geometry(); g.dpiX = 0; return g; }(),
         options(2)},
        {"a window too small for any page",
         [] { SnapGeometry g = geometry(); g.windowWidth = 60; g.windowHeight = 900; return g; }(),
         options(1)},
        {"a page without printable area",
         [] { SnapGeometry g = geometry(); g.printableWidth = 0; return g; }(), options(1, 1, 1)},
        {"a page without printable area, stretched",
         [] { SnapGeometry g = geometry(); g.printableHeight = 0; return g; }(), options(1, 1)},
    };
    for (const auto &c : cases) {
        SnapLayout l = c.options;
        SnapPlacement p;
        EXPECT_FALSE(CalcSnapLayout(c.geometry, l, p)) << c.name;
    }
}

} // namespace
