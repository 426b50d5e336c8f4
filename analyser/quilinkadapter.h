#pragma once

#include "analyser/quilinklink.h"

class Quilink;

// The Quilink control of a window as the protocol object and the
// identification use it. Every call goes to the control unchanged, with its
// results and raised errors.
class QuilinkAdapter : public QuilinkLink {
public:
    explicit QuilinkAdapter(Quilink &control) : q_(control) {}

    qint32 Defineflow(quint8 addr, quint8 typeId) override;
    qint32 Releaseflow(quint8 addr) override;
    qint32 SendFrame(quint8 addr, quint8 cmdh, quint8 cmdl, const QByteArray &data) override;
    qint32 SendTXFrame_wresponse(quint8 addr, quint8 cmdh, quint8 cmdl,
                                 const QByteArray &data) override;
    QByteArray LastRcvFrame() const override;

    Quilink &control() const { return q_; }

private:
    Quilink &q_;
};
