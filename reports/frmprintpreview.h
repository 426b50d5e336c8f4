#pragma once

#include "reports/gridprint.h"

#include <QMainWindow>
#include <QSet>
#include <QTimer>

#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QPrinter;
class PrintPageView;

// The print preview of a grid: the pages as they will print, with the
// menus File (Print, Print Some Pages, Print Current Page, Exit) and View
// (zoom, fit, page moves) and the page indicator "Page 2 of 5". Its own
// window, not modal; it owns its printer, whose page set-up it shows.
//
// A page is drawn when it is shown, and printed pages are drawn as they
// print: nothing holds the drawings of the pages. Long work goes in steps,
// the window drawing and answering between them, with a progress bar and
// Cancel in the status bar: reading the texts of a large grid to lay its
// pages out (the first page shows when they are read; Cancel, Escape or
// closing the window ends the preview) and printing many pages (Cancel or
// Escape stops the print-out; closing the window stops it too). A small
// grid is laid out, and printed, at once. Otherwise Escape and Ctrl+W close
// the window.
class frmPrintPreview : public QMainWindow {
    Q_OBJECT
public:
    frmPrintPreview(GridPrintContent content, std::unique_ptr<QPrinter> printer,
                    QWidget *parent = nullptr);
    ~frmPrintPreview() override;

    Q_INVOKABLE void translate();

    // The pages are laid out (every text read); until then there is none.
    bool isReady() const { return layout_ != nullptr; }
    // A print-out runs.
    bool isPrinting() const { return run_ != nullptr; }
    int pageCount() const;
    int currentPage() const;
    void setCurrentPage(int page);
    QString pageIndicator() const;
    QPrinter &printer() const { return *printer_; }
    PrintPageView *pageView() const { return view_; }
    // The pages the window has drawn so far (from 1).
    QSet<int> drawnPages() const { return drawn_; }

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
    // Cancel of the status bar: ends the preview while its pages are laid
    // out, stops a print-out.
    void cancelWork();

    // The menu actions, by the order of their texts (File, Print ... Last
    // Page; the range dialog's texts have none).
    QAction *action(int item) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void step();
    void layOutPages();
    void printPages(int from, int to);
    void printDone();
    void showProgress(int done, int total);
    void updateCommands();
    void showPage();

    GridPrintContent content_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<GridTextWidths> widths_;
    std::unique_ptr<GridPrintLayout> layout_;
    std::unique_ptr<GridPrintRun> run_;
    PrintPageView *view_;
    QLabel *indicator_;
    QProgressBar *progress_;
    QPushButton *cancel_;
    QList<QAction *> actions_;
    QTimer steps_;
    int page_ = 1;
    QSet<int> drawn_;
};
