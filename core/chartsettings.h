#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>
#include <Qt>

// The look of a trend chart as a chart settings file (.cfg) keeps it: the
// measures chart and the live chart both start from one of these and then
// set what they own themselves (channel titles and ranges of the parameters
// they draw, the X range, the tracking style, the legend's statistic
// columns in the live window). Plain values only; the windows turn them into
// Qt Charts objects. The file format is described in
// data/resources/README.md.

// The number of channels a chart settings file defines for the live window:
// one per place of its chart list.
constexpr int kChartChannels = 8;

// A font as the file names it. An empty family means the font of the
// program's windows.
struct ChartFontSettings {
    QString family;
    qreal pointSize = 9;
    bool bold = false;
    bool italic = false;

    QFont toFont() const;

    friend bool operator==(const ChartFontSettings &a, const ChartFontSettings &b)
    {
        return a.family == b.family && a.pointSize == b.pointSize && a.bold == b.bold
            && a.italic == b.italic;
    }
    friend bool operator!=(const ChartFontSettings &a, const ChartFontSettings &b)
    {
        return !(a == b);
    }
};

struct ChartFonts {
    ChartFontSettings title{QString(), 12, true, false};
    ChartFontSettings axisLabels{QString(), 8, false, false};
    ChartFontSettings axisTitles{QString(), 9, false, false};
    ChartFontSettings legend{QString(), 9, false, false};

    friend bool operator==(const ChartFonts &a, const ChartFonts &b)
    {
        return a.title == b.title && a.axisLabels == b.axisLabels
            && a.axisTitles == b.axisTitles && a.legend == b.legend;
    }
    friend bool operator!=(const ChartFonts &a, const ChartFonts &b) { return !(a == b); }
};

// The grid lines of every axis that shows them (see gridLines below).
struct ChartGridSettings {
    QColor colour{200, 200, 200};
    Qt::PenStyle lineStyle = Qt::DotLine;

    friend bool operator==(const ChartGridSettings &a, const ChartGridSettings &b)
    {
        return a.colour == b.colour && a.lineStyle == b.lineStyle;
    }
    friend bool operator!=(const ChartGridSettings &a, const ChartGridSettings &b)
    {
        return !(a == b);
    }
};

// The legend: where it stands and which of its columns it shows (the
// channel's title, its last value and the maximum, minimum and mean of its
// points). The live window sets the four statistic columns from its own
// check boxes.
struct ChartLegendSettings {
    bool visible = true;
    Qt::AlignmentFlag position = Qt::AlignBottom; // AlignTop, AlignBottom, AlignLeft, AlignRight
    QColor textColour{Qt::black};
    bool showTitle = true;
    bool showActual = false;
    bool showMax = true;
    bool showMin = true;
    bool showMean = true;

    friend bool operator==(const ChartLegendSettings &a, const ChartLegendSettings &b)
    {
        return a.visible == b.visible && a.position == b.position
            && a.textColour == b.textColour && a.showTitle == b.showTitle
            && a.showActual == b.showActual && a.showMax == b.showMax
            && a.showMin == b.showMin && a.showMean == b.showMean;
    }
    friend bool operator!=(const ChartLegendSettings &a, const ChartLegendSettings &b)
    {
        return !(a == b);
    }
};

// The X axis. Its range comes from the data (or the live window's time
// scale); the file gives its look. Date-time labels use timeFormat (a
// QDateTime format); sample numbers use numberFormat (one printf-style
// number conversion such as "%.0f").
struct ChartXAxisSettings {
    QString title;
    bool visible = true;
    QColor colour{Qt::black}; // line, labels and title
    bool gridLines = true;
    int tickCount = 7;
    QString timeFormat = QStringLiteral("HH:mm:ss");
    QString numberFormat = QStringLiteral("%.0f");

    friend bool operator==(const ChartXAxisSettings &a, const ChartXAxisSettings &b)
    {
        return a.title == b.title && a.visible == b.visible && a.colour == b.colour
            && a.gridLines == b.gridLines && a.tickCount == b.tickCount
            && a.timeFormat == b.timeFormat && a.numberFormat == b.numberFormat;
    }
    friend bool operator!=(const ChartXAxisSettings &a, const ChartXAxisSettings &b)
    {
        return !(a == b);
    }
};

// The Y axis of one channel; it is drawn in the channel's colour. min and
// max are the range the axis starts with: a window that draws a parameter
// puts the parameter's own range in their place. With automatic on, the
// chart fits the axis to the channel's points instead.
struct ChartYAxisSettings {
    QString title;
    bool visible = true;
    Qt::AlignmentFlag side = Qt::AlignLeft; // AlignLeft or AlignRight
    double min = 0;
    double max = 10;
    bool automatic = false;
    bool gridLines = false;
    int tickCount = 5;
    QString labelFormat = QStringLiteral("%.1f"); // one printf-style number conversion

    friend bool operator==(const ChartYAxisSettings &a, const ChartYAxisSettings &b)
    {
        return a.title == b.title && a.visible == b.visible && a.side == b.side
            && a.min == b.min && a.max == b.max && a.automatic == b.automatic
            && a.gridLines == b.gridLines && a.tickCount == b.tickCount
            && a.labelFormat == b.labelFormat;
    }
    friend bool operator!=(const ChartYAxisSettings &a, const ChartYAxisSettings &b)
    {
        return !(a == b);
    }
};

// One channel (one series line) and its Y axis.
struct ChartChannelSettings {
    QString title;
    QColor colour;
    qreal lineWidth = 1.5;   // pixels
    Qt::PenStyle lineStyle = Qt::SolidLine;
    bool visible = true;
    bool showPoints = false; // a marker on every point
    qreal pointSize = 5;     // pixels
    ChartYAxisSettings yAxis;

    friend bool operator==(const ChartChannelSettings &a, const ChartChannelSettings &b)
    {
        return a.title == b.title && a.colour == b.colour && a.lineWidth == b.lineWidth
            && a.lineStyle == b.lineStyle && a.visible == b.visible
            && a.showPoints == b.showPoints && a.pointSize == b.pointSize
            && a.yAxis == b.yAxis;
    }
    friend bool operator!=(const ChartChannelSettings &a, const ChartChannelSettings &b)
    {
        return !(a == b);
    }
};

// The channel a file or a fresh chart has at position index (0-based) when
// it says nothing of its own: title "Channel <index + 1>", the colour of
// DefaultChannelColour, the grid lines on the first channel's Y axis only.
ChartChannelSettings DefaultChannelSettings(int index);

// Eight colours told apart easily on a white background; an index beyond
// them starts the table again.
QColor DefaultChannelColour(int index);

struct ChartSettings {
    QString title;
    QColor titleColour{Qt::black};
    QColor background{Qt::white};     // the whole chart
    QColor plotBackground{Qt::white}; // the area inside the axes
    ChartFonts fonts;
    ChartGridSettings grid;
    ChartLegendSettings legend;
    ChartXAxisSettings xAxis;
    QVector<ChartChannelSettings> channels = defaultChannels();

    static QVector<ChartChannelSettings> defaultChannels();

    friend bool operator==(const ChartSettings &a, const ChartSettings &b)
    {
        return a.title == b.title && a.titleColour == b.titleColour
            && a.background == b.background && a.plotBackground == b.plotBackground
            && a.fonts == b.fonts && a.grid == b.grid && a.legend == b.legend
            && a.xAxis == b.xAxis && a.channels == b.channels;
    }
    friend bool operator!=(const ChartSettings &a, const ChartSettings &b) { return !(a == b); }
};
