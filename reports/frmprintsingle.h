#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;

// "Available Printers": the printer chooser of the text print-out of
// selected measures. The user picks a printer (Print and Printer Setup are
// enabled by then) and a font size (from the list, or typed and confirmed
// with Enter; the sample text shows it), then prints the lines it was given.
class frmPrintSingle : public QDialog {
    Q_OBJECT
public:
    frmPrintSingle(const QStringList &printerNames, QStringList lines, QWidget *parent = nullptr);
    ~frmPrintSingle() override;

    Q_INVOKABLE void translate();

    // The dialog's events.
    void lstPrinter_Click();
    void cmbFontSize_Click();
    // Enter in the font size box: a whole number from 1 to 500 becomes the
    // font size; any other text is refused and the box shows the size again.
    void cmbFontSize_KeyPress();
    void cmdPrinterSetup_Click();
    void cmdPrint_Click();
    void cmdClose_Click();

    int fontSize() const { return fontSize_; }
    QListWidget *printerList() const { return lstPrinter_; }
    QComboBox *fontSizeBox() const { return cmbFontSize_; }
    QLineEdit *sample() const { return txtPreview_; }
    QPushButton *printButton() const { return cmdPrint_; }
    QPushButton *setupButton() const { return cmdPrinterSetup_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString chosenPrinter() const;
    // The printer of the chosen name, made when first needed and kept while
    // the choice stands (so that Printer Setup's changes are printed).
    QPrinter *chosen();
    void applyFontSize(int size);

    QStringList lines_;
    int fontSize_ = 10;
    QListWidget *lstPrinter_;
    QComboBox *cmbFontSize_;
    QLineEdit *txtPreview_;
    QPushButton *cmdPrint_;
    QPushButton *cmdPrinterSetup_;
    QPushButton *cmdClose_;
    std::unique_ptr<QPrinter> printer_;
    QString printerName_;
};
