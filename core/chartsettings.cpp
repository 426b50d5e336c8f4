#include "core/chartsettings.h"

#include <array>

QFont ChartFontSettings::toFont() const
{
    QFont font; // the program's window font, for an empty family
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QColor DefaultChannelColour(int index)
{
    static const std::array<QRgb, kChartChannels> colours = {
        qRgb(0x1f, 0x77, 0xb4), // blue
        qRgb(0xd6, 0x27, 0x28), // red
        qRgb(0x2c, 0xa0, 0x2c), // green
        qRgb(0xff, 0x7f, 0x0e), // orange
        qRgb(0x94, 0x67, 0xbd), // purple
        qRgb(0x8c, 0x56, 0x4b), // brown
        qRgb(0xe3, 0x77, 0xc2), // pink
        qRgb(0x17, 0xbe, 0xcf), // cyan
    };
    const int n = static_cast<int>(colours.size());
    return QColor(colours[static_cast<size_t>(((index % n) + n) % n)]);
}

ChartChannelSettings DefaultChannelSettings(int index)
{
    ChartChannelSettings channel;
    channel.title = QStringLiteral("Channel %1").arg(index + 1);
    channel.colour = DefaultChannelColour(index);
    // One grid is enough: eight overlaid grids of different ranges only
    // clutter the plot.
    channel.yAxis.gridLines = index == 0;
    return channel;
}

QVector<ChartChannelSettings> ChartSettings::defaultChannels()
{
    QVector<ChartChannelSettings> channels;
    for (int i = 0; i < kChartChannels; ++i)
        channels.append(DefaultChannelSettings(i));
    return channels;
}
