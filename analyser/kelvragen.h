#pragma once

#include "analyser/codec.h"
#include "analyser/models.h"
#include "analyser/records.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class QuilinkLink;

// The analyser protocol object: the constants of one model (its row of the
// model table), the buffer codec and the decoding of coded measure values
// (inherited from AnalyserCodec, static), and the memory, mode and clock
// requests to a connected analyser through a linked Quilink control.
//
// One class serves every model; the model table row makes the difference.
class KelvraGen : public AnalyserCodec {
public:
    explicit KelvraGen(const KelvraModel &model);

    // The protocol object of a type code; nullptr for a code without a model.
    static std::unique_ptr<KelvraGen> create(quint8 typeCode);

    // ---- link -----------------------------------------------------------
    // The Quilink control the requests go through (not owned).
    void linktoquilinkctrl(QuilinkLink *ctrl) { link_ = ctrl; }
    QuilinkLink *linkedControl() const { return link_; }

    // ---- model constants ------------------------------------------------
    const KelvraModel &model() const { return model_; }
    AnalyserFamily family() const { return model_.family; }
    quint8 Instrument_ID() const { return model_.Instrument_ID; }
    QString Instrument_Name() const { return QString::fromLatin1(model_.Instrument_Name); }
    bool Use_Infrared() const { return true; }
    qint64 Calibsector_size() const { return kCalibsectorSize; }
    qint64 Configsector_size() const { return kConfigsectorSize; }
    qint64 Tagsector_size() const { return kTagsectorSize; }
    qint64 Measuresector_size() const { return model_.Measuresector_size; }
    qint16 getoffsFORMULATYPEFROMCOMB() const { return FuelFormulaType; }
    qint16 MaxTagsinSector() const { return kMaxTags; }
    qint16 TotalTagsinSector() const { return kTagSlots; }

    // ---- memory devices and the offsets the program reads ----------------
    enum Device : qint32 { Calibration = 0, Configuration = 1, Tags = 2, Measures = 3 };

    // Calibration sector: the gas code of cell 1 to 10. A first-family
    // analyser has six cells; its cells 7 and 9 repeat cell 5, 8 and 10 cell 6.
    qint64 CellCodeOffset(int cell) const;
    // Calibration sector: zero and gain of auxiliary input k + 1 (k = 0, 1),
    // singles.
    static qint64 AuxZeroOffset(int k) { return 1698 + 4 * k; }
    static qint64 AuxGainOffset(int k) { return 1706 + 4 * k; }

    // Configuration sector.
    static constexpr qint64 No2ShareOffset = 392; // int16, tenths of a percent
    static constexpr qint64 TrhAuxOffset = 395;   // byte, second family
    // Decimals of auxiliary input k + 1 (a byte; by family).
    qint64 AuxDecimalsOffset(int k) const;
    // First family: unit text of auxiliary input k + 1, 8 bytes ended by a zero.
    static qint64 AuxUnitOffset(int k) { return 1158 + 40 * k; }
    static constexpr int AuxUnitSize = 8;
    // Second family: the record of auxiliary input k + 1.
    static qint64 AuxRecordOffset(int k) { return 1168 + 40 * k; }
    static constexpr int AuxRecordSize = 25;
    enum AuxRecordField : int {
        AuxInputType = 0,
        AuxDecimals = 1,
        AuxScaleStart = 2,
        AuxScaleEnd = 6,
        AuxText1 = 10, // 8 characters
        AuxText2 = 18, // 6 characters
        AuxUnitCode = 24,
    };
    // Fuel slot n (0 to 9) and its fields.
    static qint64 FuelSlotOffset(int n) { return 412 + 68 * n; }
    static constexpr int FuelSlotSize = 68;
    static constexpr int FuelSlots = 10;
    enum FuelField : int {
        FuelName = 0, // 18 bytes, up to 16 characters
        FuelPark1 = 18,
        FuelPark2 = 22,
        FuelParkl = 26,
        FuelParco2max = 30,
        FuelParfgj = 34,
        FuelParkgross = 38,
        FuelParknet = 42,
        FuelParh = 46,
        FuelParmh2o = 50,
        FuelParQgross = 54,
        FuelParQnet = 58,
        FuelFormulaType = 62, // 255: this and every later slot are empty
    };
    static constexpr quint8 FuelSlotEmpty = 255;

    // ---- requests to the analyser ---------------------------------------
    // Each builds its request data and calls the linked control; the result
    // is the control's (0 for success). Without a linked control they raise
    // error 91.
    qint32 SetRemLoc(quint8 addr, qint32 mode);
    qint32 StartWriteTransaction(quint8 addr, qint32 value);
    qint32 EndWriteTransaction(quint8 addr);
    qint32 WritetoRelativeDevice(quint8 addr, qint32 device, qint64 start, const QByteArray &data);
    // On success data receives the reply's data bytes; otherwise it is left
    // as it was.
    qint32 ReadfromRelativeDevice(quint8 addr, qint32 device, qint64 start, qint16 count,
                                  QByteArray &data);
    qint32 WriteRTCClock(quint8 addr, const QDateTime &when);
    // On success `when` receives the analyser's date and time (seconds 0). A
    // reply of fewer than five bytes raises an index error.
    qint32 ReadRTCClock(quint8 addr, QDateTime &when);

private:
    QuilinkLink &control() const;

    const KelvraModel &model_;
    QuilinkLink *link_ = nullptr;
};
