#include "live/storedtype.h"

#include "core/database.h"

namespace live {

namespace {
constexpr quint8 kNoBoilerType = 10;
}

quint8 StoredTypeIdOfBoiler(const QString &plantId, const QString &boilerId)
{
    if (!gDB.isOpen() || boilerId.isEmpty())
        return kNoBoilerType;
    try {
        const QVariant v = gDB.value(
            QStringLiteral("SELECT [InstrumentID] FROM tabGenerators WHERE [Plant ID] = ? AND [Boiler ID] = ?"),
            {plantId, boilerId});
        bool ok = false;
        const int id = v.toInt(&ok);
        if (!v.isValid() || v.isNull() || !ok || id < 0 || id > 255)
            return kNoBoilerType;
        return quint8(id);
    } catch (...) {
        return kNoBoilerType; // the window opens all the same
    }
}

} // namespace live
