#pragma once

// The measures window's benchmarks: analyses of many measures stored in the
// benchmark's Gas.mdb, the window reloaded on one of them as the analysis
// selector does it, and the memory of the process.
#include "bench/analysis_rows.h"
#include "bench/bench_home.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/handover.h"
#include "measures/frmmeasures.h"
#include "platform/settingsstore.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {

// Inserts rows of one table through one prepared statement.
inline void insertRows(const char *table, const QVector<DataRow> &rows)
{
    if (rows.isEmpty())
        return;
    QSqlQuery q(gDB.handle());
    if (!q.prepare(insertSql(QString::fromLatin1(table), rows.first().columns()->names())))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const DataRow &row : rows) {
        const QVariantList values = rowValues(row);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
}

// The boiler of a second-family analyser and one analysis of it for each
// count, Group IDs 1, 2 ... in order.
inline void storeAnalyses(const QVector<int> &counts)
{
    Transaction t(gDB);
    gDB.exec(
        QStringLiteral("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES ('P1', 'Plant')"));
    gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                            "\"InstrumentID\", \"Tipo_Camino\", \"Diametro_Camino\", "
                            "\"Co2_to_use\", \"bws\", \"K_Vel\") "
                            "VALUES ('P1', 'B1', 0, 12, 1, 0.5, 1, 10, 0.84)"));
    insertRows("tabFuels", {naturalGasRow()});
    for (int g = 0; g < counts.size(); ++g) {
        DataRow group = analysisRow(true);
        group.setValue(QStringLiteral("Group ID"), g + 1);
        insertRows("tabGroups", {group});
        QVector<DataRow> measures = measureRows(counts.at(g));
        for (DataRow &m : measures)
            m.setValue(QStringLiteral("Group ID"), g + 1);
        insertRows("tabMeasures", measures);
    }
    t.commit();
}

// The benchmark's program folder made ready for the measures window: its
// files, the user's options kept in it, gDB open on its Gas.mdb with one
// analysis for each count (storeAnalyses) and their boiler handed over.
// False when the files could not be copied.
inline bool openMeasuresHome(const BenchHome &home, const QVector<int> &counts)
{
    platform::settings::setLocation(home.filePath(QStringLiteral("user-settings.ini")));
    if (!home.copyIn(transferFiles()))
        return false;
    gDecimalSep = QStringLiteral(".");
    FillPressureFactors();
    gDB.open(home.filePath(QStringLiteral("Gas.mdb")));
    storeAnalyses(counts);
    SetHandOverBoiler(QStringLiteral("P1"), QStringLiteral("B1"));
    return true;
}

// The resident memory of the process, in MB, once the allocator has given
// back what it holds free.
inline double residentMb()
{
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Chooses the analysis and reloads the window, as the analysis selector
// does; the time until the measures grid holds every row of the analysis
// and its first screen is painted (or the fill is over without them). Then
// waits for any work the window does after that.
inline double openAnalysis(frmMeasures &window, qint64 groupId, int count)
{
    SetHandOverGroup(groupId);
    QElapsedTimer clock;
    clock.start();
    window.resync();
    const QAbstractItemModel *model = window.measuresGrid()->model();
    while (window.isFilling() && model->rowCount() != count + 1)
        QApplication::processEvents();
    window.repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    window.finishFill();
    return ms;
}

// Starts the peak of the resident memory afresh.
inline void resetPeakMb()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak of the resident memory since the last resetPeakMb(), in MB.
inline double peakMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

} // namespace bench
