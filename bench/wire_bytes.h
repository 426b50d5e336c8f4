#pragma once

#include "tools/sim/analysersim.h"

#include <QtGlobal>

// Bytes on the wire of one request and its reply, as the simulated analyser
// received it: a frame is 9 bytes and its data; a read is answered with the
// bytes asked for, an identification or a write status with one data byte,
// a write with a one-byte acknowledgement.
inline qint64 wireBytes(const sim::Request &r)
{
    const qint64 request = 9 + r.data.size();
    switch (r.command()) {
    case 0x5C00: {
        const int count = quint8(r.data.at(5)) | quint8(r.data.at(6)) << 8;
        return request + 9 + count;
    }
    case 0x5A00:
    case 0x5A03:
        return request + 10;
    default:
        return request + 1;
    }
}

// The wire time in seconds of every request the analyser received and its
// reply, at 10 bits a byte.
inline double wireSeconds(const QList<sim::Request> &requests, int baud, qint64 *bytes = nullptr)
{
    qint64 total = 0;
    for (const sim::Request &r : requests)
        total += wireBytes(r);
    if (bytes)
        *bytes = total;
    return double(total) * 10.0 / baud;
}
