// Benchmark: the upload of 40 boilers selected for the next visits and the
// download of a full fuel table (ten fuels), each a transfer operation
// through its control and a pseudo-terminal, against the simulated analyser
// with wire timing at 9600 Bd. The time of each operation (the pause after
// the port opening left out) is set against the wire time of every byte it
// exchanged (10 bits a byte); the goal is at most 1.10 x.
//
//   bench-upload [--infrared]   (default: a plain line)
#include "bench/transfer_rig.h"
#include "core/database.h"
#include "core/datarow.h"
#include "tools/sim/simfuels.h"

#include <QApplication>

#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    bench::TransferRig rig(10, kBaud, argc, argv);
    if (!rig.start([](sim::Analyser &a) { sim::loadFuels(a, fuels()); }))
        return 1;
    addBoilers();
    const QVector<DataRow> selection = SelectRows(QStringLiteral("SELECT * FROM QuerySelecttoDownload"));

    const bool uploaded = rig.measure(QStringLiteral("upload of 40 boilers"), TransferKind::Upload,
                                      [&](TransferOperation &upload) {
                                          upload.setUpload(QStringLiteral("Bench"), selection);
                                      });
    const bool downloaded = rig.measure(QStringLiteral("download of 10 fuels"), TransferKind::FuelTable);
    const int stored = gDB.value(QStringLiteral("SELECT COUNT(*) FROM tabFuels")).toInt();
    std::printf("  %d fuels stored\n", stored);
    return uploaded && downloaded && stored == kFuels ? 0 : 1;
}
