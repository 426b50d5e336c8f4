/*
 * Shows one bitmap in a window that has two states, told apart by preview_: the plain view and the
 * print preview, where the picture lies on a white page. picture_ keeps the loaded image at full
 * size for saving and printing, while a label shows a stretched copy. The option controls write
 * layout_, CalcSnapLayout turns that record into positions on screen, and printing from the
 * preview reuses it. The tool rows must be sized before a layout is computed, because their height
 * is one of its inputs.
 */
#include "reports/frmsnap.h"

#include "core/dbfile.h"
#include "core/errors.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/programfolder.h"
#include "reports/nocasepath.h"
#include "reports/printservice.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// At 96 dots per inch a pixel is 15 twips (1440 / 96).
constexpr double kTwipsPerInch = 1440;
const QString kWhitePaper = QStringLiteral("Icone/whitepaper.bmp");

QList<platform::FileFilter> bitmapFilter()
{
    return {{QStringLiteral("*.Bmp *.bmp *.BMP"), QStringLiteral("Bitmap File (*.Bmp)")}};
}

void plainMessage(const QString &text, platform::Icon icon = platform::Icon::None)
{
    platform::showMessage(text, icon);
}

} // namespace

// opened_ turns true on the last line, so until then resizeEvent places the tool rows and leaves
// the picture alone. When the page picture cannot be loaded, it stays false for the caller to see.
frmSnap::frmSnap(QWidget *parent) : QWidget(parent), printer_(printService().currentPrinter())
{
    setObjectName(QStringLiteral("frmSnap"));
    setWindowTitle(QStringLiteral("SnapShots Viewer"));

    // The page and the picture are placed by the layout, in twips; the
    // tool row stands above them.
    picPreview_ = named(new QLabel(this), "picPreview");
    picPreview_->setScaledContents(true);
    ImgSnap_ = named(new QLabel(this), "ImgSnap");
    ImgSnap_->setScaledContents(true);

    // The tool rows: the buttons, and under them the preview's options.
    top_ = new QWidget(this);
    auto *rows = new QVBoxLayout(top_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    toolbar_ = named(new QToolBar, "Toolbar1");
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct {
        const char *caption, *tip;
        void (frmSnap::*run)();
    } buttons[] = {
        {"Load", "Load Picture From Disk", &frmSnap::Load},
        {"Save", "Save Picture to Disk", &frmSnap::Save},
        {"Print", "Print Picture", &frmSnap::Print},
        {"Preview", "Print Preview", &frmSnap::PrintPreview},
        {"Back", "Go Back to Analysis", &frmSnap::Back},
    };
    for (const auto &b : buttons) {
        QAction *a = toolbar_->addAction(QString::fromLatin1(b.caption));
        a->setToolTip(QString::fromLatin1(b.tip));
        connect(a, &QAction::triggered, this, b.run);
    }
    rows->addWidget(toolbar_);
    options_ = new QWidget;
    auto *row = new QHBoxLayout(options_);
    row->setContentsMargins(4, 0, 0, 2);
    cmbPagePos_ = named(new QComboBox, "cmbPagePos");
    cmbPagePos_->addItems({QStringLiteral("Orizontal"), QStringLiteral("Vertical"),
                           QStringLiteral("Automatic")});
    // addItems has selected the first entry. Clearing it before the signal is connected lets
    // PreviewOnSetup's choice of entry 2 count as a change and start the layout.
    cmbPagePos_->setCurrentIndex(-1);
    row->addWidget(cmbPagePos_);
    cKFit_ = named(new QCheckBox(QStringLiteral("Fit")), "cKFit");
    cKFit_->setToolTip(QStringLiteral("Fit Image to Screen"));
    ckRatio_ = named(new QCheckBox(QStringLiteral("Respect Ratio")), "ckRatio");
    ckRatio_->setToolTip(QStringLiteral("Respect Image Ratio"));
    cKprvCent_ = named(new QCheckBox(QStringLiteral("Center")), "cKprvCent");
    for (QCheckBox *box : {cKFit_, ckRatio_, cKprvCent_}) {
        row->addWidget(box);
        connect(box, &QCheckBox::stateChanged, this, &frmSnap::optionsChanged);
    }
    row->addStretch();
    rows->addWidget(options_);
    placeToolRows();
    connect(cmbPagePos_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &frmSnap::optionsChanged);

    Windows::track(this);

    // Form_Load.
    const double px = pixelsPerTwip();
    setMinimumSize(int(6400 * px), int(5000 * px));
    resize(int(8703 * px), int(7920 * px));
    // Opened over the window the user works in, and kept in front of it.
    QWidget *over = platform::dialogParent();
    KeepInFrontOf(this, over);
    CentreOver(this, over);
    CloseWithKeys(this);
    placeImage(450, 10, 7920 - 850, 8703 - 200);
    const QString paperFile = FindPathNoCase(platform::programFolder(), kWhitePaper);
    if (!paper_.load(paperFile)) {
        plainMessage(QFileInfo::exists(paperFile)
                         ? T(QStringLiteral("msg_SnapPreviewError"), QStringLiteral("Preview Error"))
                         : T(QStringLiteral("msg_SnapNoWhitePaper"),
                             QStringLiteral("File whitepaper.bmp not found you can't use this "
                                            "feature without this file. Reinstall the program.")));
        // The close waits for the event loop, so the constructor can hand a whole object to its
        // caller before the window goes.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    picPreview_->setPixmap(paper_);
    picPreview_->lower();
    PreviewOffSetup();
    TranslateForm(this);
    opened_ = true;
}

frmSnap::~frmSnap() = default;

void frmSnap::translate() {}

double frmSnap::pixelsPerTwip() const
{
    return logicalDpiX() / kTwipsPerInch;
}

// Takes top before left and height before width, unlike setGeometry. A window smaller than its
// margins gives a negative size, which becomes 0 here.
void frmSnap::placeImage(double top, double left, double height, double width)
{
    const double px = pixelsPerTwip();
    ImgSnap_->setGeometry(int(std::lround(left * px)), int(std::lround(top * px)),
                          int(std::lround(std::max(0.0, width) * px)),
                          int(std::lround(std::max(0.0, height) * px)));
}

QString frmSnap::snapshotFolder() const
{
    const QString folder = FindPathNoCase(platform::programFolder(), QStringLiteral("SnapShots"));
    return QFileInfo(folder).isDir() ? folder : platform::programFolder();
}

// Reads preview_ to decide whether the options row counts, so the flag must be set before the
// call. Activating the layout puts the rows in place now, not on a later event.
void frmSnap::placeToolRows()
{
    const int height = toolbar_->sizeHint().height() + (preview_ ? options_->sizeHint().height() : 0);
    top_->setGeometry(0, 0, width(), height);
    top_->layout()->activate();
}

// The flag and the options row come first, because the page is laid out under a tool row that has
// just grown. setCurrentIndex emits nothing when the index stays the same, so an index already at
// 2 needs the direct call.
void frmSnap::PreviewOnSetup()
{
    preview_ = true;
    options_->show();
    cmbPagePos_->show();
    for (QCheckBox *box : {cKFit_, ckRatio_, cKprvCent_})
        box->show();
    placeToolRows();
    // Choosing "Automatic" lays the page out through the list's change.
    if (cmbPagePos_->currentIndex() == 2)
        optionsChanged();
    else
        cmbPagePos_->setCurrentIndex(2);
    picPreview_->show();
}

// The picture goes back to the window's size in twips less 850 and 200. The user's choices in the
// option controls are kept.
void frmSnap::PreviewOffSetup()
{
    preview_ = false;
    options_->hide();
    cmbPagePos_->hide();
    for (QCheckBox *box : {cKFit_, ckRatio_, cKprvCent_})
        box->hide();
    placeToolRows();
    const double tw = 1 / pixelsPerTwip();
    placeImage(450, 10, height() * tw - 850, width() * tw - 200);
    picPreview_->hide();
}

// No selected orientation (index -1) is stored as 0, the first entry. The layout's result is
// dropped, so without a picture the choices are recorded and nothing moves.
void frmSnap::optionsChanged()
{
    layout_.PageOrientation = quint8(qMax(0, cmbPagePos_->currentIndex()));
    layout_.FitToScreen = cKFit_->checkState() != Qt::Unchecked;
    layout_.RespectRatio = ckRatio_->checkState() != Qt::Unchecked;
    layout_.CenterImage = cKprvCent_->checkState() != Qt::Unchecked;
    CalcSnapLayout(layout_);
}

// Gathers the measurements for the free function of the same name, then moves the labels to its
// answer. The record is filled through the reference, which is how PrintSnapshot gets its print
// rectangle. When 0 is returned the labels have not been touched.
int frmSnap::CalcSnapLayout(SnapLayout &layout)
{
    if (picture_.isNull())
        return 0;
    const double tw = 1 / pixelsPerTwip();
    SnapGeometry g;
    g.windowWidth = width() * tw;
    g.windowHeight = height() * tw;
    g.toolbarHeight = top_->height() * tw;
    g.dpiX = logicalDpiX();
    g.dpiY = logicalDpiY();
    g.pixelWidth = picture_.width();
    g.pixelHeight = picture_.height();
    // The printer's page as it stands upright: the layout turns it.
    QPageLayout page = printer_->pageLayout();
    page.setOrientation(QPageLayout::Portrait);
    const QRectF paper = page.fullRect(QPageLayout::Point);
    const QRectF printable = page.paintRect(QPageLayout::Point);
    // A point is 20 twips: a sheet of 595 by 842 points becomes 11900 by 16840.
    g.paperWidth = paper.width() * 20;
    g.paperHeight = paper.height() * 20;
    g.printableWidth = printable.width() * 20;
    g.printableHeight = printable.height() * 20;
    SnapPlacement where;
    if (!::CalcSnapLayout(g, layout, where))
        return 0;
    const double px = pixelsPerTwip();
    if (where.pageShown)
        picPreview_->setGeometry(int(std::lround(where.pageLeft * px)),
                                 int(std::lround(where.pageTop * px)),
                                 int(std::lround(layout.PageWidth * px)),
                                 int(std::lround(layout.PageHeight * px)));
    picPreview_->lower();
    picPreview_->show();
    ImgSnap_->raise();
    placeImage(where.imageTop, where.imageLeft, layout.ShownHeight, layout.ShownWidth);
    return 1;
}

// In preview the record computed for the screen is printed as it stands; outside it a fresh record
// that respects the ratio is laid out first. A platform::Error raised on the way ends here, as an
// entry in gErr and a result of 0.
int frmSnap::PrintSnapshot(QPrinter &printer)
{
    static const QString procedure = QStringLiteral("Private Function PrintSnapshot");
    try {
        SnapLayout used = layout_;
        if (!preview_) {
            used = SnapLayout();
            used.RespectRatio = 1;
            if (!CalcSnapLayout(used))
                raiseError(kErrFailure, QStringLiteral("No picture to print"));
        } else if (picture_.isNull()) {
            raiseError(kErrFailure, QStringLiteral("No picture to print"));
        }
        // The copy joins the orientation chosen in layout_ to the picture size just used, and
        // leaves layout_ unchanged. The orientation is set before the painter begins so that it
        // applies to the first page.
        SnapLayout orientation = layout_;
        orientation.PictureWidth = used.PictureWidth;
        orientation.PictureHeight = used.PictureHeight;
        printer.setPageOrientation(SnapLandscape(orientation) ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
        QPainter painter;
        if (!painter.begin(&printer))
            raiseError(kErrFailure, QStringLiteral("The printer cannot be used"));
        // Twips to printer dots: at 600 dots per inch the factor is 0.4167, so 1440 twips print
        // 600 dots wide.
        const double scale = printer.resolution() / kTwipsPerInch;
        painter.drawImage(QRectF(used.PrintLeft * scale, used.PrintTop * scale,
                                 used.PrintWidth * scale, used.PrintHeight * scale),
                          picture_);
        // Some failures show only when the job is closed, so the result of end() and the printer's
        // state are both asked before success is reported.
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            raiseError(kErrFailure, QStringLiteral("The printer failed"));
        if (!preview_) {
            const double tw = 1 / pixelsPerTwip();
            placeImage(450, 10, height() * tw - 650, width() * tw - 10);
        }
        return 1;
    } catch (const platform::Error &) {
        gErr = GetErrorInfo(std::current_exception(), procedure);
        return 0;
    }
}

void frmSnap::Load()
{
    platform::FileRequest request;
    request.filters = bitmapFilter();
    request.initialFolder = snapshotFolder();
    const QString file = ChooseFileToRead(request);
    if (!file.isEmpty())
        loadPicture(file);
}

// Reads into a local image first, so a file that cannot be read leaves the current picture in
// place.
bool frmSnap::loadPicture(const QString &file)
{
    QImage loaded(file);
    if (loaded.isNull())
        return false;
    picture_ = loaded;
    ImgSnap_->setPixmap(QPixmap::fromImage(picture_));
    show();
    return true;
}

void frmSnap::Save()
{
    platform::FileRequest request;
    request.filters = bitmapFilter();
    request.defaultExtension = QStringLiteral("bmp");
    request.initialFolder = snapshotFolder();
    const QString file = ChooseFileToWrite(request);
    if (file.isEmpty())
        return;
    // The content is written as BMP whatever extension the name has. Having no picture gives the
    // same message as a failed write.
    if (picture_.isNull() || !picture_.save(file, "BMP"))
        plainMessage(T(QStringLiteral("msg_SnapSaveFailed"),
                       QStringLiteral("The picture could not be saved to %1%"), {file}),
                     platform::Icon::Critical);
}

void frmSnap::Print()
{
    if (!ChoosePrinter(*printer_, this))
        return;
    if (PrintSnapshot(*printer_) == 0) {
        gErr = ErrRecord();
        plainMessage(T(QStringLiteral("msg_SnapPrinterError"), QStringLiteral("Printer Error")));
    }
}

// PreviewOnSetup has already laid the page out, but through optionsChanged, which drops the
// result. The second call gets it, so that a missing picture is reported.
void frmSnap::PrintPreview()
{
    PreviewOnSetup();
    layout_.PageOrientation = quint8(qMax(0, cmbPagePos_->currentIndex()));
    if (CalcSnapLayout(layout_) == 0)
        plainMessage(T(QStringLiteral("msg_SnapLayoutError"), QStringLiteral("Printer Error.")),
                     platform::Icon::Critical);
}

// Preview ends before the window closes, so this object starts in the plain view if loadPicture
// shows it again.
void frmSnap::Back()
{
    PreviewOffSetup();
    close();
}

// The tool rows go first because CalcSnapLayout reads their height. Outside preview the picture
// follows the window with the same margins as in PreviewOffSetup.
void frmSnap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeToolRows();
    if (!opened_)
        return;
    if (preview_) {
        CalcSnapLayout(layout_);
        return;
    }
    const double tw = 1 / pixelsPerTwip();
    placeImage(450, 10, height() * tw - 850, width() * tw - 200);
}
