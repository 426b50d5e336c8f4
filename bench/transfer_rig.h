#pragma once

// What the transfer benchmarks share: the simulated analyser with wire
// timing on COM 5 of a program folder of their own, the link settings of a
// plain or an infrared line, Gas.mdb open, and the measure of one transfer
// operation (without a window) against the wire time of what it exchanged.
#include "bench/bench_home.h"
#include "bench/wire_bytes.h"
#include "core/database.h"
#include "core/linksettings.h"
#include "tools/sim/analysersim.h"
#include "transfer/transferoperation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <functional>

namespace bench {

class TransferRig {
public:
    // "--infrared" as the first argument asks for an infrared line.
    TransferRig(quint8 analyserType, int baud, int argc, char **argv)
        : analyser(analyserType, 0), baud_(baud),
          infrared_(argc > 1 && std::strcmp(argv[1], "--infrared") == 0)
    {
    }
    ~TransferRig()
    {
        gDB.close();
        analyser.stop();
    }

    bool infrared() const { return infrared_; }

    // Starts the analyser, lets `load` fill its memory, and makes the folder
    // and the link ready; false (with a message) when something failed.
    bool start(const std::function<void(sim::Analyser &)> &load)
    {
        if (!home.copyIn(transferFiles()))
            return false;
        QString error;
        if (!analyser.start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
            return false;
        }
        load(analyser);
        analyser.setWireBaud(baud_);
        if (!home.writeConfig(5, analyser.portPath(),
                              "Serialport=5\nBaudrate=" + QByteArray::number(baud_) + "\nAddr=0\n"))
            return false;
        ForgetLinkSettings();
        CurrentLinkSettings().infrared = infrared_;
        gDB.open(home.filePath(QStringLiteral("Gas.mdb")));
        std::printf("%s line\n", infrared_ ? "infrared" : "plain");
        return true;
    }

    // Runs one transfer operation (the pause after the port opening left
    // out) from its start to its outcome, and reports that time against the
    // wire time of every byte it exchanged (10 bits a byte; goal: at most
    // 1.10 x); true when it succeeded. It returns once the operation has
    // given the port back.
    bool measure(const QString &what, TransferKind kind,
                 const std::function<void(TransferOperation &)> &setUp = {})
    {
        auto *operation = new TransferOperation(kind);
        operation->setPortPause([](qint64) {});
        if (setUp)
            setUp(*operation);
        bool ended = false;
        QString status;
        double seconds = 0;
        QElapsedTimer timer;
        QObject::connect(operation, &TransferOperation::finished, [&](const TransferResult &r) {
            seconds = timer.nsecsElapsed() / 1e9;
            status = r.succeeded ? QStringLiteral("done") : QStringLiteral("failed: ") + r.details;
            ended = true;
        });
        analyser.clearRequests();
        timer.start();
        operation->start();
        while (!ended || TransferOperation::anyRunning()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        const QList<sim::Request> requests = analyser.requests();
        qint64 bytes = 0;
        const double wire = wireSeconds(requests, baud_, &bytes);
        std::printf("%s at %d Bd: %lld requests, %lld bytes\n"
                    "  took %.2f s; wire time %.2f s -> %.3f x (goal <= 1.10 x)%s\n"
                    "  the simulator's turnaround: %.0f us a request\n"
                    "  %s\n",
                    qPrintable(what), baud_, qlonglong(requests.size()), qlonglong(bytes), seconds,
                    wire, seconds / wire, seconds / wire <= 1.10 ? "" : "  ABOVE 1.10",
                    analyser.meanTurnaroundUs(), qPrintable(status));
        return status == QLatin1String("done");
    }

    BenchHome home;
    sim::Analyser analyser;

private:
    int baud_;
    bool infrared_;
};

} // namespace bench
