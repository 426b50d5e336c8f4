#include "transfer/transfers.h"

#include "transfer/frmadvance.h"
#include "ui/windows.h"

namespace {

const QString kTransferWindow = QStringLiteral("frmadvance");

frmadvance *transferWindow()
{
    return qobject_cast<frmadvance *>(Windows::load(kTransferWindow));
}

} // namespace

void DownloadAnalyses(QWidget *caller)
{
    if (frmadvance *w = transferWindow())
        w->getresults(caller);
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
