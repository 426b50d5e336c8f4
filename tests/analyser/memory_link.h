#pragma once

#include "analyser/imagebuilder.h"
#include "analyser/quilinklink.h"
#include "platform/error.h"

#include <QList>

// An analyser in memory behind the control interface: memory reads answer
// from the images of a builder, writes and mode switches are recorded. One
// reply can be cut short to see how the reader copes.
class MemoryLink : public QuilinkLink {
public:
    struct Request {
        quint8 cmdh, cmdl;
        int device = -1;
        qint64 start = 0;
        int count = 0;
        QByteArray data;
    };

    explicit MemoryLink(const AnalyserImageBuilder &images) : images_(images) {}

    QList<Request> requests;
    bool remote = false;
    int shortReplyAt = -1; // index into requests of a read answered short
    int shortReplyBytes = 0;

    qint32 Defineflow(quint8, quint8) override { return 0; }
    qint32 Releaseflow(quint8) override { return 0; }
    qint32 SendFrame(quint8, quint8 cmdh, quint8 cmdl, const QByteArray &data) override
    {
        Request r{cmdh, cmdl, -1, 0, 0, data};
        last_.clear();
        if (cmdh == 0x5C && cmdl == 0x00 && data.size() == 7) {
            r.device = quint8(data[0]);
            r.start = qint64(quint8(data[1])) | qint64(quint8(data[2])) << 8
                      | qint64(quint8(data[3])) << 16 | qint64(quint8(data[4])) << 24;
            r.count = quint8(data[5]) | quint8(data[6]) << 8;
            const QByteArray &image = images_.image(KelvraGen::Device(r.device));
            if (r.start + r.count > image.size())
                throw platform::Error(-2147220478, QStringLiteral("read past the device"));
            last_ = image.mid(r.start, r.count);
            if (requests.size() == shortReplyAt)
                last_.truncate(shortReplyBytes);
        }
        requests << r;
        return 0;
    }
    qint32 SendTXFrame_wresponse(quint8, quint8 cmdh, quint8 cmdl, const QByteArray &data) override
    {
        requests << Request{cmdh, cmdl, -1, 0, 0, data};
        if (cmdh == 0xDF && cmdl == 0x02)
            remote = !data.isEmpty() && data.at(0) == 1;
        last_ = QByteArray(1, '\0');
        return 0;
    }
    QByteArray LastRcvFrame() const override { return last_; }

    // The reads of one device, in order.
    QList<Request> reads(int device) const
    {
        QList<Request> out;
        for (const Request &r : requests)
            if (r.device == device)
                out << r;
        return out;
    }

private:
    const AnalyserImageBuilder &images_;
    QByteArray last_;
};
