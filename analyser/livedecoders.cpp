/*
 * Turns the data bytes of received live frames into values in a LiveRecord. A dispatcher picks a
 * decoder from the frame's command, the decoder takes its fields out under bounds checks, and the
 * result says decoded, malformed or unknown. The record is shared between frames: its flags
 * remember which kinds have come, and the extended set's two status frames each rely on fields of
 * the other before a status is given.
 */
#include "analyser/livedecoders.h"


#include <cmath>
#include <initializer_list>

namespace live {

namespace {

// Dispatch keys of the commands the decoders know (cmdh x 255 + cmdl).
constexpr int key(int cmdh, int cmdl)
{
    // 8A00 gives 138 x 255 = 35190 and 8A02 gives 35192. Keys used in one switch must stay
    // distinct.
    return cmdh * 255 + cmdl;
}
constexpr int kKey8100 = key(0x81, 0x00);
constexpr int kKey8500 = key(0x85, 0x00);
constexpr int kKey8600 = key(0x86, 0x00);
constexpr int kKey8700 = key(0x87, 0x00);
constexpr int kKey8A00 = key(0x8A, 0x00);
constexpr int kKey8A02 = key(0x8A, 0x02);
constexpr int kKey8C00 = key(0x8C, 0x00);
constexpr int kKey8D00 = key(0x8D, 0x00);
constexpr int kKey8E00 = key(0x8E, 0x00);
constexpr int kKey8F00 = key(0x8F, 0x00);

// The received flags of the frame kinds.
enum Flag { MeasuresFlag = 0, StatusFlag = 1, Status2Flag = 2, ExtraFlag = 3, SingleFlag = 4 };

// Reads the fields of one frame's data, each only when the data hold it and
// its value fits; a reader that returns false leaves its target as it was.
class Fields {
public:
    explicit Fields(const Package &package) : d_(package.data) {}

    bool slot(int at, LiveSlot<float> &s, int code) const
    {
        if (!has(at, 4))
            return false;
        s.value = bytesToSingle(d_, at);
        s.code = float(code);
        return true;
    }
    bool single(int at, float &out) const
    {
        if (!has(at, 4))
            return false;
        out = bytesToSingle(d_, at);
        return true;
    }
    bool byte(int at, quint8 &out) const
    {
        if (!has(at, 1))
            return false;
        out = quint8(d_[at]);
        return true;
    }
    // A word into a 16-bit signed field: 32768 or more does not fit.
    bool word(int at, qint16 &out) const
    {
        if (!has(at, 2))
            return false;
        const qint32 w = bytesToWord(d_, at);
        if (w > 32767)
            return false;
        out = qint16(w);
        return true;
    }
    bool auxSlot(int at, LiveSlot<double> &s, int code) const
    {
        if (!has(at, 4))
            return false;
        s.value = double(bytesToLong(d_, at));
        s.code = double(code);
        return true;
    }
    bool scaled(int at, qint16 &out) const
    {
        // scaledInteger reads four bytes without a bounds test of its own, so this test has to
        // come first.
        if (!has(at, 4))
            return false;
        const std::optional<qint16> v = scaledInteger(d_, at);
        if (!v)
            return false;
        out = *v;
        return true;
    }
    // An unsigned 32-bit value into a signed 32-bit field.
    bool unsigned31(int at, qint32 &out) const
    {
        if (!has(at, 4))
            return false;
        const qint64 u = bytesToUnsigned(d_, at);
        if (u > 0x7FFFFFFF)
            return false;
        out = qint32(u);
        return true;
    }

private:
    // Tests the upper end only; callers pass offsets from 0 up. A field may end at the last byte:
    // offset 24 and width 4 need 28 bytes. Short data are caught here before a converter can raise
    // kErrSubscript.
    bool has(int at, int width) const { return at + width <= d_.size(); }
    const QByteArray &d_;
};

Decoding decoded(LiveRecord &record, int flag, std::optional<AnalyserStatus> status = std::nullopt)
{
    record.receivedFlags[size_t(flag)] = true;
    return Decoding{DecodeResult::Decoded, std::move(status)};
}

Decoding malformed()
{
    return Decoding{DecodeResult::Malformed, std::nullopt};
}

// The header fields of a measures frame.
void stampMeasures(const Package &package, LiveMeasure &m, const QDateTime &now)
{
    // Runs before the floats are read, so a frame that proves too short has still moved the time
    // and type ID on.
    m.timeStamp = now;
    m.typeId = package.typeId;
}

// Consecutive floats from byte 0 on into the given slots.
struct FloatSlot {
    LiveSlot<float> *slot;
    int code;
};
// Stops at the first slot the data cannot fill. Eight targets need 32 bytes; with 30, the first
// seven are updated and the eighth keeps its old value, because 28 + 4 is more than 30.
bool floatsInOrder(const Fields &f, std::initializer_list<FloatSlot> targets)
{
    int at = 0;
    for (const FloatSlot &s : targets) {
        if (!f.slot(at, *s.slot, s.code))
            return false;
        at += 4;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------ resets

void clearMeasureRecord(LiveRecord &record)
{
    record.measure = LiveMeasure();
}

void clearCellCodes(LiveRecord &record)
{
    // cellConfigRead is not touched: while it is true, decodePressurePackage does not refill the
    // zeroed codes.
    record.cellCodes.fill(0);
}

void clearReceivedFlags(LiveRecord &record)
{
    for (int i = 0; i <= SingleFlag; ++i)
        record.receivedFlags[size_t(i)] = false;
}

void clearRangeFlags(LiveRecord &record)
{
    record.rangeFlags.fill(false);
}

void setReceivedFlags(LiveRecord &record, bool value)
{
    record.receivedFlags.fill(value);
}

bool allPackagesReceived(const LiveRecord &record)
{
    const auto &f = record.receivedFlags;
    return f[0] && f[1] && f[2] && f[3] && f[4] && record.cellConfigRead;
}

bool basicPackagesReceived(const LiveRecord &record)
{
    const auto &f = record.receivedFlags;
    // No decoder of the basic set sets cellConfigRead, so this stays false until the cell codes
    // are marked as known by other means.
    return f[0] && f[1] && record.cellConfigRead;
}

// ---------------------------------------------------------------- dispatch

int dispatchKey(const Package &package)
{
    return key(package.cmdh, package.cmdl);
}

namespace {

// The diagnostic blocks 8F00, 8E00, 8D00 and 8C00 (blocks 0 to 3).
Decoding decodeRangeByCommand(const Package &package, LiveRecord &record)
{
    switch (dispatchKey(package)) {
    case kKey8C00:
        return decodeRangePackage(package, record, 3);
    case kKey8D00:
        return decodeRangePackage(package, record, 2);
    case kKey8E00:
        return decodeRangePackage(package, record, 1);
    case kKey8F00:
        return decodeRangePackage(package, record, 0);
    default:
        return Decoding{};
    }
}

} // namespace

Decoding dispatchExtendedPackage(const Package &package, LiveRecord &record, const QDateTime &now)
{
    switch (dispatchKey(package)) {
    case kKey8100:
        return decodeStatusPackage(package, record);
    case kKey8500:
        return decodeStatus2Package(package, record);
    case kKey8600:
        return decodeMeasurePackage(package, record, now);
    case kKey8700:
        return decodeSinglePackage(package, record);
    case kKey8A00:
        return decodePressurePackage(package, record);
    case kKey8A02:
        return decodeExtraPackage(package, record);
    default:
        return decodeRangeByCommand(package, record);
    }
}

Decoding dispatchBasicPackage(const Package &package, LiveRecord &record, const QDateTime &now)
{
    // 8100 and 8500 name other frames here than in the extended set: measures and the single
    // status frame. Decoding with the wrong set can fill wrong slots without an error.
    switch (dispatchKey(package)) {
    case kKey8100:
        return decodeMeasurePackageBasic(package, record, now);
    case kKey8500:
        return decodeStatusPackageBasic(package, record);
    default:
        // The diagnostic blocks have one layout in both sets, and the
        // diagnostic runs whatever set the last start chose.
        return decodeRangeByCommand(package, record);
    }
}

// ------------------------------------------------------------ extended set

Decoding decodeMeasurePackage(const Package &package, LiveRecord &record, const QDateTime &now)
{
    LiveMeasure &m = record.measure;
    stampMeasures(package, m, now);
    if (!floatsInOrder(Fields(package), {{&m.slot1, 1}, {&m.slot2, 2}, {&m.slot4, 4},
                                         {&m.slot5, 5}, {&m.slot6, 6}, {&m.slot7, 7},
                                         {&m.slot138, 138}, {&m.slot9, 9}}))
        return malformed();
    return decoded(record, MeasuresFlag);
}

Decoding decodeStatusPackage(const Package &package, LiveRecord &record)
{
    const Fields f(package);
    LiveMeasure &m = record.measure;
    qint16 scaled61 = 0;
    // The chain stops at the first field that fails, so the order of the calls decides what a
    // short frame still updates. With the word at 23 the frame needs 25 data bytes; bytes 0 to 7
    // are not read.
    if (!f.slot(8, m.slot80, 80) || !f.word(12, m.statusWord1) || !f.single(14, m.statusFloat) ||
        !f.scaled(18, scaled61))
        return malformed();
    m.slot61 = {float(scaled61), 61.0f};
    if (!f.byte(22, m.instrumentState) || !f.word(23, m.statusWord2))
        return malformed();
    std::optional<AnalyserStatus> status;
    // The autozero flag and count come with the 8500 frame. Until one has arrived no status is
    // given and statusHold keeps its value.
    if (record.receivedFlags[Status2Flag])
        status = analyserStatus(m);
    return decoded(record, StatusFlag, status);
}

Decoding decodeStatus2Package(const Package &package, LiveRecord &record)
{
    const Fields f(package);
    LiveMeasure &m = record.measure;
    qint16 scaled60 = 0;
    if (!f.scaled(0, scaled60))
        return malformed();
    m.slot60 = {scaled60, 60};
    if (!f.byte(12, m.autozeroCount) || !f.byte(22, m.autozeroFlag) ||
        !f.auxSlot(23, m.slot253, 253) || !f.auxSlot(27, m.slot252, 252))
        return malformed();
    std::optional<AnalyserStatus> status;
    // Mirrors the test in decodeStatusPackage: after a reset of the flags, whichever frame comes
    // second gives the first status.
    if (record.receivedFlags[StatusFlag])
        status = analyserStatus(m);
    return decoded(record, Status2Flag, status);
}

Decoding decodeExtraPackage(const Package &package, LiveRecord &record)
{
    const Fields f(package);
    LiveMeasure &m = record.measure;
    // Bytes 12 to 15 carry nothing the record keeps.
    if (!f.slot(0, m.slot22, 22) || !f.slot(4, m.slot23, 23) || !f.slot(8, m.slot24, 24) ||
        !f.slot(16, m.slot12, 12))
        return malformed();
    return decoded(record, ExtraFlag);
}

Decoding decodeSinglePackage(const Package &package, LiveRecord &record)
{
    if (!Fields(package).slot(24, record.measure.slot3, 3))
        return malformed();
    return decoded(record, SingleFlag);
}

Decoding decodePressurePackage(const Package &package, LiveRecord &record)
{
    float raw = 0;
    if (!Fields(package).single(6, raw))
        return malformed();
    // A raw 10132.5 becomes 1013.25. It is stored before the cell codes are looked at, so it stays
    // even if they turn out to be missing.
    record.measure.pressure = raw / 10.0f;
    // The cell codes are taken once after a full reset.
    if (!record.cellConfigRead) {
        // The codes lie in bytes 10 to 19, so 20 data bytes are needed. On a shorter frame
        // cellConfigRead stays false and the next 8A00 frame tries again.
        if (package.data.size() < 10 + kCellCount)
            return malformed();
        for (int i = 0; i < kCellCount; ++i)
            record.cellCodes[size_t(i)] = quint8(package.data[10 + i]);
        record.cellConfigRead = true;
    }
    return Decoding{DecodeResult::Decoded, std::nullopt};
}

Decoding decodeRangePackage(const Package &package, LiveRecord &record, int block)
{
    const Fields f(package);
    // The table has 31 entries, one short of 4 x 8. Block 3 fills entries 24 to 30; an eighth
    // value would land past the end of the array. The block number is not checked and must be 0 to
    // 3.
    const int values = block == kRangeBlocks - 1 ? 7 : 8;
    for (int k = 0; k < values; ++k)
        if (!f.unsigned31(4 * k, record.rangeTable[size_t(8 * block + k)]))
            return malformed();
    record.rangeFlags[size_t(block)] = true;
    return Decoding{DecodeResult::Decoded, std::nullopt};
}

// --------------------------------------------------------------- basic set

Decoding decodeMeasurePackageBasic(const Package &package, LiveRecord &record, const QDateTime &now)
{
    LiveMeasure &m = record.measure;
    stampMeasures(package, m, now);
    // Unlike the extended set there is no slot4, so slot5 moves up to byte 8, and slot138 comes
    // before slot7.
    if (!floatsInOrder(Fields(package), {{&m.slot1, 1}, {&m.slot2, 2}, {&m.slot5, 5},
                                         {&m.slot6, 6}, {&m.slot138, 138}, {&m.slot7, 7},
                                         {&m.slot9, 9}, {&m.slot15, 15}}))
        return malformed();
    return decoded(record, MeasuresFlag);
}

Decoding decodeStatusPackageBasic(const Package &package, LiveRecord &record)
{
    const Fields f(package);
    LiveMeasure &m = record.measure;
    qint16 scaled = 0;
    if (!f.scaled(0, scaled))
        return malformed();
    m.slot60 = {scaled, 60};
    if (!f.scaled(4, scaled))
        return malformed();
    m.slot61 = {float(scaled), 61.0f};
    if (!f.slot(8, m.slot131, 131) || !f.slot(12, m.slot80, 80) || !f.slot(16, m.slot3, 3) ||
        !f.word(24, m.statusWord1) || !f.byte(31, m.instrumentState))
        return malformed();
    // One status frame suffices here, so each one gives a status. It does not carry autozeroFlag,
    // autozeroCount or statusWord2; analyserStatus takes these as the record holds them.
    return decoded(record, StatusFlag, analyserStatus(m));
}

// ------------------------------------------------------------------ status

AnalyserStatus analyserStatus(LiveMeasure &m)
{
    // Autozero is tested first and wins over stand-by: state 1 with autozeroFlag 1 and count 5
    // gives Autozero 5. Without the flag, state 0 and a statusWord1 of 12 give Autozero 12.
    if ((m.instrumentState == 0 && m.statusWord1 != 0) || m.autozeroFlag == 1) {
        m.statusHold = true;
        const int n = m.autozeroFlag == 1 ? int(m.autozeroCount) : int(m.statusWord1);
        return {AnalyserStatus::Autozero, n};
    }
    if (m.instrumentState == 1) {
        m.statusHold = true;
        return {AnalyserStatus::StandBy, int(m.statusWord2)};
    }
    m.statusHold = false;
    return {AnalyserStatus::Measure, 0};
}

std::optional<qint16> scaledInteger(const QByteArray &bytes, int at)
{
    const quint8 b0 = quint8(bytes[at]);
    const quint8 b2 = quint8(bytes[at + 2]);
    const quint8 b3 = quint8(bytes[at + 3]);
    // The analyser's float error marker becomes the 16-bit one (0x8F, code).
    if (b3 == 0x6F && b2 > 0x50)
        return qint16(0x8F00 + b0 - 65536);
    const float tenfold = bytesToSingle(bytes, at) * 10.0f;
    // NaN fails each comparison below and would otherwise reach the cast to qint16.
    if (!std::isfinite(tenfold))
        return std::nullopt;
    // Round half to even.
    double r = std::floor(double(tenfold));
    // 0.25 gives 2.5, and as 2 is even it stays 2; 0.75 gives 7.5 and goes to 8. For -0.25 the
    // floor is -3, which is odd, so the result is -2.
    const double rest = double(tenfold) - r;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    // 4000.0 scales to 40000 and becomes -25536, the same 16 bits read as signed.
    if (r >= 32768.0)
        r -= 65536.0;
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return qint16(r);
}

} // namespace live
