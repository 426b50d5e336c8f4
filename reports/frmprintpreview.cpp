/*
 * Shows a grid's pages on screen and prints them, cutting long work into timer steps. The texts
 * are measured first, the layout is made from their widths, and the page view draws a page by
 * calling back into that layout; a print-out is a separate run over the same content, printer and
 * widths. A null layout_ means still measuring and a set run_ means printing, and the commands,
 * the progress bar and Cancel go by these two.
 */
#include "reports/frmprintpreview.h"

#include "core/errors.h"
#include "reports/previewtexts.h"
#include "reports/printservice.h"
#include "ui/windows.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>
#include <functional>

namespace {

// The work of one step: texts measured while the pages are laid out, cells
// drawn while pages print (a few milliseconds' worth either way).
constexpr qint64 kMeasureCells = 20000;
constexpr qint64 kPrintCells = 4000;

} // namespace

// One page of the preview, drawn when it is shown (only the part in view),
// at the printer's resolution scaled to the window: what shows is what
// prints.
class PrintPageView : public QAbstractScrollArea {
public:
    explicit PrintPageView(QWidget *parent = nullptr) : QAbstractScrollArea(parent)
    {
        setObjectName(QStringLiteral("pageView"));
        viewport()->setAutoFillBackground(false);
    }

    // Draws the page's content on a painter set to the printer's pixels of
    // its printable area.
    std::function<void(QPainter &painter, int page)> draw;

    // The page shown and the paper it is on (from the printer).
    void setPage(int page, const QPrinter &printer)
    {
        page_ = page;
        const QPageLayout layout = printer.pageLayout();
        dpi_ = printer.logicalDpiX();
        // Sizes are in printer pixels: Letter paper at 600 dpi is 5100 by 6600. printable_ is the
        // way from the paper's corner to the corner of the printable area, which paintEvent adds
        // before drawing.
        paper_ = layout.fullRectPixels(dpi_).size();
        printable_ = layout.paintRectPixels(dpi_).topLeft() - layout.fullRectPixels(dpi_).topLeft();
        if (fit_)
            scale_ = fitScale();
        updateBars();
        viewport()->update();
    }
    void clear()
    {
        page_ = 0;
        viewport()->update();
    }

    void fitInView()
    {
        fit_ = true;
        scale_ = fitScale();
        updateBars();
        viewport()->update();
    }
    void zoom(qreal factor)
    {
        fit_ = false;
        // From a tenth of the fitted page to four times its size on paper.
        const qreal most = 4.0 * logicalDpiX() / std::max(1, dpi_);
        // With a 96 dpi screen and a 600 dpi printer the top is 4 * 96 / 600 = 0.64. Where the
        // fitted scale is larger still it becomes the top, which also keeps std::clamp's upper
        // bound from falling below its lower one.
        scale_ = std::clamp(scale_ * factor, fitScale() / 10, std::max(most, fitScale()));
        updateBars();
        viewport()->update();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        if (fit_)
            scale_ = fitScale();
        updateBars();
    }
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(viewport());
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        if (page_ <= 0 || paper_.isEmpty() || !draw)
            return;
        const QRectF page(origin(), QSizeF(paper_) * scale_);
        p.fillRect(page, Qt::white);
        const QRect inView = page.toAlignedRect() & event->rect();
        if (inView.isEmpty())
            return;
        // The part in view, drawn on an image of the printer's resolution
        // so that the texts take the place they take on paper.
        const qreal ratio = devicePixelRatioF();
        // The image has the screen's physical pixels: 300 by 200 in view at a ratio of 2 makes 600
        // by 400. With the ratio set on it, the painter below still counts in window units.
        QImage image(inView.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        const int dotsPerMeter = qRound(dpi_ / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        {
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.setRenderHint(QPainter::TextAntialiasing);
            // These steps turn printer pixels of the printable area into image positions, and
            // their order counts: first the page's corner relative to the part in view (a page at
            // y = 10 seen from y = 50 starts at -40), then the scale, then the margin, which is in
            // printer pixels and must be scaled too.
            ip.translate(page.topLeft() - QPointF(inView.topLeft()));
            ip.scale(scale_, scale_);
            ip.translate(printable_);
            draw(ip, page_);
        }
        p.drawImage(inView.topLeft(), image);
    }

private:
    static constexpr int kMargin = 10;

    // Window pixels per printer pixel at which the whole paper shows. A view of 820 by 660 leaves
    // 800 by 640; for 5100 by 6600 the scales are 0.157 and 0.097, and the smaller wins. The 1.0
    // avoids a division by zero without paper, the 0.01 a negative scale in a tiny window.
    qreal fitScale() const
    {
        if (paper_.isEmpty())
            return 1.0;
        const QSize room = viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
        return std::max(0.01, std::min(qreal(room.width()) / paper_.width(),
                                       qreal(room.height()) / paper_.height()));
    }
    // Where the paper's corner falls in the viewport, each axis by itself: centred when paper and
    // margins fit, else moved by the scroll bar.
    QPointF origin() const
    {
        const QSizeF size = QSizeF(paper_) * scale_;
        const QSize room = viewport()->size();
        const qreal x = size.width() + 2 * kMargin <= room.width()
                            ? (room.width() - size.width()) / 2
                            : kMargin - horizontalScrollBar()->value();
        const qreal y = size.height() + 2 * kMargin <= room.height()
                            ? (room.height() - size.height()) / 2
                            : kMargin - verticalScrollBar()->value();
        return QPointF(x, y);
    }
    // The range is what sticks out of the view, margins included. A page 1000 wide in a view 600
    // wide gives 1000 + 20 - 600 = 420; scrolled there, origin() is 10 - 420 = -410 and the right
    // edge is at 590, again 10 from the border.
    void updateBars()
    {
        const QSizeF size = QSizeF(paper_) * scale_;
        const QSize room = viewport()->size();
        horizontalScrollBar()->setRange(
            0, std::max(0, int(size.width()) + 2 * kMargin - room.width()));
        verticalScrollBar()->setRange(
            0, std::max(0, int(size.height()) + 2 * kMargin - room.height()));
        horizontalScrollBar()->setPageStep(room.width());
        verticalScrollBar()->setPageStep(room.height());
        horizontalScrollBar()->setSingleStep(20);
        verticalScrollBar()->setSingleStep(20);
    }

    int page_ = 0;
    int dpi_ = 72;
    QSize paper_;
    QPointF printable_;
    qreal scale_ = 1.0;
    bool fit_ = true;
};

frmPrintPreview::frmPrintPreview(GridPrintContent content, std::unique_ptr<QPrinter> printer,
                                 QWidget *parent)
    : QMainWindow(parent), content_(std::move(content)), printer_(std::move(printer))
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 700);
    view_ = new PrintPageView;
    // Pages count from 1 in the window and from 0 in the layout. The layout is looked up at each
    // call, since layOutPages() replaces it.
    view_->draw = [this](QPainter &painter, int page) {
        if (!layout_ || page < 1 || page > layout_->pageCount())
            return;
        layout_->paintPage(painter, page - 1);
        drawn_.insert(page);
    };
    setCentralWidget(view_);
    indicator_ = new QLabel;
    statusBar()->addWidget(indicator_);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(240);
    statusBar()->addPermanentWidget(progress_);
    cancel_ = new QPushButton;
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    connect(cancel_, &QPushButton::clicked, this, &frmPrintPreview::cancelWork);
    statusBar()->addPermanentWidget(cancel_);

    // Indexed by PreviewItem. Entries without an action stay null, Cancel among them, which is a
    // button; translate() and action() allow for that.
    actions_.resize(int(PreviewItem::Cancel) + 1);
    auto add = [this](QMenu *menu, PreviewItem item, void (frmPrintPreview::*slot)(),
                      const QKeySequence &keys = QKeySequence()) {
        QAction *a = menu->addAction(QString());
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        actions_[int(item)] = a;
    };
    QMenu *file = menuBar()->addMenu(QString());
    actions_[int(PreviewItem::File)] = file->menuAction();
    add(file, PreviewItem::Print, &frmPrintPreview::printAll, QKeySequence::Print);
    add(file, PreviewItem::PrintSomePages, &frmPrintPreview::printSomePages);
    add(file, PreviewItem::PrintCurrentPage, &frmPrintPreview::printCurrentPage);
    file->addSeparator();
    add(file, PreviewItem::Exit, &frmPrintPreview::exit, QKeySequence(Qt::CTRL | Qt::Key_W));
    QMenu *view = menuBar()->addMenu(QString());
    actions_[int(PreviewItem::View)] = view->menuAction();
    add(view, PreviewItem::ZoomIn, &frmPrintPreview::zoomIn, QKeySequence::ZoomIn);
    add(view, PreviewItem::ZoomOut, &frmPrintPreview::zoomOut, QKeySequence::ZoomOut);
    add(view, PreviewItem::FitInWindow, &frmPrintPreview::fitInWindow);
    view->addSeparator();
    add(view, PreviewItem::FirstPage, &frmPrintPreview::firstPage, Qt::Key_Home);
    add(view, PreviewItem::PreviousPage, &frmPrintPreview::previousPage, Qt::Key_PageUp);
    add(view, PreviewItem::NextPage, &frmPrintPreview::nextPage, Qt::Key_PageDown);
    add(view, PreviewItem::LastPage, &frmPrintPreview::lastPage, Qt::Key_End);

    // Single shot, started again while work is left; the interval of 0 returns to the event loop
    // between two steps.
    steps_.setSingleShot(true);
    steps_.setInterval(0);
    connect(&steps_, &QTimer::timeout, this, &frmPrintPreview::step);

    Windows::track(this);
    // The texts are read for the widths of the columns: a small grid at
    // once, a large one in steps.
    widths_ = std::make_unique<GridTextWidths>(content_, *printer_);
    // At 10 columns, 2000 rows make 20000 cells and are measured here, while 2001 rows go to the
    // timer. layOutPages() enables menu actions, so this has to come after the menus are built.
    const qint64 cells = qint64(content_.rows.size()) * content_.captions.size();
    if (cells <= kMeasureCells && widths_->measure(kMeasureCells))
        layOutPages();
    else
        steps_.start();
    translate();
    updateCommands();
}

frmPrintPreview::~frmPrintPreview() = default;

void frmPrintPreview::translate()
{
    setWindowTitle(PreviewCaption());
    for (int i = 0; i < actions_.size(); ++i)
        if (actions_.at(i))
            actions_.at(i)->setText(PreviewText(PreviewItem(i)));
    cancel_->setText(PreviewText(PreviewItem::Cancel));
    showPage();
}

QAction *frmPrintPreview::action(int item) const
{
    return item >= 0 && item < actions_.size() ? actions_.at(item) : nullptr;
}

// Does one portion of the work under way, measuring first and printing later, and starts the timer
// again until that work is done. With neither left the timer stays still.
void frmPrintPreview::step()
{
    if (!layout_) {
        if (widths_->measure(kMeasureCells))
            layOutPages();
        else
            steps_.start();
    } else if (run_) {
        if (run_->paint(kPrintCells))
            printDone();
        else
            steps_.start();
    }
    updateCommands();
}

void frmPrintPreview::layOutPages()
{
    layout_ = std::make_unique<GridPrintLayout>(content_, *printer_, *widths_);
    // The new layout can have fewer pages than the old: page 7 becomes 5 when 5 are left. The
    // inner max keeps the bounds of std::clamp in order when there are no pages.
    page_ = std::clamp(page_, 1, std::max(1, layout_->pageCount()));
    view_->setPage(page_, *printer_);
    updateCommands();
    showPage();
}

int frmPrintPreview::pageCount() const
{
    return layout_ ? layout_->pageCount() : 0;
}

int frmPrintPreview::currentPage() const
{
    return layout_ ? page_ : 0;
}

void frmPrintPreview::setCurrentPage(int page)
{
    if (!layout_)
        return;
    page_ = std::clamp(page, 1, std::max(1, layout_->pageCount()));
    view_->setPage(page_, *printer_);
    showPage();
}

QString frmPrintPreview::pageIndicator() const
{
    return indicator_->text();
}

void frmPrintPreview::showPage()
{
    // Without a layout there is no page number to tell, and the bar counts the rows measured;
    // during a print-out it counts pages, and at rest -1 hides it.
    if (!layout_) {
        indicator_->setText(QString());
        showProgress(widths_ ? widths_->rowsDone() : 0, content_.rows.size());
        return;
    }
    indicator_->setText(PageIndicator(page_, layout_->pageCount()));
    if (run_)
        showProgress(run_->pagesPainted(), run_->pageTotal());
    else
        showProgress(-1, 0);
}

void frmPrintPreview::showProgress(int done, int total)
{
    const bool working = done >= 0;
    progress_->setVisible(working);
    cancel_->setVisible(working);
    if (working) {
        // A maximum of 0 would turn QProgressBar into a busy indicator, so it is at least 1.
        progress_->setRange(0, std::max(1, total));
        progress_->setValue(std::min(done, std::max(1, total)));
    }
}

void frmPrintPreview::updateCommands()
{
    const bool idle = layout_ && !run_;
    for (PreviewItem item :
         {PreviewItem::Print, PreviewItem::PrintSomePages, PreviewItem::PrintCurrentPage})
        actions_.at(int(item))->setEnabled(idle);
    showPage();
}

// A last page of 0 sets no upper limit of its own. Asked for 3 to 8 with 5 to 10 chosen in the
// dialog, the run gets 5 to 8; asked for 1 to 0 with 2 to 4 chosen, 2 to 4. The first portion is
// painted at once, so a short print-out ends here without the timer.
void frmPrintPreview::printPages(int from, int to)
{
    if (!layout_ || run_)
        return;
    if (!ChoosePrinter(*printer_, this))
        return;
    // A range chosen in the printer dialog narrows the pages asked for.
    if (printer_->fromPage() > 0) {
        from = std::max(from, printer_->fromPage());
        to = to <= 0 ? printer_->toPage() : std::min(to, printer_->toPage());
    }
    run_ = std::make_unique<GridPrintRun>(content_, *printer_, from, to, widths_.get());
    if (run_->paint(kPrintCells))
        printDone();
    else
        steps_.start();
    updateCommands();
}

void frmPrintPreview::printDone()
{
    // The result is read before the run is destroyed, and the run is gone before layOutPages(),
    // which turns the print commands on again when none is left.
    const bool failed = run_->failed();
    run_.reset();
    // The printer dialog may have changed the page: the preview follows.
    layOutPages();
    if (failed)
        ShowErrorMsg(PrinterFailureText());
}

void frmPrintPreview::cancelWork()
{
    if (!layout_) {
        steps_.stop();
        close();
        return;
    }
    if (run_) {
        steps_.stop();
        run_->cancel();
        run_.reset();
        layOutPages();
    }
}

void frmPrintPreview::keyPressEvent(QKeyEvent *event)
{
    // Escape stops the work under way, else closes the preview.
    if (event->key() == Qt::Key_Escape) {
        if (!layout_ || run_)
            cancelWork();
        else
            close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmPrintPreview::printAll()
{
    printPages(1, 0);
}

void frmPrintPreview::printSomePages()
{
    // printPages() checks the same, but the range dialog would already have been shown.
    if (!layout_ || run_)
        return;
    int from = 1;
    int to = pageCount();
    if (printService().pageRange(pageCount(), from, to, this))
        printPages(from, to);
}

void frmPrintPreview::printCurrentPage()
{
    // 0 while the pages are not laid out; printPages() then returns at once.
    const int page = currentPage();
    printPages(page, page);
}

void frmPrintPreview::exit()
{
    close();
}

void frmPrintPreview::zoomIn()
{
    view_->zoom(1.25);
}

void frmPrintPreview::zoomOut()
{
    // 1 / 1.25 = 0.8 undoes one zoomIn(), unless a limit was met.
    view_->zoom(1 / 1.25);
}

void frmPrintPreview::fitInWindow()
{
    view_->fitInView();
}

void frmPrintPreview::firstPage()
{
    setCurrentPage(1);
}

void frmPrintPreview::previousPage()
{
    setCurrentPage(std::max(1, currentPage() - 1));
}

void frmPrintPreview::nextPage()
{
    setCurrentPage(std::min(pageCount(), currentPage() + 1));
}

void frmPrintPreview::lastPage()
{
    setCurrentPage(pageCount());
}
