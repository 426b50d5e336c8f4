/*
 * Compares the analyser type stored in the selected boiler's tabGenerators row with the connected
 * one and, where the row holds 0, can write the new type. The read returns a BoilerCheck carrying
 * the row's own keys, and the update takes its keys from there, so the two steps can run on
 * different connections. The message builders put a translated text in front of the port text.
 */
#include "live/boilercheck.h"

#include "core/translate.h"
#include "live/livedb.h"

namespace live {

QString PortText(const LinkSettings &link)
{
    return QStringLiteral("\r\nPort:") + QString::number(link.serialPort)
           + QStringLiteral("\r\nBaudrate:") + link.baudRate;
}

BoilerCheck ReadBoilerForAnalyser(Database &db, const BrowserSelection &selection, quint8 typeId)
{
    BoilerCheck check;
    if (!selection.boilerId)
        return check;
    const QVector<DataRow> rows =
        liveSelect(db, QStringLiteral("SELECT \"Plant ID\", \"Boiler ID\", \"InstrumentID\" FROM "
                                  "tabGenerators WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ?"),
                   {selection.plantId, *selection.boilerId});
    if (rows.isEmpty())
        return check;
    const DataRow &boiler = rows.first();
    check.plantId = boiler.value(0).toString();
    check.boilerId = boiler.value(1).toString();
    const QVariant stored = boiler.value(2);
    // A NULL type is accepted and stays NULL: the update's condition "InstrumentID" = 0 does not
    // match NULL in SQL.
    if (!stored.isValid() || stored.isNull()) {
        check.binding = BoilerBinding::Accepted;
        return check;
    }
    const qlonglong type = stored.toLongLong();
    // The equal case is tested before the zero case, so a typeId of 0 against a stored 0 is
    // Accepted and causes no write. With typeId 12, a stored 12 is Accepted, 0 is Bound and 13 is
    // Wrong.
    if (type == typeId)
        check.binding = BoilerBinding::Accepted;
    else if (type == 0)
        check.binding = BoilerBinding::Bound;
    else
        check.binding = BoilerBinding::Wrong;
    return check;
}

void BindBoilerToAnalyser(Database &db, const BoilerCheck &boiler, quint8 typeId)
{
    liveExec(db,
             QStringLiteral("UPDATE tabGenerators SET \"InstrumentID\" = ? WHERE \"Plant ID\" = ? "
                            "AND \"Boiler ID\" = ? AND \"InstrumentID\" = 0"),
             {int(typeId), boiler.plantId, boiler.boilerId});
}

BoilerCheck CheckBoilerForAnalyser(Database &db, const BrowserSelection &selection, quint8 typeId)
{
    const BoilerCheck check = ReadBoilerForAnalyser(db, selection, typeId);
    // The result stays Bound after the write.
    if (check.binding == BoilerBinding::Bound)
        BindBoilerToAnalyser(db, check, typeId);
    return check;
}

LiveMessage BoilerNotPresentMessage(const QString &defaultText, const LinkSettings &link)
{
    return {T(QStringLiteral("msg_BoilernotPresent"), defaultText) + PortText(link),
            platform::Icon::Critical};
}

LiveMessage WrongAnalyserMessage(const QString &defaultText, const LinkSettings &link)
{
    return {T(QStringLiteral("msg_WrongIntstumentId"), defaultText) + PortText(link),
            platform::Icon::Critical};
}

} // namespace live
