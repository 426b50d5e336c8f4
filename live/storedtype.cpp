/*
 * One query with bound values reads the boiler's type; a closed database, a missing row, an
 * unusable number or a database error ends as 10, not as an exception to the caller.
 */
#include "live/storedtype.h"

#include "core/database.h"
#include "platform/error.h"

#include <QSqlQuery>

namespace live {

namespace {
constexpr quint8 kNoBoilerType = 10;
constexpr quint8 kTypeNotKnown = 0;
}

quint8 StoredTypeIdOfBoiler(const QString &plantId, const QString &boilerId)
{
    if (!gDB.isOpen() || boilerId.isEmpty())
        return kNoBoilerType;
    try {
        QSqlQuery q = gDB.exec(
            QStringLiteral("SELECT [InstrumentID] FROM tabGenerators WHERE [Plant ID] = ? AND [Boiler ID] = ?"),
            {plantId, boilerId});
        if (!q.next())
            return kNoBoilerType;
        const QVariant v = q.value(0);
        if (v.isNull())
            return kTypeNotKnown;
        bool ok = false;
        const int id = v.toInt(&ok);
        // Checked before the narrowing to quint8: 266 would wrap to 10 and 256 to 0, both codes
        // with a meaning.
        if (!ok || id < 0 || id > 255)
            return kNoBoilerType;
        return quint8(id);
    } catch (const platform::Error &) {
        return kNoBoilerType; // the window opens all the same
    }
}

} // namespace live
