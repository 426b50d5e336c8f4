#pragma once

#include "reports/gridprint.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;

// The print preview of a grid: the pages as they will print, with the
// menus File (Print, Print Some Pages, Print Current Page, Exit) and View
// (zoom, fit, page moves) and the page indicator "Page 2 of 5". Its own
// window, not modal; it owns its printer, whose page set-up it shows.
class frmPrintPreview : public QMainWindow {
    Q_OBJECT
public:
    frmPrintPreview(GridPrintContent content, std::unique_ptr<QPrinter> printer,
                    QWidget *parent = nullptr);
    ~frmPrintPreview() override;

    Q_INVOKABLE void translate();

    int pageCount() const;
    int currentPage() const;
    void setCurrentPage(int page);
    QString pageIndicator() const;
    QPrinter &printer() const { return *printer_; }
    QPrintPreviewWidget *previewWidget() const { return preview_; }

    // The menu commands. The print commands ask for the printer first
    // (the printer dialog) and show a printer's failure.
    void printAll();
    void printSomePages();
    void printCurrentPage();
    void exit();
    void zoomIn();
    void zoomOut();
    void fitInWindow();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    // The menu actions, by the order of their texts (File, Print ... Last
    // Page; the range dialog's texts have none).
    QAction *action(int item) const;

private:
    bool printPages(int from, int to);
    void paintPages(QPrinter *printer);
    void showPage();

    GridPrintContent content_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget *preview_;
    QLabel *indicator_;
    QList<QAction *> actions_;
};
