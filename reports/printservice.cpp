#include "reports/printservice.h"

#include "core/dbfile.h"
#include "platform/dialogs.h"
#include "platform/fileicons.h"
#include "reports/previewtexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

PrintService *g_service = nullptr;

// The files a name typed into the print dialog's file field reaches: Qt's
// check of the field opens the name as typed (a relative one in the current
// folder), and its print goes to the name in the home folder.
QStringList filesOfTypedName(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return {};
    if (!QDir::isRelativePath(typed))
        return {typed};
    return {QDir::current().absoluteFilePath(typed), QDir::home().absoluteFilePath(typed)};
}

// Qt's print dialog with the program's own handling of the file it prints
// into. Qt's check of that file, when the user prints, opens it for
// appending and closes it before anything else is asked: on one of the
// program's database files that drops the engine's locks on it. So the
// name is checked first, and refused with the program's message (the
// dialog stays open for another name); only a name that passes goes on to
// Qt's own checks (a folder, a file that cannot be written, a file that
// would be overwritten). The field's completer lists files by name, and
// its "..." button is the program's own file chooser, not Qt's.
void keepOffDatabaseFiles(QPrintDialog &dialog)
{
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!field)
        return; // a print dialog without a file to print into
    if (QCompleter *completer = field->completer())
        if (auto *files = qobject_cast<QFileSystemModel *>(completer->model()))
            files->setIconProvider(platform::fileIconsByName());

    if (auto *browse = dialog.findChild<QAbstractButton *>(QStringLiteral("fileBrowser"))) {
        QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, field] {
            const QFileInfo typed(QDir::home(), field->text());
            platform::FileRequest request;
            request.title = QCoreApplication::translate("QPrintDialog", "Print To File ...");
            request.initialFolder = typed.absolutePath();
            request.fileName = typed.fileName();
            const QString chosen = ChooseFileToWrite(request);
            if (chosen.isEmpty())
                return;
            field->setText(chosen);
            // The file printer, as Qt's own button chooses it: the last entry.
            if (auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->count() - 1);
        });
    }

    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    if (!buttons)
        return;
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, field] {
        if (field->isEnabled())
            for (const QString &file : filesOfTypedName(field->text()))
                if (RefusedAsDatabaseFile(file))
                    return;
        if (!QMetaObject::invokeMethod(&dialog, "_q_checkFields"))
            dialog.accept();
    });
}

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
    keepOffDatabaseFiles(dialog);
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
