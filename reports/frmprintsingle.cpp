/*
 * Lets the user pick a printer and a font size and then prints a given list of text lines. The
 * constructor builds the controls, translates them and fills the lists; a selection enables the
 * buttons, and size changes end in applyFontSize(). Printer Setup and Print both go through
 * chosen(), which holds one QPrinter for the selected name, and the dialog is accepted after a
 * print-out that succeeds.
 */
#include "reports/frmprintsingle.h"

#include "core/errors.h"
#include "core/translate.h"
#include "reports/gridprint.h"
#include "reports/printservice.h"
#include "reports/selectedprint.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The font size a printer starts with.
constexpr int kPrinterFontSize = 10;

} // namespace

frmPrintSingle::frmPrintSingle(const QStringList &printerNames, QStringList lines, QWidget *parent)
    : QDialog(parent), lines_(std::move(lines))
{
    setObjectName(QStringLiteral("frmPrintSingle"));
    setWindowTitle(QStringLiteral("Available Printers"));
    auto *layout = new QVBoxLayout(this);
    lstPrinter_ = named(new QListWidget, "lstPrinter");
    layout->addWidget(lstPrinter_);
    auto *font = named(new QGroupBox(QStringLiteral("Font Selection")), "frmFont");
    auto *fontLayout = new QHBoxLayout(font);
    cmbFontSize_ = named(new QComboBox, "cmbFontSize");
    cmbFontSize_->setEditable(true);
    cmbFontSize_->setInsertPolicy(QComboBox::NoInsert);
    // The filter sits on the box and on its line edit, since a key press can reach either one.
    cmbFontSize_->installEventFilter(this);
    cmbFontSize_->lineEdit()->installEventFilter(this);
    fontLayout->addWidget(cmbFontSize_);
    txtPreview_ = named(new QLineEdit(QStringLiteral("ABCDabcd")), "txtPreview");
    txtPreview_->setReadOnly(true);
    fontLayout->addWidget(txtPreview_, 1);
    layout->addWidget(font);
    auto *buttons = new QHBoxLayout;
    cmdPrint_ = named(new QPushButton(QStringLiteral("Print")), "cmdPrint");
    cmdPrinterSetup_ = named(new QPushButton(QStringLiteral("Printer Setup")), "cmdPrinterSetup");
    cmdClose_ = named(new QPushButton(QStringLiteral("Close")), "cmdClose");
    // Enter in the font size box sets the size; it must not press a button.
    for (QPushButton *b : {cmdPrint_, cmdPrinterSetup_, cmdClose_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(lstPrinter_, &QListWidget::itemSelectionChanged, this, &frmPrintSingle::lstPrinter_Click);
    connect(cmbFontSize_, qOverload<int>(&QComboBox::activated), this,
            &frmPrintSingle::cmbFontSize_Click);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmPrintSingle::cmdPrint_Click);
    connect(cmdPrinterSetup_, &QPushButton::clicked, this, &frmPrintSingle::cmdPrinterSetup_Click);
    connect(cmdClose_, &QPushButton::clicked, this, &frmPrintSingle::cmdClose_Click);

    Windows::track(this);

    // Form_Load. The lists are filled after the translation: printer names
    // and sizes are no texts to translate.
    TranslateForm(this);
    cmdPrint_->setEnabled(false);
    cmdPrinterSetup_->setEnabled(false);
    lstPrinter_->addItems(printerNames);
    for (const char *size : {"6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16",
                             "18", "20", "22", "24", "30", "36", "42", "50", "58", "72"})
        cmbFontSize_->addItem(QString::fromLatin1(size));
    // Filling the empty box made its first entry, 6, current, so the size is set last.
    applyFontSize(kPrinterFontSize);
}

frmPrintSingle::~frmPrintSingle() = default;

void frmPrintSingle::translate() {}

bool frmPrintSingle::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == cmbFontSize_ || watched == cmbFontSize_->lineEdit())
        && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmbFontSize_KeyPress();
            // Swallows the key, so that the dialog and the box do nothing more with Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Writes the number back into the box as well, so that typed text such as " 012 " shows as 12.
// Setting the text this way does not emit activated, so cmbFontSize_Click() is not called again.
void frmPrintSingle::applyFontSize(int size)
{
    fontSize_ = size;
    cmbFontSize_->setCurrentText(QString::number(size));
    QFont f = txtPreview_->font();
    f.setPointSize(size);
    txtPreview_->setFont(f);
}

QString frmPrintSingle::chosenPrinter() const
{
    const QList<QListWidgetItem *> items = lstPrinter_->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Null when nothing is selected. The printer is replaced when it is needed under another name, not
// at the click: set up A, select B and come back, and A keeps its setup; press Setup or Print with
// B, and A is made anew next time.
QPrinter *frmPrintSingle::chosen()
{
    const QString name = chosenPrinter();
    if (name.isEmpty())
        return nullptr;
    if (!printer_ || printerName_ != name) {
        printer_ = printService().printer(name);
        printerName_ = name;
    }
    return printer_.get();
}

void frmPrintSingle::lstPrinter_Click()
{
    // Runs for a cleared selection too, which disables both buttons.
    const bool any = !chosenPrinter().isEmpty();
    cmdPrint_->setEnabled(any);
    cmdPrinterSetup_->setEnabled(any);
}

void frmPrintSingle::cmbFontSize_Click()
{
    cmbFontSize_KeyPress();
}

void frmPrintSingle::cmbFontSize_KeyPress()
{
    bool ok = false;
    const int size = cmbFontSize_->currentText().trimmed().toInt(&ok);
    // "12" gives 12; "10.5" is no whole number and "600" is above 500, so both bring back the last
    // size.
    applyFontSize(ok && size >= 1 && size <= 500 ? size : fontSize_);
}

void frmPrintSingle::cmdPrinterSetup_Click()
{
    if (QPrinter *printer = chosen())
        ChoosePrinter(*printer, this);
}

void frmPrintSingle::cmdPrint_Click()
{
    // The button is disabled without a selection, but this method can also be called directly.
    if (chosenPrinter().isEmpty()) {
        ShowErrorMsg(T(QStringLiteral("noprinterselected"), QStringLiteral("Printer not selected")));
        return;
    }
    QPrinter *printer = chosen();
    // Set beforehand for the case of no printer: the || then skips PrintTextLines(), and error
    // would otherwise be empty. On either failure the dialog stays open for another try.
    QString error = PrinterFailureText();
    if (!printer || !PrintTextLines(lines_, *printer, fontSize_, &error)) {
        ShowErrorMsg(error);
        return;
    }
    accept();
}

void frmPrintSingle::cmdClose_Click()
{
    reject();
}
