#include "evaluation/valuetext.h"

#include "core/translate.h"
#include "evaluation/numbertext.h"
#include "transfer/kelvragen.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

QString InstrumentErrorText(ValueErrorCode code)
{
    return KelvraGen::geterrorstring(code);
}

QString FormatMeasValue(float value, ValueErrorCode code, quint8 decimals)
{
    if (code != valuecode::Valid)
        return InstrumentErrorText(code);
    if (!std::isfinite(value))
        return InstrumentErrorText(valuecode::NoMeasure);
    return FormatDecimal(value, decimals);
}

QString CodeText(quint8 code)
{
    if (code >= 1 && code <= 10)
        return QString::number(code - 1);
    return QStringLiteral("-");
}

QString YesNoText(quint8 flag)
{
    return flag != 0 ? T(QStringLiteral("yes"), QStringLiteral("Yes"))
                     : T(QStringLiteral("No"), QStringLiteral("No"));
}

QString LeakTestText(quint8 result)
{
    switch (result) {
    case 0: return T(QStringLiteral("leakfail"), QStringLiteral("Failed"));
    case 1: return T(QStringLiteral("ok"), QStringLiteral("OK"));
    default: return T(QStringLiteral("leaknone"), QStringLiteral("-----"));
    }
}

QString CheckResultText(double value)
{
    if (value == 0)
        return QStringLiteral("-");
    if (value == 1)
        return T(QStringLiteral("msg_positive"), QStringLiteral("Positive"));
    if (value == 2)
        return T(QStringLiteral("msg_negative"), QStringLiteral("Negative"));
    return T(QStringLiteral("msg_notcheckable"), QStringLiteral("Not checkable"));
}

QString AmbientProbeText(double value)
{
    if (value == 0)
        return T(QStringLiteral("msg_Internal"), QStringLiteral("Internal"));
    if (value == 1)
        return T(QStringLiteral("msg_External"), QStringLiteral("External"));
    if (value == 2)
        return T(QStringLiteral("msg_Unknown"), QStringLiteral("Unknown"));
    return QString();
}

namespace {

// The user's short date with a four-digit year, then the time with seconds.
QString dateTimeFormat()
{
    QString date = QLocale().dateFormat(QLocale::ShortFormat);
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return date + QStringLiteral(" HH:mm:ss");
}

bool isStoredDate(const QString &text)
{
    return text.size() == 19 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
           && text.at(10) == QLatin1Char('T') && text.at(13) == QLatin1Char(':')
           && text.at(16) == QLatin1Char(':');
}

} // namespace

QString FieldText(const QVariant &field)
{
    if (!field.isValid() || field.isNull())
        return QString();
    switch (field.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return GeneralText(field.toDouble());
    case QMetaType::QDateTime:
        return QLocale().toString(field.toDateTime(), dateTimeFormat());
    case QMetaType::QString: {
        const QString text = field.toString();
        if (isStoredDate(text)) {
            const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
            if (when.isValid())
                return QLocale().toString(when, dateTimeFormat());
        }
        return text;
    }
    default:
        return field.toString();
    }
}
