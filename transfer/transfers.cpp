/*
 * Entry points for the transfers: each loads the transfer window by its registered name and hands
 * it the calling window and the transfer's data. The window has to be registered under that name
 * beforehand.
 */
#include "transfer/transfers.h"

#include "transfer/frmadvance.h"
#include "ui/windows.h"

namespace {

const QString kTransferWindow = QStringLiteral("frmadvance");

frmadvance *transferWindow()
{
    // Null when the loaded window is no frmadvance; the callers then start nothing.
    return qobject_cast<frmadvance *>(Windows::load(kTransferWindow));
}

} // namespace

void DownloadAnalyses(QWidget *caller)
{
    if (frmadvance *w = transferWindow())
        w->getresults(caller);
}

void UploadSelectedBoilers(QWidget *caller, const QString &operatorName,
                           const QVector<DataRow> &boilers)
{
    if (frmadvance *w = transferWindow())
        w->sendtagselected(caller, operatorName, boilers);
}

void DownloadFuelTable(QWidget *caller)
{
    if (frmadvance *w = transferWindow())
        w->getfuels(caller);
}

void SetAnalyserClock(QWidget *caller)
{
    if (frmadvance *w = transferWindow())
        w->setclock(caller);
}

void RegisterTransferWindows()
{
    Windows::registerWindow(kTransferWindow, WindowKind::TopLevel, [] { return new frmadvance; });
}
