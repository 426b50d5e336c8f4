#include "reports/printservice.h"

#include "core/dbfile.h"
#include "reports/previewtexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

PrintService *g_service = nullptr;

} // namespace

QStringList QtPrintService::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

std::unique_ptr<QPrinter> QtPrintService::printer(const QString &name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::unique_ptr<QPrinter> QtPrintService::currentPrinter()
{
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

bool QtPrintService::printerDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrintService::pageSetupDialog(QPrinter &printer, QWidget *parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrintService::pageRange(int pageCount, int &from, int &to, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(PreviewText(PreviewItem::PrintRange));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(PreviewText(PreviewItem::SpecifyPages)));
    auto *pages = new QHBoxLayout;
    auto *first = new QSpinBox;
    auto *last = new QSpinBox;
    for (QSpinBox *box : {first, last})
        box->setRange(1, qMax(1, pageCount));
    first->setValue(qBound(1, from, qMax(1, pageCount)));
    last->setValue(qBound(1, to, qMax(1, pageCount)));
    pages->addWidget(first);
    pages->addWidget(new QLabel(QStringLiteral("-")));
    pages->addWidget(last);
    pages->addStretch();
    layout->addLayout(pages);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(PreviewText(PreviewItem::Ok), QDialogButtonBox::AcceptRole);
    buttons->addButton(PreviewText(PreviewItem::Cancel), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    from = qMin(first->value(), last->value());
    to = qMax(first->value(), last->value());
    return true;
}

PrintService &printService()
{
    static QtPrintService desktop;
    return g_service ? *g_service : desktop;
}

void setPrintService(PrintService *service)
{
    g_service = service;
}

bool ChoosePrinter(QPrinter &printer, QWidget *parent)
{
    if (!printService().printerDialog(printer, parent))
        return false;
    if (!RefusedAsDatabaseFile(printer.outputFileName()))
        return true;
    printer.setOutputFileName(QString());
    return false;
}
