#pragma once

#include "analyser/codec.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// The tag and measure records of an analyser's memory.
//
// The tag sector (device 2, 16384 bytes) holds 60 tag slots of 256 bytes
// from offset 1024 on: a tag is one boiler prepared for a visit. The measure
// sector (device 3, its size by model) holds measure slots of 64 bytes from
// offset 384 on; the measures of a tag form a chain, each record naming the
// slot of the next. All numbers are little-endian.

// ---- tag record ------------------------------------------------------------

constexpr qint32 kTagSectorStart = 1024;
constexpr qint16 kTagSlots = 60;      // tag slots of the sector
constexpr qint16 kMaxTags = 40;       // tags the analyser takes from the program
constexpr qint32 kTagRecordSize = 256;
constexpr quint8 kTagMark = 0x55;      // byte 0 of a slot that holds a tag
constexpr quint16 kNoMeasure = 65535;  // "no first measure" / "last measure"
constexpr int kTagTextSize = 18;       // a text field on the analyser
constexpr int kTagTextChars = 16;      // characters of it the program keeps

namespace TagField {
enum : qint32 {
    Mark = 0,           // byte
    Number = 1,         // byte, from 1 (not read)
    PlantCode = 2,      // text
    BoilerCode = 20,    // text
    ShortName = 38,     // text
    ShortAddress = 56,  // text
    ShortCity = 74,     // text
    Telephone = 92,     // text
    Operator = 110,     // text
    Param200 = 128,     // single
    Param205 = 132,     // eight int16: param:205 to param:212
    LeakType = 148,     // byte
    LeakLength = 149,   // byte
    LeakDiameter = 150, // byte
    Fuel = 151,         // byte
    RefO2CO = 152,      // int16, tenths
    RefO2Others = 154,  // int16, tenths
    Param201 = 156,     // int16
    Param202 = 158,     // int16
    Param213 = 160,     // byte
    Param214 = 161,     // byte
    Param215 = 162,     // byte
    Param217 = 163,     // byte
    FirstMeasure = 164, // word; 65535: no measure
    Param216 = 166,     // byte
    Param203 = 167,     // byte
    Param204 = 168,     // byte
    // Second family only:
    Param218 = 208, // byte
    Param219 = 209, // byte
    Param220 = 210, // byte
    Param221 = 212, // single
};
}

// ---- measure record --------------------------------------------------------

constexpr qint32 kMeasureSectorStart = 384;
constexpr qint32 kMeasureRecordSize = 64;
constexpr quint8 kFreeMeasure = 255; // status byte of a free slot

namespace MeasureField {
enum : qint32 {
    Status = 0,
    Day = 1,
    Month = 2,
    Year = 3, // two digits, see FullYear
    Hour = 4,
    Minute = 5,
    Gas1 = 6, // singles at 6, 10, ... 38 (layouts differ by family and place)
    FirstParam221 = 22, // first family, first measure of a tag: instead of Gas 5
    Param223 = 26,      // first family: instead of Gas 6
    FirstParam218 = 42, // first family, first measure: signed bytes 42 to 44
    Param222 = 45,      // first family: signed byte
    Param253 = 46,      // first family: single
    Param252 = 50,      // first family: single
    Param247 = 42,      // second family: signed byte
    Seconds = 43,       // second family: above 60 means no seconds
    Param248 = 46,      // second family: int16, tenths
    Param246 = 48,      // second family: int16, tenths
    Aux1 = 50,          // second family: int16
    Aux2 = 52,          // second family: int16
    Param80 = 54,       // single
    Param60 = 58,       // int16, tenths
    Param61 = 60,       // int16, tenths
    Next = 62,          // word: the next slot of the tag; 65535: last
};
}

// Offset of tag slot n in the tag image.
qint32 TagAddress(qint16 n);
// Offset of measure slot n in the measure image.
qint32 MeasureAddress(qint32 n);
// Whole measure slots in an image of the given size.
qint32 measureSlotsIn(qint64 imageSize);

// The date and time of measure slot n (seconds 0); for the first measure of
// a tag the starting date of its analysis. Reading outside the image raises
// an index error.
QDateTime TagDateFromBuffer(qint32 n, const QByteArray &measureImage);

// Why a chain of measures cannot be stored, and where it fails.
enum class ChainFaultKind {
    None,
    Outside, // a measure beyond the last slot of the measure sector
    NotRead, // a measure of the sector that was not read
    Loop,    // a measure that comes again in the chain
    Free,    // a measure slot marked free
    Shared,  // a measure that the chain of another tag reaches too
};
struct ChainFault {
    ChainFaultKind kind = ChainFaultKind::None;
    qint32 measure = 0;   // the measure at which the chain fails
    QList<qint16> others; // Shared: the other tags whose chains reach it
    bool operator==(const ChainFault &o) const
    {
        return kind == o.kind && measure == o.measure && others == o.others;
    }
};

// The chain of measures that begins at `first`, checked against the image:
// every slot must lie wholly inside the image, have been read, hold a
// record (not a free slot), and appear once. A chain that fails stops at
// the fault; it is then not to be stored.
struct MeasureChain {
    QList<qint32> indexes;
    ChainFault fault;
    bool ok() const { return fault.kind == ChainFaultKind::None; }
};
// Whether a measure slot of the image holds what the analyser holds (a
// download reads only part of the sector); empty: every slot wholly inside
// the image.
using MeasureSlotRead = std::function<bool(qint32 slot)>;
MeasureChain followMeasureChain(const QByteArray &measureImage, quint16 first,
                                const MeasureSlotRead &wasRead = {});

// The chains of the tags of one memory, each checked as followMeasureChain
// checks one, and against each other.
//
// Once two chains reach one record they go on together: a record has one
// next. In a memory that is whole every record is reached by one chain; a
// record that two chains reach is a merge point, where a pointer was
// changed: a damaged next of a record, or a damaged first measure of a tag.
// Which of the pointers into the merge point is the damaged one the memory
// does not tell: a wiped record and a wiped tag both point to slot 0, a
// garbage tag may point anywhere, and neither the slot order of the tags
// nor the length of the chains says which pointer was changed. So no chain
// can be given the records from the merge point on, and without them its
// analysis would be cut short. The rule:
//   1. every chain is walked on its own, to its last measure or to its own
//      fault (a measure outside the sector or not read, a free slot, a
//      measure that comes again);
//   2. each record counts the chains that reach it;
//   3. a chain with a record that another chain reaches too fails at the
//      first such record, naming every other tag whose chain reaches it;
//      otherwise it keeps what step 1 found.
// So the outcome does not depend on the order of the tags, every chain
// through a merge point is refused (a cycle that another chain runs into
// included), and a chain that nothing else touches is whole as before. A
// failed chain keeps the records it took before its fault.
struct ChainStart {
    qint16 tag;    // the tag slot
    quint16 first; // the tag's first measure
};
QList<MeasureChain> followMeasureChains(const QByteArray &measureImage,
                                        const QList<ChainStart> &starts,
                                        const MeasureSlotRead &wasRead = {});
