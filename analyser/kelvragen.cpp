/*
 * Supplies the family-dependent offsets of the analyser's sectors and turns memory, mode and clock
 * operations into requests on the linked control. Each request first obtains the control through
 * control(), packs its arguments in wire order with Appendinbuffer, and hands back the control's
 * result code. The two reading requests fetch their reply from LastRcvFrame once SendFrame has
 * returned 0. linktoquilinkctrl must therefore be called before any request.
 */
#include "analyser/kelvragen.h"

#include "analyser/quilinklink.h"
#include "platform/error.h"

namespace {

const QString kSource = QStringLiteral("Cindral");

} // namespace

// Stores a reference, not a copy, so the model row must outlive this object.
KelvraGen::KelvraGen(const KelvraModel &model) : model_(model) {}

std::unique_ptr<KelvraGen> KelvraGen::create(quint8 typeCode)
{
    const KelvraModel *m = findKelvraModel(typeCode);
    return m ? std::make_unique<KelvraGen>(*m) : nullptr;
}

qint64 KelvraGen::CellCodeOffset(int cell) const
{
    // Looked up rather than computed, because the spacing is uneven: the steps are 66 bytes except
    // for 132 between cells 3 and 4.
    static const qint64 first[10] = {76, 142, 208, 340, 406, 472, 406, 472, 406, 472};
    static const qint64 second[10] = {76, 142, 208, 340, 406, 472, 538, 604, 670, 736};
    if (cell < 1 || cell > 10)
        throw platform::Error(ErrSubscript, QStringLiteral("Subscript out of range"), kSource);
    return (family() == AnalyserFamily::Second ? second : first)[cell - 1];
}

qint64 KelvraGen::AuxDecimalsOffset(int k) const
{
    // Inputs lie 40 bytes apart: k = 1 gives 1189 for the first family and 1209 for the others'
    // branch, one byte into the record at AuxRecordOffset(1).
    return (family() == AnalyserFamily::Second ? 1169 : 1149) + 40 * k;
}

// ---- requests -----------------------------------------------------------

QuilinkLink &KelvraGen::control() const
{
    if (!link_)
        throw platform::Error(ErrNoObject,
                              QStringLiteral("Object variable or With block variable not set"),
                              kSource);
    return *link_;
}

qint32 KelvraGen::SetRemLoc(quint8 addr, qint32 mode)
{
    QuilinkLink &ctrl = control();
    QByteArray data;
    Appendinbuffer(data, mode, dtbyte);
    return ctrl.SendTXFrame_wresponse(addr, 0xDF, 0x02, data);
}

qint32 KelvraGen::StartWriteTransaction(quint8 addr, qint32 value)
{
    QuilinkLink &ctrl = control();
    QByteArray data;
    Appendinbuffer(data, value, dtbyte);
    return ctrl.SendTXFrame_wresponse(addr, 0xDF, 0x01, data);
}

qint32 KelvraGen::EndWriteTransaction(quint8 addr)
{
    return control().SendTXFrame_wresponse(addr, 0xDF, 0x00, QByteArray());
}

qint32 KelvraGen::WritetoRelativeDevice(quint8 addr, qint32 device, qint64 start,
                                        const QByteArray &data)
{
    QuilinkLink &ctrl = control();
    QByteArray request;
    // The order of the appends is the layout of the request: device, start offset, then the bytes
    // to write.
    Appendinbuffer(request, device, dtbyte);
    Appendinbuffer(request, start, dtdword);
    Appendinbuffer(request, data, dtbytearray);
    return ctrl.SendTXFrame_wresponse(addr, 0xDC, 0x00, request);
}

qint32 KelvraGen::ReadfromRelativeDevice(quint8 addr, qint32 device, qint64 start, qint16 count,
                                         QByteArray &data)
{
    QuilinkLink &ctrl = control();
    QByteArray request;
    Appendinbuffer(request, device, dtbyte);
    Appendinbuffer(request, start, dtdword);
    Appendinbuffer(request, count, dtword);
    const qint32 result = ctrl.SendFrame(addr, 0x5C, 0x00, request);
    // The reply is taken at once, before another request on the same control can replace the last
    // received frame.
    if (result == 0)
        data = ctrl.LastRcvFrame();
    return result;
}

qint32 KelvraGen::WriteRTCClock(quint8 addr, const QDateTime &when)
{
    QuilinkLink &ctrl = control();
    const QDate d = when.date();
    const QTime t = when.time();
    QByteArray request;
    Appendinbuffer(request, d.day(), dtbyte);
    Appendinbuffer(request, d.month(), dtbyte);
    // The last two digits of the year as written in decimal.
    const QString year = QString::number(d.year());
    // 2005 gives "05" and so 5. The request carries no seconds.
    Appendinbuffer(request, year.right(2).toInt(), dtbyte);
    Appendinbuffer(request, t.hour(), dtbyte);
    Appendinbuffer(request, t.minute(), dtbyte);
    return ctrl.SendTXFrame_wresponse(addr, 0xDE, 0x00, request);
}

qint32 KelvraGen::ReadRTCClock(quint8 addr, QDateTime &when)
{
    QuilinkLink &ctrl = control();
    const qint32 result = ctrl.SendFrame(addr, 0x5E, 0x00, QByteArray());
    if (result != 0)
        return result;
    const QByteArray reply = ctrl.LastRcvFrame();
    // Guards the reads up to index 4 below; bytes beyond the fifth are ignored, and on the error
    // `when` keeps its value.
    if (reply.size() < 5)
        throw platform::Error(
            ErrSubscript,
            QStringLiteral("The analyser's clock reply holds %1 bytes where 5 were expected")
                .arg(reply.size()),
            kSource);
    // The reply runs day, month, year, hour, minute, while the call takes the year first: 7, 3,
    // 24, 14, 5 is passed as 24, 3, 7, 14, 5. The casts keep bytes above 127 from turning negative
    // where char is signed.
    when = analyserDateTime(quint8(reply.at(2)), quint8(reply.at(1)), quint8(reply.at(0)),
                            quint8(reply.at(3)), quint8(reply.at(4)));
    return result;
}
