/*
 * Performs the identify exchange as a fixed run of steps, each shielded on its own so that a
 * platform::Error in one cannot keep the later ones from running.
 */
#include "analyser/identify.h"

#include "analyser/quilinklink.h"
#include "platform/error.h"

namespace {

// Runs one step; a step the link refuses is passed over.
template <typename Step> void skipOnError(Step &&step)
{
    // Only platform::Error is swallowed; an exception of another type still leaves the step and
    // Request_ID.
    try {
        step();
    } catch (const platform::Error &) {
    }
}

} // namespace

qint32 Quilinkprot::Request_ID(QuilinkLink &ctrl, quint8 Addr, quint8 &id) const
{
    qint32 result = 0;
    skipOnError([&] { ctrl.Releaseflow(Addr); });
    skipOnError([&] { ctrl.Defineflow(Addr, IdentifyTypeId); });
    skipOnError([&] { result = ctrl.SendFrame(Addr, 0x5A, 0x00, QByteArray()); });
    if (result == 0) {
        const QByteArray reply = ctrl.LastRcvFrame();
        if (!reply.isEmpty())
            id = quint8(reply.at(0));
    }
    skipOnError([&] { ctrl.Releaseflow(Addr); });
    skipOnError([&] { ctrl.Defineflow(Addr, id); });
    return result;
}
