#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class QWidget;

// The printers of the desktop and the printer dialogs, as one service that
// printing and the snapshot viewer ask. Nothing prints or opens a printer
// dialog by itself: tests install a service of their own whose "printers"
// write PDF files and whose dialogs answer from a script.
class PrintService {
public:
    virtual ~PrintService() = default;

    // The device names of the installed printers (empty when none).
    virtual QStringList printerNames() = 0;
    // A printer for an installed printer's name; nullptr for an unknown one.
    virtual std::unique_ptr<QPrinter> printer(const QString &name) = 0;
    // The system's current printer (its default one), for previews and
    // page set-ups; never nullptr.
    virtual std::unique_ptr<QPrinter> currentPrinter() = 0;
    // The printer dialog over a printer; false when the user cancelled.
    virtual bool printerDialog(QPrinter &printer, QWidget *parent) = 0;
    // The page set-up dialog over a printer; false when the user cancelled.
    virtual bool pageSetupDialog(QPrinter &printer, QWidget *parent) = 0;
    // The pages to print of a document of pageCount pages ("Print Some
    // Pages"); false when the user cancelled.
    virtual bool pageRange(int pageCount, int &from, int &to, QWidget *parent) = 0;
};

// The desktop service: Qt's printers and dialogs, and the program's page
// range dialog.
class QtPrintService : public PrintService {
public:
    QStringList printerNames() override;
    std::unique_ptr<QPrinter> printer(const QString &name) override;
    std::unique_ptr<QPrinter> currentPrinter() override;
    bool printerDialog(QPrinter &printer, QWidget *parent) override;
    bool pageSetupDialog(QPrinter &printer, QWidget *parent) override;
    bool pageRange(int pageCount, int &from, int &to, QWidget *parent) override;
};

// The printer dialog of the current service over a printer; false when the
// user cancelled, and when the file it prints into would be one of the
// program's database files, which is refused with a message and no longer
// the printer's file. The desktop's dialog refuses such a name itself,
// before anything opens the file, and stays open for another.
bool ChoosePrinter(QPrinter &printer, QWidget *parent);

// The current service: the Qt one unless another was installed.
PrintService &printService();
// Installs a service (not owned); nullptr restores the Qt one.
void setPrintService(PrintService *service);
