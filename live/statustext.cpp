/*
 * Joins a common head with the word for the status kind; the number is added for an autozero or a
 * stand-by.
 */
#include "live/statustext.h"

#include "core/translate.h"

namespace live {

QString analyserStatusText(const AnalyserStatus &status)
{
    const QString head =
        T(QStringLiteral("msg_status"), QStringLiteral("Status")) + QStringLiteral(" : ");
    switch (status.kind) {
    case AnalyserStatus::Autozero:
        return head + QStringLiteral("Autozero ") + QString::number(status.number);
    case AnalyserStatus::StandBy:
        return head + QStringLiteral("Stand By ") + QString::number(status.number);
    case AnalyserStatus::Measure:
        // Leaves the switch, so a kind outside the enumerators also reads as Measure.
        break;
    }
    return head + T(QStringLiteral("msg_Measure"), QStringLiteral("Measure"));
}

} // namespace live
