/*
 * Passes the link interface through to a Quilink control held by reference and not owned, so the
 * control must outlive the adapter. The last reply lives in the control, not here.
 */
#include "analyser/quilinkadapter.h"

#include "quilink/quilink.h"

qint32 QuilinkAdapter::Defineflow(quint8 addr, quint8 typeId)
{
    return q_.Defineflow(addr, typeId);
}

qint32 QuilinkAdapter::Releaseflow(quint8 addr)
{
    return q_.Releaseflow(addr);
}

qint32 QuilinkAdapter::SendFrame(quint8 addr, quint8 cmdh, quint8 cmdl, const QByteArray &data)
{
    return q_.SendFrame(addr, cmdh, cmdl, data);
}

qint32 QuilinkAdapter::SendTXFrame_wresponse(quint8 addr, quint8 cmdh, quint8 cmdl,
                                             const QByteArray &data)
{
    return q_.SendTXFrame_wresponse(addr, cmdh, cmdl, data);
}

QByteArray QuilinkAdapter::LastRcvFrame() const
{
    return q_.LastRcvFrame();
}
