#pragma once

#include "analyser/decoded.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace sim {

class Analyser;

// The analyser's fuel table: ten slots of 68 bytes in the configuration
// sector from offset 412, the same in both families. A slot holds the fuel's
// name (18 bytes, the name and zero bytes; the analyser keeps 16
// characters), eleven coefficients (singles, little-endian) and the formula
// type (byte 62); bytes 63 to 67 are the analyser's own. Formula type 255
// marks a free slot and the end of the table.
constexpr qint64 kFuelTableOffset = 412;
constexpr int kFuelSlotSize = 68;
constexpr int kFuelSlots = 10;
constexpr int kFormulaTypeOffset = 62;
constexpr quint8 kFreeSlot = 255;

// A fuel as the program decodes it; the simulator writes its slot bytes on
// its own (fuelSlot), so that the program's decoding is checked against an
// independent writer. Its number is the slot it goes to, not a field.
using Fuel = FuelRecord;

// The 68 bytes of a slot holding the fuel.
QByteArray fuelSlot(const Fuel &fuel);

// Puts the fuels into slots 0, 1 ... of the analyser's configuration sector
// and marks every later slot free (all its bytes 255). False, and nothing
// changed, for more than ten fuels.
bool loadFuels(Analyser &analyser, const QList<Fuel> &fuels);

// The fuels of a table of a fuel file like the program's Fuels.mdb
// ("tabFuelsEng" ...), in fuel-number order. On failure an empty list and
// the reason in *error.
QList<Fuel> readFuels(const QString &fuelsFile, const QString &table, QString *error = nullptr);

} // namespace sim
