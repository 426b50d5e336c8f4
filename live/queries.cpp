/*
 * Asks the analyser who it is and how it is configured before live polling starts. The frame link
 * functions send one request, read one reply and turn a failed write or a missing reply into false
 * or an empty text. The type ID found by IdentifyInstrument is stored in the link and decides
 * which firmware reply length and which minimum version apply, so it has to run before the
 * firmware check. The auxiliary settings go through an analyser session instead, where failures
 * are raised as errors.
 */
#include "live/queries.h"

#include "analyser/kelvragen.h"
#include "analyser/models.h"
#include "analyser/session.h"
#include "core/errors.h"
#include "core/translate.h"
#include "platform/error.h"

#include <QLocale>

namespace live {

namespace {

// The identify request, the firmware request and the memory read.
constexpr quint8 kCmdIdentifyHigh = 0x5A;
// The firmware request shares the high byte of the identify request, so only the low byte tells
// the two apart.
constexpr quint8 kCmdIdentifyLow = 0x00;
constexpr quint8 kCmdFirmwareLow = 0x01;
constexpr quint8 kCmdReadHigh = 0x5C;
constexpr quint8 kCmdReadLow = 0x00;
// The type ID the identify request is addressed to: any analyser.
constexpr quint8 kAnyType = 0xFF;
constexpr qint64 kCellPauseMs = 100;

// Joins the bytes at the given positions in the order given. The data must reach past the highest
// position, which is why the caller checks the reply's length first.
QString charsOf(const QByteArray &data, std::initializer_list<int> at)
{
    QString s;
    for (const int i : at)
        s += QChar(quint8(data[i]));
    return s;
}

// One read of the session's protocol object; a result other than success
// that the control did not raise is raised here, so that nothing half-read
// goes on.
QByteArray readDevice(KelvraGen &protocol, quint8 addr, qint32 device, qint64 start, qint16 count)
{
    QByteArray data;
    const qint32 result = protocol.ReadfromRelativeDevice(addr, device, start, count, data);
    if (result != 0)
        raiseError(result, QStringLiteral("Read of the analyser's memory failed"));
    return data;
}

} // namespace

const std::array<qint32, kCellCount> kCellCodeAddresses = {76, 142, 208, 340, 406,
                                                           472, 406, 472, 406, 472};

bool IdentifyInstrument(LiveLink &link)
{
    if (!link.PortOpen())
        return false;
    try {
        // The request goes to kAnyType because the link does not know the analyser's type yet.
        // When this fails, the link keeps the type ID it had.
        link.sendRequest(kAnyType, kCmdIdentifyLow, kCmdIdentifyHigh);
    } catch (const platform::Error &) {
        return false; // a line that cannot be written answers nothing
    }
    const Package reply = link.getOnePackage();
    if (reply.typeId == 0)
        return false;
    link.setInstrumentTypeId(reply.typeId);
    return true;
}

QString GetFirmwareVersion(LiveLink &link)
{
    try {
        link.askPackage(kCmdFirmwareLow, kCmdIdentifyHigh);
    } catch (const platform::Error &) {
        return QString(); // a line that cannot be written answers nothing
    }
    const Package reply = link.getOnePackage();
    const int n = SizeOFOne(reply);
    // A missing reply or one of another length ends here, so the fixed positions below are read
    // only from a reply of the expected length.
    if (n != firmwareReplyLengthOf(link.instrumentTypeId()))
        return QString();
    // Only some bytes belong to the version: from six bytes ABCDEF the text is ABE, and from seven
    // bytes ABCDEFG it is BCDG.
    if (n == 6)
        return charsOf(reply.data, {0, 1, 4});
    if (n == 7)
        return charsOf(reply.data, {1, 2, 3, 6});
    return QString();
}

bool CheckFirmware(LiveLink &link)
{
    const QString version = GetFirmwareVersion(link);
    const std::optional<float> minimum = minimumLiveFirmwareOf(link.instrumentTypeId());
    if (version.isEmpty() || !minimum)
        return false;
    // The analyser writes its version with a point, whatever the user's
    // locale says.
    bool ok = false;
    // Text that is not a number leaves ok false and is refused, as is a version below the minimum;
    // one equal to the minimum passes.
    const float value = QLocale::c().toFloat(version.trimmed(), &ok);
    return ok && value >= *minimum;
}

void clearLiveData(LiveLink &link, LiveRecord &record, bool keepCells)
{
    link.restartReceiver();
    if (!keepCells) {
        clearCellCodes(record);
        record.cellConfigRead = false;
    }
    clearMeasureRecord(record);
    clearRangeFlags(record);
    setReceivedFlags(record, false);
}

bool readCellConfig(LiveLink &link, LiveRecord &record)
{
    for (int cell = 0; cell < kCellCount; ++cell) {
        QByteArray data;
        data.append(char(0)); // the calibration memory
        // The request data is the memory selector, the cell's address and a count of one byte, in
        // this order.
        data.append(longToBytes(kCellCodeAddresses[size_t(cell)]));
        data.append(intToBytes(1));
        try {
            link.sendPackage(kCmdReadLow, kCmdReadHigh, data);
        } catch (const platform::Error &) {
            return false; // a line that cannot be written answers nothing
        }
        const Package reply = link.getOnePackage();
        if (SizeOFOne(reply) == 0)
            return false;
        // The code is stored before the clearing below, which is called with keepCells true; with
        // false, each pass would wipe the codes of this cell and those before it.
        record.cellCodes[size_t(cell)] = quint8(reply.data[0]);
        clearLiveData(link, record, true);
        link.port().sleepMs(kCellPauseMs);
    }
    return true;
}

quint8 getidfrominstrument(AnalyserSession &session)
{
    return session.identify(0);
}

std::array<AuxConfig, 2> readAuxConfig(AnalyserSession &session, quint8 typeId,
                                       InstrumentPtr &protocol)
{
    // The caller's pointer is replaced before the test, so after the error for an unsupported type
    // it is null.
    protocol = CreateInstrumentProtocol(typeId);
    if (!protocol)
        raiseError(kErrInstrumentNotSupported,
                   T(QStringLiteral("Instrnotsupp"), QStringLiteral("Instrument model not supported")));
    session.useModel(protocol->model());

    std::array<AuxConfig, 2> aux{};
    // The configuration memory is read in remote mode and the calibration memory after the return
    // to local mode, so the reads are split into two runs around the switch.
    session.setRemote(true);
    session.run([&aux](KelvraGen &p, quint8 addr) {
        for (int k = 0; k < 2; ++k) {
            // Each input has its own record: base is where record k starts, and the field offsets
            // are counted from there.
            const qint64 base = KelvraGen::AuxRecordOffset(k);
            // One read per field, decoded from the start of its reply.
            auto field = [&](int offset, qint32 type, qint16 count) {
                const QByteArray data =
                    readDevice(p, addr, KelvraGen::Configuration, base + offset, count);
                // Every reply holds just one field, so decoding starts at 0 each time; the length
                // is passed on for strings only.
                qint64 at = 0;
                return AnalyserCodec::Getfrombufferinc(data, type, at,
                                                       type == dtstring ? count : 0);
            };
            AuxConfig &a = aux[size_t(k)];
            a.inputType = field(KelvraGen::AuxInputType, dtbyte, 1).value<quint8>();
            a.decimals = field(KelvraGen::AuxDecimals, dtbyte, 1).value<quint8>();
            a.scaleStart = field(KelvraGen::AuxScaleStart, dtsingle, 4).toFloat();
            a.scaleEnd = field(KelvraGen::AuxScaleEnd, dtsingle, 4).toFloat();
            a.text1 = field(KelvraGen::AuxText1, dtstring, 8).toString();
            a.text2 = field(KelvraGen::AuxText2, dtstring, 6).toString();
            a.unitCode = field(KelvraGen::AuxUnitCode, dtbyte, 1).value<quint8>();
            a.valid = true; // read from the analyser: configured
        }
    });
    session.setRemote(false);
    session.run([&aux](KelvraGen &p, quint8 addr) {
        auto single = [&](qint64 offset) {
            const QByteArray data = readDevice(p, addr, KelvraGen::Calibration, offset, 4);
            qint64 at = 0;
            return AnalyserCodec::Getfrombufferinc(data, dtsingle, at).toFloat();
        };
        // Zero of input 1 and 2, then gain of input 1 and 2.
        for (int k = 0; k < 2; ++k)
            aux[size_t(k)].zero = single(KelvraGen::AuxZeroOffset(k));
        // By now each input has its scale, texts and zero; the gain completes it, after 14
        // configuration reads and 4 calibration reads in all.
        for (int k = 0; k < 2; ++k)
            aux[size_t(k)].gain = single(KelvraGen::AuxGainOffset(k));
    });
    return aux;
}

} // namespace live
