#pragma once

#include "core/datarow.h"

#include <QString>
#include <QVector>

#include <functional>

class QWidget;

// What the browser's windows start in the transfer window, which the browser
// does not know: the program fills these entries (program/registerwindows.cpp).
// A button whose entry is empty stays disabled.
struct BrowserTransfers {
    // The upload of the boilers selected for the next visits ("Send" of the
    // selected-boilers window): the caller stays disabled until the transfer
    // window closes; the boilers are the window's rows of
    // QuerySelecttoDownload, in order. Returns once the upload has started.
    std::function<void(QWidget *caller, const QString &operatorName,
                       const QVector<DataRow> &boilers)>
        sendtagselected;
    // The download of the analyser's fuel table ("Get from instrument" of the
    // fuels window). Returns once it has started; after a success the fuel
    // table is new (notice fuelsChanged).
    std::function<void(QWidget *caller)> getfuels;
};

BrowserTransfers &browserTransfers();

// The window a transfer of the browser disables while it runs: the main
// frame, or the given window's own top level when there is no frame.
QWidget *TransferCaller(QWidget *window);
