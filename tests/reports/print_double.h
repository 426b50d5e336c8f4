#pragma once

#include "reports/printservice.h"

#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>

// A print service for tests: installs itself for its lifetime. Its
// "printers" are Qt's PDF printer writing <folder>/<name>.pdf (the current
// printer writes current.pdf); its dialogs answer as the test set them and
// count how often they were asked.
class ScriptedPrinters : public PrintService {
public:
    explicit ScriptedPrinters(const QString &folder) : folder_(folder) { setPrintService(this); }
    ~ScriptedPrinters() override { setPrintService(nullptr); }

    QStringList installed;       // the names printerNames() gives
    bool acceptPrinterDialog = true;
    bool acceptPageSetup = true;
    bool acceptRange = true;
    int rangeFrom = 1, rangeTo = 1;
    // What the dialogs do to the printer when accepted.
    std::function<void(QPrinter &)> onPrinterDialog;
    std::function<void(QPrinter &)> onPageSetup;
    int printerDialogs = 0, pageSetups = 0, ranges = 0;

    QString pdfOf(const QString &name) const { return folder_ + QLatin1Char('/') + name + ".pdf"; }

    QStringList printerNames() override { return installed; }
    std::unique_ptr<QPrinter> printer(const QString &name) override
    {
        if (!installed.contains(name))
            return nullptr;
        return pdf(pdfOf(name));
    }
    std::unique_ptr<QPrinter> currentPrinter() override { return pdf(pdfOf("current")); }
    bool printerDialog(QPrinter &printer, QWidget *) override
    {
        ++printerDialogs;
        if (acceptPrinterDialog && onPrinterDialog)
            onPrinterDialog(printer);
        return acceptPrinterDialog;
    }
    bool pageSetupDialog(QPrinter &printer, QWidget *) override
    {
        ++pageSetups;
        if (acceptPageSetup && onPageSetup)
            onPageSetup(printer);
        return acceptPageSetup;
    }
    bool pageRange(int, int &from, int &to, QWidget *) override
    {
        ++ranges;
        from = rangeFrom;
        to = rangeTo;
        return acceptRange;
    }

private:
    static std::unique_ptr<QPrinter> pdf(const QString &path)
    {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(path);
        p->setPageSize(QPageSize(QPageSize::A4));
        return p;
    }
    QString folder_;
};
