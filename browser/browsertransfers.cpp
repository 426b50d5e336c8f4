/*
 * Holds one shared set of entries, created empty on first use, and picks a transfer's caller
 * window.
 */
#include "browser/browsertransfers.h"

#include "ui/frmMDI.h"

#include <QWidget>

BrowserTransfers &browserTransfers()
{
    static BrowserTransfers transfers;
    return transfers;
}

QWidget *TransferCaller(QWidget *window)
{
    if (frmMDI *frame = frmMDI::instance())
        return frame;
    return window ? window->window() : nullptr;
}
