#pragma once

#include <QString>

// The windows of reports/ by name: the chart window of the measures
// ("frmGraphIoC", a child of the main frame) and the snapshot viewer
// ("frmSnap", a window of its own, which no menu opens).
inline const QString kChartWindow = QStringLiteral("frmGraphIoC");
inline const QString kSnapWindow = QStringLiteral("frmSnap");

void RegisterReportWindows();
