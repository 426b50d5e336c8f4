#pragma once

#include "analyser/memoryreader.h"

#include <QByteArray>

class KelvraGen;

// The writing of an analyser's memory: a whole tag sector image (the upload
// of boilers for a visit) in one write transaction of the analyser, every
// block one request through the protocol object. The caller owns the link
// and the analyser's mode (remote around the writing). Nothing is caught
// here: a request that fails ends the writing.
class AnalyserMemoryWriter {
public:
    // The observer's progress gets the image's length plus 200 as its
    // total, then the bytes of every block written.
    explicit AnalyserMemoryWriter(KelvraGen &instrument, ReadObserver observer = {});

    // Writes the image over the tag sector from its start: 27-byte blocks,
    // then the bytes left (22 for 16384), between the start and the end of
    // a write transaction.
    void writeTagSector(quint8 addr, const QByteArray &image);

private:
    KelvraGen &instrument_;
    ReadObserver observer_;
};
