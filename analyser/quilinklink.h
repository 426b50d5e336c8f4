#pragma once

#include <QByteArray>
#include <QtGlobal>

// What the analyser protocol object and the identification need of the
// Quilink control: flows, the two request kinds and the data of the last
// reply. An analyser session hands its control over through this interface
// (an adapter over the control, quilinkadapter.h), and tests hand over a
// recording double.
//
// Results are the control's 32-bit codes, 0 for success. A control that
// raises its errors (as the program keeps it) throws platform::Error instead
// of returning a failure code; callers let that pass.
class QuilinkLink {
public:
    virtual ~QuilinkLink() = default;

    virtual qint32 Defineflow(quint8 addr, quint8 typeId) = 0;
    virtual qint32 Releaseflow(quint8 addr) = 0;

    // A request: the analyser answers with an acknowledgement or data.
    virtual qint32 SendFrame(quint8 addr, quint8 cmdh, quint8 cmdl, const QByteArray &data) = 0;
    // A write command followed by the control's write-status request.
    virtual qint32 SendTXFrame_wresponse(quint8 addr, quint8 cmdh, quint8 cmdl,
                                         const QByteArray &data) = 0;

    // The data bytes of the last data reply (empty after an acknowledgement).
    virtual QByteArray LastRcvFrame() const = 0;
};
