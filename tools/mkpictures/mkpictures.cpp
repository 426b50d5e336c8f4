// mkpictures FOLDER
// Draws the pictures of the program folder's Icone/ folder: the splash
// pictures of the two wordings (Splash.JPG for heating, SplashIndustry.JPG
// for industry), the program icon Cindral.png and the white page of the
// snapshot viewer's preview, whitepaper.bmp. Run on the offscreen
// platform by the build.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// A flame standing on the point (x, base), h tall.
void flame(QPainter &p, double x, double base, double h, const QColor &outer, const QColor &inner)
{
    // For h = 70 this is 31.5. The outline starts at the tip, runs down the right flank to 0.8 w
    // beside the axis, passes under and mirrors itself up the left. The curve at the bottom only
    // approaches its control points, so the flame ends about 0.04 h above base.
    const double w = h * 0.45;
    QPainterPath path;
    path.moveTo(x, base - h);
    path.cubicTo(x + w * 0.3, base - h * 0.7, x + w, base - h * 0.45, x + w * 0.8, base - h * 0.15);
    path.cubicTo(x + w * 0.65, base, x - w * 0.65, base, x - w * 0.8, base - h * 0.15);
    path.cubicTo(x - w, base - h * 0.45, x - w * 0.3, base - h * 0.7, x, base - h);
    // The centre lies a quarter of the height up and the radius is 0.7 h. The tip, 0.75 h away, is
    // beyond it and shows the pure outer colour.
    QRadialGradient g(QPointF(x, base - h * 0.25), h * 0.7);
    g.setColorAt(0.0, inner);
    g.setColorAt(1.0, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
}

// Wavy flue-gas lines rising from (x, y).
void smoke(QPainter &p, double x, double y, double h, const QColor &c)
{
    // Without this the open paths would be filled with whatever brush the caller used last.
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        QPainterPath path;
        const double x0 = x + (k - 1) * 10;
        // Each line consists of four S-shaped curves, each a quarter of h high, swinging 12 to the
        // right and then 12 to the left. Every one ends back on x0, so the pieces join up.
        path.moveTo(x0, y);
        for (int i = 1; i <= 4; ++i)
            path.cubicTo(x0 + 12, y - h * (i - 0.75) / 4, x0 - 12, y - h * (i - 0.25) / 4, x0,
                         y - h * i / 4);
        QColor faded = c;
        // From left to right the lines grow fainter and thinner: opacity 0.55, 0.43, 0.31 with pen
        // widths 4, 3, 2.
        faded.setAlphaF(0.55 - 0.12 * k);
        p.setPen(QPen(faded, 4 - k, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
    }
}

// A hand-held analyser with its probe, at (x, y).
void analyser(QPainter &p, double x, double y, const QColor &body)
{
    // The point is the top left corner of the body, which is 70 by 120. Hose and probe reach 130
    // to the left of it and 150 above it.
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(x, y, 70, 120), 10, 10);
    p.setBrush(QColor(190, 230, 200));
    p.drawRect(QRectF(x + 10, y + 12, 50, 36));
    p.setPen(QPen(QColor(40, 90, 50), 2));
    // Three lines of growing length on the display: 25, 33 and 41.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(x + 15, y + 20 + i * 10), QPointF(x + 40 + 8 * i, y + 20 + i * 10));
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(QColor(230, 230, 230));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawEllipse(QRectF(x + 12 + c * 17, y + 60 + r * 16, 11, 11));
    QPainterPath hose;
    // Starts at the middle of the top edge and ends where the probe begins; the two points must be
    // moved together.
    hose.moveTo(x + 35, y);
    hose.cubicTo(x + 35, y - 60, x - 60, y - 30, x - 80, y - 90);
    p.setPen(QPen(QColor(50, 50, 50), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hose);
    p.setPen(QPen(QColor(160, 160, 170), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x - 80, y - 90), QPointF(x - 130, y - 150));
}

QImage heating()
{
    // The pixels of a new QImage are not initialised, so the sky has to cover the whole picture
    // before anything else is painted.
    QImage img(600, 400, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(24, 44, 84));
    sky.setColorAt(1, QColor(120, 60, 30));
    p.fillRect(img.rect(), sky);
    // A wall-hung boiler with its flue pipe.
    p.setPen(QPen(QColor(20, 20, 20), 2));
    p.setBrush(QColor(235, 235, 228));
    // Painted from back to front: the casing, the flue on its top edge, the dark window, then the
    // flames, whose base at 205 lies just inside the window's lower edge at 210.
    p.drawRoundedRect(QRectF(360, 50, 160, 180), 12, 12);
    p.setBrush(QColor(60, 60, 64));
    p.drawRect(QRectF(420, 0, 40, 50));
    p.setBrush(QColor(25, 25, 30));
    p.drawRoundedRect(QRectF(385, 120, 110, 90), 8, 8);
    flame(p, 440, 205, 70, QColor(230, 70, 20), QColor(255, 230, 120));
    flame(p, 415, 205, 45, QColor(40, 90, 230), QColor(180, 220, 255));
    flame(p, 465, 205, 45, QColor(40, 90, 230), QColor(180, 220, 255));
    analyser(p, 220, 100, QColor(240, 150, 30));
    return img;
}

QImage industry()
{
    QImage img(600, 400, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(40, 60, 80));
    sky.setColorAt(1, QColor(140, 150, 160));
    p.fillRect(img.rect(), sky);
    // A plant with two stacks.
    p.setPen(QPen(QColor(20, 20, 25), 2));
    p.setBrush(QColor(90, 95, 105));
    // The hall's roof is at 130, and both stacks end exactly there: 40 + 90 and 70 + 60.
    p.drawRect(QRectF(300, 130, 280, 110));
    p.drawRect(QRectF(340, 40, 34, 90));
    p.drawRect(QRectF(420, 70, 30, 60));
    p.setBrush(QColor(200, 60, 40));
    p.drawRect(QRectF(340, 50, 34, 10));
    p.drawRect(QRectF(420, 80, 30, 10));
    p.setBrush(QColor(250, 210, 110));
    // Six windows 44 apart; the last ends at 559, inside the hall's right wall at 580.
    for (int i = 0; i < 6; ++i)
        p.drawRect(QRectF(315 + i * 44, 150, 24, 20));
    // Each plume starts at the middle of its stack's mouth: 340 + 34 / 2 is 357, and 420 + 30 / 2
    // is 435. The heights keep both below the top of the picture.
    smoke(p, 357, 40, 36, QColor(235, 235, 235));
    smoke(p, 435, 70, 50, QColor(235, 235, 235));
    flame(p, 520, 235, 55, QColor(230, 70, 20), QColor(255, 230, 120));
    analyser(p, 200, 100, QColor(70, 140, 210));
    return img;
}

QImage icon()
{
    QImage img(64, 64, QImage::Format_ARGB32);
    // Clears the uninitialised pixels, so that the corners around the disc are see-through.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 40, 70), 3));
    p.setBrush(QColor(28, 52, 98));
    p.drawEllipse(QRectF(3, 3, 58, 58));
    flame(p, 32, 52, 40, QColor(230, 80, 20), QColor(255, 235, 140));
    return img;
}

// The white sheet of paper the snapshot viewer draws its print preview on:
// white, with a thin grey edge, A4 in proportion.
QImage whitePaper()
{
    QImage img(210, 297, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(160, 160, 160));
    // Qt draws the right and bottom lines of a rectangle one pixel beyond its size, so without the
    // adjustment they would fall outside the image.
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkpictures FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders as well and succeeds when the folder already exists.
    if (!QDir().mkpath(dir.path()))
        return 1;
    // The chain stops at the first picture that cannot be saved; those after it are then not drawn
    // either.
    const bool ok = heating().save(dir.filePath(QStringLiteral("Splash.JPG")), "JPG", 90)
                    && industry().save(dir.filePath(QStringLiteral("SplashIndustry.JPG")), "JPG", 90)
                    && icon().save(dir.filePath(QStringLiteral("Cindral.png")), "PNG")
                    && whitePaper().save(dir.filePath(QStringLiteral("whitepaper.bmp")), "BMP");
    if (!ok) {
        std::fprintf(stderr, "mkpictures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
