#pragma once

#include "analyser/livepackage.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The decoders of the live frames: they take the values out of a received
// frame into the live measure record, the cell codes or the diagnostic
// table, set the frame kind's received flag, and for status frames give the
// analyser's status as text. Two frame sets: the extended set (listening,
// and analysers of type 12 and 13 polled as master) and the basic set (the
// other analysers polled as master).
namespace live {

constexpr int kCellCount = 10;
constexpr int kRangeCount = 31;
constexpr int kRangeBlocks = 4;
constexpr int kReceivedFlags = 6;

// A value and the parameter code it belongs to.
template <typename T> struct LiveSlot {
    T value = 0;
    T code = 0;
};

// The latest decoded value of every live quantity; each frame kind
// overwrites only its own fields. Readers take a slot by its place, not by
// searching the codes.
struct LiveMeasure {
    QDateTime timeStamp; // when the latest measures frame was decoded
    quint8 typeId = 0;   // header type ID of the latest measures frame
    float pressure = 0;  // barometric pressure (the frame's float / 10)
    LiveSlot<float> slot1, slot2, slot4, slot5, slot6, slot7, slot138, slot9;
    LiveSlot<float> slot80;
    qint16 statusWord1 = 0;      // during an autozero (instrument state 0): its count
    qint16 statusWord2 = 0;      // shown with "Stand By", watched by the autozero
    float statusFloat = 0;       // read by nothing
    LiveSlot<float> slot61;      // the value times 10, as a whole number
    quint8 instrumentState = 0;  // 1 stand-by
    LiveSlot<qint16> slot60;     // the value times 10
    quint8 autozeroCount = 0;
    quint8 autozeroFlag = 0;     // 1 while the analyser runs an autozero
    LiveSlot<float> slot22, slot23, slot24, slot12;
    LiveSlot<float> slot3;
    LiveSlot<double> slot253, slot252; // the auxiliary inputs
    LiveSlot<float> slot15, slot131;   // basic set; read by nothing
    bool statusHold = false; // Autozero or Stand By: nothing is stored meanwhile
};

// Everything the decoders write; the live window keeps one for its life.
struct LiveRecord {
    LiveMeasure measure;
    // Element N-1: the gas code of cell N.
    std::array<quint8, kCellCount> cellCodes{};
    bool cellConfigRead = false;
    std::array<qint32, kRangeCount> rangeTable{};
    std::array<bool, kRangeBlocks> rangeFlags{};
    // One per frame kind: 0 measures, 1 status, 2 second status (extended),
    // 3 8A02, 4 8700; nothing sets 5.
    std::array<bool, kReceivedFlags> receivedFlags{};
};

// The resets of the acquisition engine, piece by piece.
void clearMeasureRecord(LiveRecord &record); // the whole LiveMeasure, statusHold too
void clearCellCodes(LiveRecord &record);
void clearReceivedFlags(LiveRecord &record); // flags 0 to 4
void clearRangeFlags(LiveRecord &record);
void setReceivedFlags(LiveRecord &record, bool value); // all six

// Completion tests: the extended set is complete with flags 0 to 4 and the
// cell codes known, the basic set with flags 0 and 1 and the cell codes.
bool allPackagesReceived(const LiveRecord &record);
bool basicPackagesReceived(const LiveRecord &record);

// The analyser's status as its status frames tell it: an autozero (with
// its count), stand-by (with the second status word) or measuring. The live
// window shows it in its status bar (live/statustext.h).
struct AnalyserStatus {
    enum Kind { Autozero, StandBy, Measure };
    Kind kind = Measure;
    int number = 0;
    friend bool operator==(const AnalyserStatus &a, const AnalyserStatus &b)
    {
        return a.kind == b.kind && a.number == b.number;
    }
};

// What decoding a frame came to.
enum class DecodeResult {
    Decoded,        // every field taken, the frame's flag set
    UnknownCommand, // no decoder of the set in use for the frame's command
    Malformed,      // data too short, or a value that does not fit its field:
                    // the fields before it keep their new values, no flag set
};
struct Decoding {
    DecodeResult result = DecodeResult::UnknownCommand;
    // The analyser status, when the frame tells it anew.
    std::optional<AnalyserStatus> status;
    bool ok() const { return result == DecodeResult::Decoded; }
};

// The dispatch key of a frame: cmdh x 255 + cmdl (so 80FF meets 8100).
int dispatchKey(const Package &package);

// Decode one good frame with the decoder its command chooses; `now` is the
// time stamp a measures frame gives the record. Both sets decode the four
// diagnostic blocks (8F00 to 8C00), which have one layout: the diagnostic
// does not choose a set.
Decoding dispatchExtendedPackage(const Package &package, LiveRecord &record, const QDateTime &now);
Decoding dispatchBasicPackage(const Package &package, LiveRecord &record, const QDateTime &now);

// The decoders, one per frame kind.
Decoding decodeMeasurePackage(const Package &package, LiveRecord &record, const QDateTime &now);      // 8600
Decoding decodeStatusPackage(const Package &package, LiveRecord &record);                             // 8100
Decoding decodeStatus2Package(const Package &package, LiveRecord &record);                            // 8500
Decoding decodeExtraPackage(const Package &package, LiveRecord &record);                              // 8A02
Decoding decodeSinglePackage(const Package &package, LiveRecord &record);                             // 8700
Decoding decodePressurePackage(const Package &package, LiveRecord &record);                           // 8A00
Decoding decodeRangePackage(const Package &package, LiveRecord &record, int block);                   // 8F00 .. 8C00
Decoding decodeMeasurePackageBasic(const Package &package, LiveRecord &record, const QDateTime &now); // 8100
Decoding decodeStatusPackageBasic(const Package &package, LiveRecord &record);                        // 8500

// The analyser status of the record; sets statusHold (autozero or
// stand-by: nothing is stored meanwhile).
AnalyserStatus analyserStatus(LiveMeasure &measure);

// The scaled whole-number form of a value (codes 60 and 61) from its four
// bytes: the value times 10, rounded half to even, as a signed 16-bit
// pattern; the analyser's float error marker becomes the 16-bit one. Empty
// when the result does not fit 16 bits.
std::optional<qint16> scaledInteger(const QByteArray &bytes, int at);

} // namespace live
