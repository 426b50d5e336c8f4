// Benchmark: a full download of analyses as a transfer operation, through
// its control and a pseudo-terminal, against the simulated analyser with
// wire timing at 9600 Bd: a full tag sector (60 tags) with 1,000 measures of
// a first-family analyser. The time from the start of the operation to its
// outcome (the pause after the port opening left out) is set against the
// wire time of every byte exchanged (10 bits a byte); the goal is at most
// 1.10 x.
//
//   bench-download [--infrared]   (default: a plain line)
#include "analyser/imagebuilder.h"
#include "bench/transfer_rig.h"
#include "core/database.h"
#include "tools/sim/simimages.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kTags = 60;
constexpr int kMeasures = 1000;
constexpr int kBaud = 9600;

AnalyserImageBuilder makeImages()
{
    AnalyserImageBuilder b(14); // 1017 measure slots
    int made = 0;
    for (int t = 0; t < kTags; ++t) {
        TagSpec tag;
        tag.plant = QStringLiteral("Plant %1").arg(t);
        tag.boiler = QStringLiteral("Boiler %1").arg(t % 3);
        tag.shortName = QStringLiteral("Name %1").arg(t);
        const int count = kMeasures / kTags + (t < kMeasures % kTags ? 1 : 0);
        QList<MeasureSpec> measures;
        for (int i = 0; i < count; ++i, ++made) {
            MeasureSpec m;
            m.when = QDateTime(QDate(2024, 1 + t % 12, 1 + t % 28), QTime(8, 0)).addSecs(60 * i);
            for (int g = 0; g < 9; ++g)
                m.gas[g] = float(made % 1000) / 8 + g;
            m.param80 = 1013.25f;
            m.param60 = qint16(i);
            measures << m;
        }
        b.addTag(tag, measures);
    }
    for (int cell = 1; cell <= 6; ++cell)
        b.setCellCode(cell, quint8(cell));
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    bench::TransferRig rig(14, kBaud, argc, argv);
    if (!rig.start([](sim::Analyser &a) { sim::loadImages(a, makeImages()); }))
        return 1;
    const bool done = rig.measure(
        QStringLiteral("download of %1 tags and %2 measures").arg(kTags).arg(kMeasures),
        TransferKind::Download);
    const int stored = gDB.value(QStringLiteral("SELECT COUNT(*) FROM tabMeasures")).toInt();
    std::printf("  %d measures stored\n", stored);
    return done && stored == kMeasures ? 0 : 1;
}
