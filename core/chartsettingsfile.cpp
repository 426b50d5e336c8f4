/*
 * Converts chart settings between ChartSettings and JSON text, and moves that text from and to
 * disk. Reading checks the file's presence, kind and size, then hands its bytes to Reader, which
 * parses them, checks the version and lays the keys it finds over a struct that starts with
 * defaults. Writing builds the JSON from the same key names and name tables, so a key added on one
 * side needs its twin on the other. Failures travel as exceptions from raiseError up to the Load
 * and Save functions at the end, which turn a platform::Error into a record in gErr and a false
 * result.
 */
#include "core/chartsettingsfile.h"

#include "core/errors.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace {

const QString kSource = QStringLiteral("ChartSettings");

// Names of the enumerated values as the file writes them.
template <typename E>
struct Named {
    // Compared with the file's text exactly, letter case included: "dash" is found, "Dash" is
    // refused.
    const char *name;
    E value;
};

// The first entry doubles as the fallback of nameOf: a pen style that is not listed, such as
// Qt::NoPen, is written as "solid". Moving another entry to the front changes that fallback.
const Named<Qt::PenStyle> kLineStyles[] = {
    {"solid", Qt::SolidLine},
    {"dash", Qt::DashLine},
    {"dot", Qt::DotLine},
    {"dashDot", Qt::DashDotLine},
    {"dashDotDot", Qt::DashDotDotLine},
};

const Named<Qt::AlignmentFlag> kLegendPositions[] = {
    {"top", Qt::AlignTop},
    {"bottom", Qt::AlignBottom},
    {"left", Qt::AlignLeft},
    {"right", Qt::AlignRight},
};

// Kept apart from kLegendPositions although the values overlap, so that "top" is accepted for a
// legend but refused for a y axis.
const Named<Qt::AlignmentFlag> kAxisSides[] = {
    {"left", Qt::AlignLeft},
    {"right", Qt::AlignRight},
};

// N is deduced from the array itself, so a table can grow without a count to keep in step, and
// table[0] is there in any table that compiles.
template <typename E, size_t N>
QString nameOf(const Named<E> (&table)[N], E value)
{
    for (const auto &entry : table) {
        if (entry.value == value)
            return QLatin1String(entry.name);
    }
    return QLatin1String(table[0].name); // a value the file cannot name: the first one
}

// Builds the list of accepted names for the message of choice; kAxisSides gives "left", "right",
// with the quotes.
template <typename E, size_t N>
QString namesOf(const Named<E> (&table)[N])
{
    QStringList names;
    for (const auto &entry : table)
        names << QLatin1Char('"') + QLatin1String(entry.name) + QLatin1Char('"');
    return names.join(QStringLiteral(", "));
}

// A number format the chart hands to printf-style formatting together with
// one number: exactly one conversion of a number, no length modifier and no
// "*" (anything else would read arguments that are not there).
bool isNumberFormat(const QString &format)
{
    // Literal text is matched as characters other than % or as the pair %%, which leaves one
    // single % for the conversion. "%.1f %%" passes: precision .1, letter f, then a space and a
    // literal percent sign. "%d %s" fails, since the second % is neither paired nor allowed as
    // text. Being static, the pattern is built once.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[^%]|%%)*%[-+ #0]*[0-9]*(?:\\.[0-9]*)?[difFeEgG](?:[^%]|%%)*$"));
    // An empty format is accepted as well, although it holds no conversion.
    return format.isEmpty() || pattern.match(format).hasMatch();
}

// An opaque colour is written as #rrggbb; any other keeps its alpha in front, so red with alpha
// 128 becomes "#80ff0000". QColor::fromString reads both forms back.
QString colourText(const QColor &colour)
{
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// Reads the values of one file; every failure names the file and the key.
class Reader {
public:
    explicit Reader(const QString &path) : path_(path) {}

    // Because this does not return, callers can use a value right after its check without an else
    // branch. An empty key stands for the document as a whole and drops the "key: " part of the
    // message.
    [[noreturn]] void invalid(const QString &key, const QString &what) const
    {
        const QString where = key.isEmpty() ? QString() : key + QStringLiteral(": ");
        // All three texts go in through one arg call, which fills the markers in a single pass: a
        // path that happens to contain "%2" is not taken for a marker.
        raiseError(kErrChartFileInvalid,
                   QStringLiteral("Invalid chart settings file %1: %2%3").arg(path_, where, what),
                   kSource);
    }

    // Builds the dotted name shown in messages: "channels[0]" and "yAxis" give
    // "channels[0].yAxis". At the top level, where at is empty, the key stands alone.
    static QString keyPath(const QString &at, const char *key)
    {
        return at.isEmpty() ? QLatin1String(key) : at + QLatin1Char('.') + QLatin1String(key);
    }

    // The object under key, or an empty one when the key is missing.
    QJsonObject object(const QJsonObject &o, const QString &at, const char *key) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        // Only a missing key is undefined. A key written with the value null is present, so it
        // fails the type check below instead of falling back to the defaults. The other readers
        // make the same distinction.
        if (v.isUndefined())
            return QJsonObject();
        if (!v.isObject())
            invalid(keyPath(at, key), QStringLiteral("an object is expected"));
        return v.toObject();
    }

    // The value readers from here to numberFormat share one contract: a missing key leaves out as
    // it was, so the caller passes in the default, and a bad value raises before out is changed.
    void text(const QJsonObject &o, const QString &at, const char *key, QString &out) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isString())
            invalid(keyPath(at, key), QStringLiteral("a text is expected"));
        const QString t = v.toString();
        // The size counts UTF-16 units, so a character outside the basic plane, such as an emoji,
        // counts as two. Exactly 256 units still pass.
        if (t.size() > kMaxChartFileText)
            invalid(keyPath(at, key), QStringLiteral("a text of at most %1 characters is expected, "
                                                     "not one of %2")
                                          .arg(kMaxChartFileText)
                                          .arg(t.size()));
        out = t;
    }

    void flag(const QJsonObject &o, const QString &at, const char *key, bool &out) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isBool())
            invalid(keyPath(at, key), QStringLiteral("true or false is expected"));
        out = v.toBool();
    }

    // Both bounds are inclusive: with 1 and 200, the values 1 and 200 are accepted and 0.5 is
    // refused.
    void number(const QJsonObject &o, const QString &at, const char *key, double &out,
                double low, double high) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        // The range test below could not stop a NaN, since every comparison with it is false; the
        // finite check has to come first.
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            invalid(keyPath(at, key), QStringLiteral("a number is expected"));
        const double d = v.toDouble();
        if (d < low || d > high)
            invalid(keyPath(at, key),
                    QStringLiteral("a number from %1 to %2 is expected").arg(low).arg(high));
        out = d;
    }

    void whole(const QJsonObject &o, const QString &at, const char *key, int &out, int low,
               int high) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        const double d = v.toDouble();
        // JSON has one number type, so 10 and 10.0 both pass, while 10.5 differs from its floor of
        // 10 and is refused.
        if (!v.isDouble() || d != std::floor(d) || d < low || d > high)
            invalid(keyPath(at, key),
                    QStringLiteral("a whole number from %1 to %2 is expected").arg(low).arg(high));
        // The cast loses nothing: d is whole by now and lies between two int bounds.
        out = static_cast<int>(d);
    }

    void colour(const QJsonObject &o, const QString &at, const char *key, QColor &out) const
    {
        QString name;
        // Without this early return a missing key would leave name empty, which is no valid
        // colour, and the file would be refused instead of keeping the default.
        if (!o.contains(QLatin1String(key)))
            return;
        text(o, at, key, name);
        // Besides the hex forms this takes the SVG colour names, so a hand-edited file may say
        // "steelblue"; saving the settings turns it into hex.
        const QColor c = QColor::fromString(name);
        if (!c.isValid())
            invalid(keyPath(at, key),
                    QStringLiteral("a colour such as \"#1f77b4\" is expected, not \"%1\"").arg(name));
        out = c;
    }

    template <typename E, size_t N>
    void choice(const QJsonObject &o, const QString &at, const char *key,
                const Named<E> (&table)[N], E &out) const
    {
        QString name;
        // As in colour, a missing key must leave here: the empty name would match no entry and
        // raise.
        if (!o.contains(QLatin1String(key)))
            return;
        text(o, at, key, name);
        for (const auto &entry : table) {
            if (name == QLatin1String(entry.name)) {
                out = entry.value;
                return;
            }
        }
        // Reached only when no entry matched; the message lists every accepted name.
        invalid(keyPath(at, key), QStringLiteral("one of %1 is expected").arg(namesOf(table)));
    }

    void numberFormat(const QJsonObject &o, const QString &at, const char *key,
                      QString &out) const
    {
        // Starts from the current value, so when the key is missing the default itself goes
        // through the check. A default that isNumberFormat refuses would therefore make every file
        // without the key invalid.
        QString format = out;
        text(o, at, key, format);
        if (!isNumberFormat(format))
            invalid(keyPath(at, key),
                    QStringLiteral("one number conversion such as \"%.1f\" is expected"));
        out = format;
    }

    // Takes the "fonts" object already fetched by settings. If the font's own object is missing,
    // an empty one stands in and each reader below leaves its default alone.
    void font(const QJsonObject &fonts, const char *key, ChartFontSettings &out) const
    {
        const QString at = keyPath(QStringLiteral("fonts"), key);
        const QJsonObject o = object(fonts, QStringLiteral("fonts"), key);
        text(o, at, "family", out.family);
        number(o, at, "pointSize", out.pointSize, 1, 200);
        flag(o, at, "bold", out.bold);
        flag(o, at, "italic", out.italic);
    }

    void yAxis(const QJsonObject &channel, const QString &channelAt, ChartYAxisSettings &out) const
    {
        const QString at = keyPath(channelAt, "yAxis");
        const QJsonObject o = object(channel, channelAt, "yAxis");
        text(o, at, "title", out.title);
        flag(o, at, "visible", out.visible);
        choice(o, at, "side", kAxisSides, out.side);
        // The largest finite double on either side means no real limit for a single bound; what
        // counts is the comparison of min and max below.
        const double huge = std::numeric_limits<double>::max();
        number(o, at, "min", out.min, -huge, huge);
        number(o, at, "max", out.max, -huge, huge);
        // Checked after both reads, because a file may give only one of the two: with a max of 100
        // already in out, a file that sets just min to 100 is refused, as equal bounds are not
        // allowed. The test applies whether or not automatic is set.
        if (out.min >= out.max)
            invalid(keyPath(at, "max"), QStringLiteral("a number above min is expected"));
        flag(o, at, "automatic", out.automatic);
        flag(o, at, "gridLines", out.gridLines);
        whole(o, at, "tickCount", out.tickCount, 2, 50);
        numberFormat(o, at, "labelFormat", out.labelFormat);
    }

    // The index counts from 0 and serves both the error text and the choice of defaults, so the
    // first entry of the list is reported as channels[0].
    ChartChannelSettings channel(const QJsonValue &v, int index) const
    {
        const QString at = QStringLiteral("channels[%1]").arg(index);
        if (!v.isObject())
            invalid(at, QStringLiteral("an object is expected"));
        const QJsonObject o = v.toObject();
        // Defaults depend on the position in the list: an empty object as the third entry yields
        // DefaultChannelSettings(2).
        ChartChannelSettings c = DefaultChannelSettings(index);
        text(o, at, "title", c.title);
        colour(o, at, "colour", c.colour);
        number(o, at, "lineWidth", c.lineWidth, 0, 20);
        choice(o, at, "lineStyle", kLineStyles, c.lineStyle);
        flag(o, at, "visible", c.visible);
        flag(o, at, "showPoints", c.showPoints);
        number(o, at, "pointSize", c.pointSize, 1, 50);
        yAxis(o, at, c.yAxis);
        return c;
    }

    // A missing version and a different one share kErrChartFileVersion, while a version that is no
    // number counts as an invalid file.
    void version(const QJsonObject &root) const
    {
        const QJsonValue v = root.value(QLatin1String("version"));
        if (v.isUndefined())
            raiseError(kErrChartFileVersion,
                       QStringLiteral("The chart settings file %1 has no version: it is not a "
                                      "chart settings file of this program")
                           .arg(path_),
                       kSource);
        if (!v.isDouble())
            invalid(QStringLiteral("version"), QStringLiteral("a number is expected"));
        // Compared as a double, so 1.5 is refused rather than cut down to 1.
        if (v.toDouble() != kChartFileVersion)
            raiseError(kErrChartFileVersion,
                       QStringLiteral("The chart settings file %1 has version %2; this program "
                                      "reads version %3")
                           .arg(path_, QString::number(v.toDouble()),
                                QString::number(kChartFileVersion)),
                       kSource);
    }

    ChartSettings settings(const QByteArray &bytes) const
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            invalid(QString(), QStringLiteral("%1 at character %2")
                                   .arg(error.errorString())
                                   .arg(error.offset));
        // Valid JSON may also have a list at the top level; that parses without error and is
        // stopped here.
        if (!doc.isObject())
            invalid(QString(), QStringLiteral("a JSON object is expected"));
        const QJsonObject root = doc.object();
        // Runs before any other key is read, so a file of another version gets the version error
        // and not a complaint about some key.
        version(root);

        // Filled locally and returned only at the end; an error on the way discards the partly
        // read settings.
        ChartSettings s;
        text(root, QString(), "title", s.title);
        colour(root, QString(), "titleColour", s.titleColour);
        colour(root, QString(), "background", s.background);
        colour(root, QString(), "plotBackground", s.plotBackground);

        const QJsonObject fonts = object(root, QString(), "fonts");
        font(fonts, "title", s.fonts.title);
        font(fonts, "axisLabels", s.fonts.axisLabels);
        font(fonts, "axisTitles", s.fonts.axisTitles);
        font(fonts, "legend", s.fonts.legend);

        const QString gridAt = QStringLiteral("grid");
        const QJsonObject grid = object(root, QString(), "grid");
        colour(grid, gridAt, "colour", s.grid.colour);
        choice(grid, gridAt, "lineStyle", kLineStyles, s.grid.lineStyle);

        const QString legendAt = QStringLiteral("legend");
        const QJsonObject legend = object(root, QString(), "legend");
        flag(legend, legendAt, "visible", s.legend.visible);
        choice(legend, legendAt, "position", kLegendPositions, s.legend.position);
        colour(legend, legendAt, "textColour", s.legend.textColour);
        flag(legend, legendAt, "showTitle", s.legend.showTitle);
        flag(legend, legendAt, "showActual", s.legend.showActual);
        flag(legend, legendAt, "showMax", s.legend.showMax);
        flag(legend, legendAt, "showMin", s.legend.showMin);
        flag(legend, legendAt, "showMean", s.legend.showMean);

        const QString xAt = QStringLiteral("xAxis");
        const QJsonObject x = object(root, QString(), "xAxis");
        text(x, xAt, "title", s.xAxis.title);
        flag(x, xAt, "visible", s.xAxis.visible);
        colour(x, xAt, "colour", s.xAxis.colour);
        flag(x, xAt, "gridLines", s.xAxis.gridLines);
        whole(x, xAt, "tickCount", s.xAxis.tickCount, 2, 50);
        text(x, xAt, "timeFormat", s.xAxis.timeFormat);
        numberFormat(x, xAt, "numberFormat", s.xAxis.numberFormat);

        const QJsonValue channels = root.value(QLatin1String("channels"));
        // A missing list and an empty one differ: without the key the channels of a default
        // ChartSettings stay, while [] gives none.
        if (!channels.isUndefined()) {
            if (!channels.isArray())
                invalid(QStringLiteral("channels"), QStringLiteral("a list is expected"));
            // The file's list replaces the default channels; without this its entries would be
            // added after them.
            s.channels.clear();
            const QJsonArray list = channels.toArray();
            for (int i = 0; i < list.size(); ++i)
                s.channels.append(channel(list.at(i), i));
        }
        return s;
    }

private:
    // Used for messages only; Reader does not open the file, its bytes come in through settings.
    QString path_;
};

// The keys must match those that Reader::font reads; an unknown key is skipped in silence, so a
// misspelt one would lose its value at the next load.
QJsonObject fontJson(const ChartFontSettings &f)
{
    return QJsonObject{{QStringLiteral("family"), f.family},
                       {QStringLiteral("pointSize"), f.pointSize},
                       {QStringLiteral("bold"), f.bold},
                       {QStringLiteral("italic"), f.italic}};
}

QJsonObject channelJson(const ChartChannelSettings &c)
{
    const ChartYAxisSettings &y = c.yAxis;
    const QJsonObject axis{{QStringLiteral("title"), y.title},
                           {QStringLiteral("visible"), y.visible},
                           {QStringLiteral("side"), nameOf(kAxisSides, y.side)},
                           {QStringLiteral("min"), y.min},
                           {QStringLiteral("max"), y.max},
                           {QStringLiteral("automatic"), y.automatic},
                           {QStringLiteral("gridLines"), y.gridLines},
                           {QStringLiteral("tickCount"), y.tickCount},
                           {QStringLiteral("labelFormat"), y.labelFormat}};
    return QJsonObject{{QStringLiteral("title"), c.title},
                       {QStringLiteral("colour"), colourText(c.colour)},
                       {QStringLiteral("lineWidth"), c.lineWidth},
                       {QStringLiteral("lineStyle"), nameOf(kLineStyles, c.lineStyle)},
                       {QStringLiteral("visible"), c.visible},
                       {QStringLiteral("showPoints"), c.showPoints},
                       {QStringLiteral("pointSize"), c.pointSize},
                       {QStringLiteral("yAxis"), axis}};
}

// Values go out without range checks, so they must already lie within what Reader accepts: a
// tickCount of 1 would be written here and refused on reading.
QByteArray settingsJson(const ChartSettings &s)
{
    const QJsonObject fonts{{QStringLiteral("title"), fontJson(s.fonts.title)},
                            {QStringLiteral("axisLabels"), fontJson(s.fonts.axisLabels)},
                            {QStringLiteral("axisTitles"), fontJson(s.fonts.axisTitles)},
                            {QStringLiteral("legend"), fontJson(s.fonts.legend)}};
    const QJsonObject grid{{QStringLiteral("colour"), colourText(s.grid.colour)},
                           {QStringLiteral("lineStyle"), nameOf(kLineStyles, s.grid.lineStyle)}};
    const ChartLegendSettings &l = s.legend;
    const QJsonObject legend{{QStringLiteral("visible"), l.visible},
                             {QStringLiteral("position"), nameOf(kLegendPositions, l.position)},
                             {QStringLiteral("textColour"), colourText(l.textColour)},
                             {QStringLiteral("showTitle"), l.showTitle},
                             {QStringLiteral("showActual"), l.showActual},
                             {QStringLiteral("showMax"), l.showMax},
                             {QStringLiteral("showMin"), l.showMin},
                             {QStringLiteral("showMean"), l.showMean}};
    const ChartXAxisSettings &x = s.xAxis;
    const QJsonObject xAxis{{QStringLiteral("title"), x.title},
                            {QStringLiteral("visible"), x.visible},
                            {QStringLiteral("colour"), colourText(x.colour)},
                            {QStringLiteral("gridLines"), x.gridLines},
                            {QStringLiteral("tickCount"), x.tickCount},
                            {QStringLiteral("timeFormat"), x.timeFormat},
                            {QStringLiteral("numberFormat"), x.numberFormat}};
    QJsonArray channels;
    // List order is what identifies a channel in the file, as no index is written; reading takes
    // the position back as the index.
    for (const ChartChannelSettings &c : s.channels)
        channels.append(channelJson(c));

    // The version has to be present, since Reader refuses a file without it. QJsonObject sorts its
    // keys, so their order in the file is alphabetical and not the one given here.
    const QJsonObject root{{QStringLiteral("version"), kChartFileVersion},
                           {QStringLiteral("title"), s.title},
                           {QStringLiteral("titleColour"), colourText(s.titleColour)},
                           {QStringLiteral("background"), colourText(s.background)},
                           {QStringLiteral("plotBackground"), colourText(s.plotBackground)},
                           {QStringLiteral("fonts"), fonts},
                           {QStringLiteral("grid"), grid},
                           {QStringLiteral("legend"), legend},
                           {QStringLiteral("xAxis"), xAxis},
                           {QStringLiteral("channels"), channels}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// One error number covers a folder, a file that does not open and a failed write; the reason in
// brackets tells them apart.
[[noreturn]] void raiseAccess(const QString &path, const QString &reason)
{
    raiseError(kErrChartFileAccess,
               QStringLiteral("Path/File access error: %1 (%2)").arg(path, reason), kSource);
}

} // namespace

ChartSettings ReadChartSettings(const QString &path, int requiredChannels)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        raiseError(kErrChartFileNotFound, QStringLiteral("File not found: %1").arg(path), kSource);
    // A folder passes the exists test above, so it is caught here and reported as an access error.
    if (info.isDir())
        raiseAccess(path, QStringLiteral("a folder"));
    // A chart settings file is a few kilobytes: a larger one is not read.
    if (info.size() > kMaxChartFileBytes)
        raiseError(kErrChartFileInvalid,
                   QStringLiteral("Invalid chart settings file %1: %2 bytes, a chart settings file "
                                  "holds at most %3")
                       .arg(path, QString::number(info.size()), QString::number(kMaxChartFileBytes)),
                   kSource);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseAccess(path, file.errorString());
    // Asks for one byte more than allowed: a file of exactly 1048576 bytes is accepted, and a
    // longer one shows itself by the extra byte without being read whole.
    const QByteArray data = file.read(kMaxChartFileBytes + 1);
    if (data.size() > kMaxChartFileBytes) // grown since it was looked at
        raiseError(kErrChartFileInvalid,
                   QStringLiteral("Invalid chart settings file %1: it holds more than %2 bytes")
                       .arg(path, QString::number(kMaxChartFileBytes)),
                   kSource);
    const ChartSettings settings = Reader(path).settings(data);
    // Any negative count switches the check off, while 0 demands a file that yields no channels. A
    // file without a "channels" key is counted by its default channels.
    if (requiredChannels >= 0 && settings.channels.size() != requiredChannels)
        raiseError(kErrChartChannelCount,
                   QStringLiteral("The chart settings file %1 defines %2 channels instead of %3")
                       .arg(path, QString::number(settings.channels.size()),
                            QString::number(requiredChannels)),
                   kSource);
    return settings;
}

void WriteChartSettings(const QString &path, const ChartSettings &settings)
{
    if (path.isEmpty())
        raiseAccess(path, QStringLiteral("no file name"));
    // The result needs no check: if the folder could not be made, the open below fails and reports
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it over path in commit, so leaving early by
    // an exception keeps the old file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        raiseAccess(path, file.errorString());
    // A failed or short write is remembered by QSaveFile and makes commit return false, so the
    // check below covers this line too.
    file.write(settingsJson(settings));
    if (!file.commit())
        raiseAccess(path, file.errorString());
}

bool LoadChartSettings(const QString &path, ChartSettings &settings, const QString &procedure,
                       int requiredChannels)
{
    try {
        // ReadChartSettings returns a complete value or throws before the assignment, which is how
        // the caller's settings survive a failed load.
        settings = ReadChartSettings(path, requiredChannels);
        // Recording success as well replaces whatever an earlier failure left in gErr.
        gErr = GetErrorInfo(nullptr, procedure);
        return true;
    } catch (const platform::Error &) {
        // current_exception yields the error only while it is being handled, so this call must
        // stay inside the catch block. Exceptions of other types pass on to the caller.
        gErr = GetErrorInfo(std::current_exception(), procedure);
        return false;
    }
}

bool SaveChartSettings(const QString &path, const ChartSettings &settings,
                       const QString &procedure)
{
    // Follows the pattern of LoadChartSettings: gErr is set on both outcomes, and only
    // platform::Error becomes a false result.
    try {
        WriteChartSettings(path, settings);
        gErr = GetErrorInfo(nullptr, procedure);
        return true;
    } catch (const platform::Error &) {
        gErr = GetErrorInfo(std::current_exception(), procedure);
        return false;
    }
}
