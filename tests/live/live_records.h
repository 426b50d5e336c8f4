#pragma once

#include "analyser/livedecoders.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

// Live records as the decoders fill them from the frames an analyser sends:
// what the analyser measures, written into the frames of the extended or
// the basic set and decoded into the record.
struct AnalyserReading {
    QMap<int, float> values; // gases (1 .. 24) and the draught (80), as sent
    float flueGas = 0;       // °C (code 60)
    float ambient = 0;       // °C (code 61)
    float pressure = 0;      // hPa (extended set only)
    qint32 aux1 = 0;         // raw counts of the auxiliary inputs (extended set only)
    qint32 aux2 = 0;
    float of(int code) const { return values.value(code, 0.0f); }
};

using CellCodes = std::array<quint8, live::kCellCount>;

class FrameData {
public:
    explicit FrameData(int size) : bytes_(size, '\0') {}
    FrameData &f(int at, float v)
    {
        quint32 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian(bits, bytes_.data() + at);
        return *this;
    }
    FrameData &i32(int at, qint32 v)
    {
        qToLittleEndian(v, bytes_.data() + at);
        return *this;
    }
    FrameData &b(int at, quint8 v)
    {
        bytes_[at] = char(v);
        return *this;
    }
    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

inline live::Package liveFrame(quint8 cmdh, quint8 cmdl, const FrameData &data, quint8 typeId)
{
    live::Package p;
    p.start = 0x02;
    p.typeId = typeId;
    p.cmdh = cmdh;
    p.cmdl = cmdl;
    p.countLow = quint8(data.bytes().size());
    p.data = data.bytes();
    return p;
}

// One data set of the extended set (8600, 8100, 8500, 8A02, 8700 and, the
// first time after a reset, 8A00 with the cell codes) decoded into the
// record; a complete data set afterwards.
inline void decodeExtendedSet(live::LiveRecord &record, const AnalyserReading &r,
                              const CellCodes &cells, const QDateTime &now, quint8 typeId = 12)
{
    using namespace live;
    FrameData measures(32);
    const int order[] = {1, 2, 4, 5, 6, 7, 138, 9};
    for (int i = 0; i < 8; ++i)
        measures.f(4 * i, r.of(order[i]));
    FrameData pressure(20);
    pressure.f(6, r.pressure * 10.0f);
    for (int n = 0; n < kCellCount; ++n)
        pressure.b(10 + n, cells[size_t(n)]);
    const Package frames[] = {
        liveFrame(0x8A, 0x00, pressure, typeId),
        liveFrame(0x86, 0x00, measures, typeId),
        liveFrame(0x81, 0x00, FrameData(25).f(8, r.of(80)).f(18, r.ambient), typeId),
        liveFrame(0x85, 0x00, FrameData(31).f(0, r.flueGas).i32(23, r.aux1).i32(27, r.aux2), typeId),
        liveFrame(0x8A, 0x02,
                  FrameData(20).f(0, r.of(22)).f(4, r.of(23)).f(8, r.of(24)).f(16, r.of(12)),
                  typeId),
        liveFrame(0x87, 0x00, FrameData(28).f(24, r.of(3)), typeId),
    };
    for (const Package &p : frames)
        EXPECT_NE(dispatchExtendedPackage(p, record, now).result, DecodeResult::Malformed);
    EXPECT_TRUE(allPackagesReceived(record));
}

// One data set of the basic set (8100 and 8500); the cell codes as the
// start's cell read leaves them.
inline void decodeBasicSet(live::LiveRecord &record, const AnalyserReading &r,
                           const CellCodes &cells, const QDateTime &now, quint8 typeId = 14)
{
    using namespace live;
    record.cellCodes = cells;
    record.cellConfigRead = true;
    FrameData measures(32);
    const int order[] = {1, 2, 5, 6, 138, 7, 9, 15};
    for (int i = 0; i < 8; ++i)
        measures.f(4 * i, r.of(order[i]));
    EXPECT_TRUE(dispatchBasicPackage(liveFrame(0x81, 0x00, measures, typeId), record, now).ok());
    EXPECT_TRUE(dispatchBasicPackage(liveFrame(0x85, 0x00,
                                               FrameData(32).f(0, r.flueGas).f(4, r.ambient)
                                                   .f(12, r.of(80)).f(16, r.of(3)),
                                               typeId),
                                     record, now)
                    .ok());
    EXPECT_TRUE(basicPackagesReceived(record));
}
