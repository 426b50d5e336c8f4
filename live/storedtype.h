#pragma once

#include <QString>
#include <QtGlobal>

namespace live {

// The analyser type stored for the boiler (tabGenerators "InstrumentID"):
// 0 when the boiler is not bound to an analyser yet; 10 when there is no
// such boiler, the field is empty or the database cannot tell.
quint8 StoredTypeIdOfBoiler(const QString &plantId, const QString &boilerId);

} // namespace live
