#pragma once

#include <QString>
#include <QtGlobal>

namespace live {

// The analyser type stored for the boiler (tabGenerators "InstrumentID"):
// 0 while it is not known (the boiler is not bound to an analyser yet, or
// its field is empty): the first data set of an acquisition tells it; 10
// when there is no such boiler or the database cannot tell.
quint8 StoredTypeIdOfBoiler(const QString &plantId, const QString &boilerId);

} // namespace live
