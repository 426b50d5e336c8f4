// Benchmark: the upload of 40 boilers selected for the next visits and the
// download of a full fuel table (ten fuels), each through the transfer
// window, its control and a pseudo-terminal, against the simulated analyser
// with wire timing at 9600 Bd. The time of each operation (the pause after
// the port opening left out) is set against the wire time of every byte it
// exchanged (10 bits a byte); the goal is at most 1.10 x.
//
//   bench-upload [--infrared]   (default: a plain line)
#include "bench/bench_home.h"
#include "bench/wire_bytes.h"
#include "core/database.h"
#include "core/datarow.h"
#include "core/linksettings.h"
#include "tools/sim/analysersim.h"
#include "tools/sim/simfuels.h"
#include "transfer/frmadvance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr int kBoilers = 40;
constexpr int kFuels = 10;
constexpr int kBaud = 9600;

void addBoilers()
{
    for (int i = 0; i < kBoilers; ++i) {
        const QString plant = QStringLiteral("PLANT-%1").arg(i, 3, 10, QLatin1Char('0'));
        gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\", \"Short Name\", \"Short Address\", "
                                "\"Short City\", \"Telephone\") VALUES (?, ?, ?, ?, ?)"),
                 {plant, QStringLiteral("Customer %1").arg(i), QStringLiteral("Via Roma %1").arg(i),
                  QStringLiteral("Torino"), QStringLiteral("011 555 %1").arg(1000 + i)});
        gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                                "\"Select for download\") VALUES (?, 'BOILER-1', ?, 1)"),
                 {plant, i % kFuels});
    }
}

QList<sim::Fuel> fuels()
{
    QList<sim::Fuel> out;
    for (int n = 0; n < kFuels; ++n) {
        sim::Fuel f;
        f.name = QStringLiteral("Fuel %1").arg(n);
        f.formulaType = quint8(n % 4);
        f.park1 = 0.5f + float(n);
        f.parQnet = 40.0f + float(n);
        out << f;
    }
    return out;
}

// Runs one operation of a new transfer window and reports it against the
// wire time of what it exchanged; true when it ended with `done`.
bool measure(const char *what, sim::Analyser &analyser, const QString &done,
             const std::function<void(frmadvance &)> &operation)
{
    QPointer<frmadvance> window = new frmadvance;
    window->setPortPause([](qint64) {});
    analyser.clearRequests();
    QElapsedTimer timer;
    timer.start();
    operation(*window);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QString status = window->findChild<QLabel *>(QStringLiteral("lblinfo"))->text();
    const QList<sim::Request> requests = analyser.requests();
    qint64 bytes = 0;
    const double wire = wireSeconds(requests, kBaud, &bytes);
    std::printf("%s at %d Bd: %lld requests, %lld bytes\n"
                "  took %.2f s; wire time %.2f s -> %.3f x (goal <= 1.10 x)%s\n"
                "  status \"%s\"\n",
                what, kBaud, qlonglong(requests.size()), qlonglong(bytes), seconds, wire,
                seconds / wire, seconds / wire <= 1.10 ? "" : "  ABOVE 1.10", qPrintable(status));
    delete window.data();
    return status == done;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool infrared = argc > 1 && std::strcmp(argv[1], "--infrared") == 0;

    const bench::BenchHome dir;
    if (!dir.copyIn(bench::transferFiles()))
        return 1;

    sim::Analyser analyser{10, 0};
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    sim::loadFuels(analyser, fuels());
    analyser.setWireBaud(kBaud);

    if (!dir.writeConfig(5, analyser.portPath(),
                         "Serialport=5\nBaudrate=" + QByteArray::number(kBaud) + "\nAddr=0\n"))
        return 1;
    ForgetLinkSettings();
    CurrentLinkSettings().infrared = infrared;
    gDB.open(dir.filePath(QStringLiteral("Gas.mdb")));
    addBoilers();
    const QVector<DataRow> selection = SelectRows(QStringLiteral("SELECT * FROM QuerySelecttoDownload"));

    std::printf("%s line\n", infrared ? "infrared" : "plain");
    const bool uploaded = measure("upload of 40 boilers", analyser, QStringLiteral("Sending...Done"),
                                  [&](frmadvance &w) {
                                      QWidget caller;
                                      w.sendtagselected(&caller, QStringLiteral("Bench"), selection);
                                  });
    const bool downloaded = measure("download of 10 fuels", analyser, QStringLiteral("Receiving...Done"),
                                    [](frmadvance &w) {
                                        QWidget caller;
                                        w.getfuels(&caller);
                                    });
    const int stored = gDB.value(QStringLiteral("SELECT COUNT(*) FROM tabFuels")).toInt();
    std::printf("  %d fuels stored\n", stored);
    gDB.close();
    analyser.stop();
    return uploaded && downloaded && stored == kFuels ? 0 : 1;
}
