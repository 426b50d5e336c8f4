#include "reports/frmprintpreview.h"

#include "core/errors.h"
#include "reports/previewtexts.h"
#include "reports/printservice.h"
#include "ui/windows.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>

frmPrintPreview::frmPrintPreview(GridPrintContent content, std::unique_ptr<QPrinter> printer,
                                 QWidget *parent)
    : QMainWindow(parent), content_(std::move(content)), printer_(std::move(printer))
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 700);
    preview_ = new QPrintPreviewWidget(printer_.get());
    setCentralWidget(preview_);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &frmPrintPreview::paintPages);
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &frmPrintPreview::showPage);
    indicator_ = new QLabel;
    statusBar()->addWidget(indicator_);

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
    add(file, PreviewItem::Exit, &frmPrintPreview::exit);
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

    Windows::track(this);
    translate();
    preview_->fitInView();
    preview_->updatePreview();
}

frmPrintPreview::~frmPrintPreview() = default;

void frmPrintPreview::translate()
{
    setWindowTitle(PreviewCaption());
    for (int i = 0; i < actions_.size(); ++i)
        if (actions_.at(i))
            actions_.at(i)->setText(PreviewText(PreviewItem(i)));
    showPage();
}

QAction *frmPrintPreview::action(int item) const
{
    return item >= 0 && item < actions_.size() ? actions_.at(item) : nullptr;
}

void frmPrintPreview::paintPages(QPrinter *printer)
{
    PrintGrid(content_, *printer);
}

int frmPrintPreview::pageCount() const
{
    return preview_->pageCount();
}

int frmPrintPreview::currentPage() const
{
    return preview_->currentPage();
}

void frmPrintPreview::setCurrentPage(int page)
{
    preview_->setCurrentPage(page);
    showPage();
}

QString frmPrintPreview::pageIndicator() const
{
    return indicator_->text();
}

void frmPrintPreview::showPage()
{
    indicator_->setText(PageIndicator(preview_->currentPage(), preview_->pageCount()));
}

bool frmPrintPreview::printPages(int from, int to)
{
    if (!printService().printerDialog(*printer_, this))
        return false;
    // A range chosen in the printer dialog narrows the pages asked for.
    if (printer_->fromPage() > 0) {
        from = std::max(from, printer_->fromPage());
        to = to <= 0 ? printer_->toPage() : std::min(to, printer_->toPage());
    }
    QString error;
    if (PrintGrid(content_, *printer_, from, to, &error))
        return true;
    ShowErrorMsg(error);
    return false;
}

void frmPrintPreview::printAll()
{
    printPages(1, 0);
}

void frmPrintPreview::printSomePages()
{
    int from = 1;
    int to = pageCount();
    if (printService().pageRange(pageCount(), from, to, this))
        printPages(from, to);
}

void frmPrintPreview::printCurrentPage()
{
    const int page = currentPage();
    printPages(page, page);
}

void frmPrintPreview::exit()
{
    close();
}

void frmPrintPreview::zoomIn()
{
    preview_->zoomIn();
}

void frmPrintPreview::zoomOut()
{
    preview_->zoomOut();
}

void frmPrintPreview::fitInWindow()
{
    preview_->fitInView();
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
