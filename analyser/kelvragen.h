#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class QuilinkLink;

// Analysers come in two families. Type codes 12 and 13 form the second one,
// every other code (known or not) the first. The family picks the parameter
// files, the configuration offsets, the auxiliary inputs and the layout of
// the measure records; a boiler bound to one family refuses the other.
enum class AnalyserFamily { First, Second };

AnalyserFamily analyserFamily(quint8 typeCode);

// One analyser model: everything by which the models differ.
struct KelvraModel {
    quint8 Instrument_ID;        // the type code the analyser answers with
    const char *className;       // the model's protocol class name
    const char *Instrument_Name;
    qint64 Measuresector_size;   // bytes of memory device 3
    AnalyserFamily family;
};

// The model table, in type-code order.
const QList<KelvraModel> &kelvraModels();
// The row of a type code; nullptr for a code without a model.
const KelvraModel *findKelvraModel(quint8 typeCode);

// Data types of the buffer codec. Multi-byte values are little-endian.
enum buffdatatype : qint32 {
    dtbyte = 0,      // unsigned 8-bit, read back as quint8
    dtchar = 1,      // signed 8-bit, read back as qint16
    dtword = 2,      // unsigned 16-bit, read back as qint32
    dtint = 3,       // signed 16-bit, read back as qint16
    dtdword = 4,     // unsigned 32-bit, read back as qint64
    dtlong = 5,      // signed 32-bit, read back as qint32
    dtsingle = 6,    // IEEE 754 single, read back as float
    dtstring = 7,    // one byte per character (Windows-1252), read back as QString
    dtbytearray = 8, // bytes as they are, read back as QByteArray
};

// Settings of one auxiliary input of a second-family analyser, from its
// record in the configuration sector and its zero and gain in the
// calibration sector.
struct AuxConfig {
    quint8 inputType = 0;
    quint8 decimals = 0;
    float scaleStart = 0;
    float scaleEnd = 0;
    QString text1; // 8 characters as read, not cut at a zero byte
    QString text2; // 6 characters as read
    quint8 unitCode = 0;
    float zero = 0;
    float gain = 0;
    bool valid = false;
};

// The analyser protocol object: the constants of one model, the buffer codec
// every reader and writer of analyser images uses, the decoding of coded
// measure values, and the memory, mode and clock requests to a connected
// analyser through a linked Quilink control.
//
// One class serves every model; the model table row makes the difference.
// The codec members do not depend on the model and are static, so that the
// image builder, the simulator and the evaluation can use them without an
// object.
class KelvraGen {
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
    qint64 Calibsector_size() const { return 2048; }
    qint64 Configsector_size() const { return 2048; }
    qint64 Tagsector_size() const { return 16384; }
    qint64 Measuresector_size() const { return model_.Measuresector_size; }
    qint16 getoffsFORMULATYPEFROMCOMB() const { return FuelFormulaType; }
    qint16 MaxTagsinSector() const { return 40; }
    qint16 TotalTagsinSector() const { return 60; }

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

    // ---- buffer codec ---------------------------------------------------
    // Appends the encoded value; returns the bytes appended (0 for an
    // unknown type). A value that does not fit its type raises an overflow
    // and appends nothing.
    static qint16 Appendinbuffer(QByteArray &buffer, const QVariant &value, qint32 type);
    // Writes the encoded value from the position on without growing the
    // buffer, advances the position and returns the bytes written. Writing
    // past the end raises an index error and writes nothing.
    static qint16 Putinbuffer(QByteArray &buffer, qint64 &position, const QVariant &value,
                              qint32 type);
    // Decodes the value of the type at the position (length: characters of a
    // text, bytes of an array). A read past the end raises an index error;
    // an unknown type gives an empty QVariant.
    static QVariant Getfrombuffer(const QByteArray &buffer, qint32 type, qint64 position,
                                  qint16 length = 0);
    // The same, and the position moves past the value.
    static QVariant Getfrombufferinc(const QByteArray &buffer, qint32 type, qint64 &position,
                                     qint16 length = 0);
    // Bit `bit` (0 the least significant) of a byte, a 32-bit value holding
    // 0 to 65535, or a 64-bit value taken as unsigned 32-bit; values of other
    // kinds have no bits set.
    static qint16 Getbit(const QVariant &value, quint8 bit);
    // Direction 0: the analyser's text up to its first NUL, cut to length
    // (0: not cut). Any other direction: the text for the analyser, with a
    // NUL, padded with blanks and cut to length (0: text and NUL).
    static QString TranslateString(const QString &text, qint32 direction, qint16 length);

    // ---- coded measure values -------------------------------------------
    // Float form: a single, or for error code 1 to 255 the marker pattern
    // 0x6F80FF00 + code. Integer form: value x factor rounded half to even,
    // or the marker pattern 0x8F00 + code.
    static float Compilemeasfloat(float value, qint32 code);
    static qint16 Compilemeasint(float value, float factor, qint32 code);
    // The value of a coded measure, 0 with its error code for a marker.
    static float Getmeasfloat(float raw, qint32 &code);
    static float Getmeasint(qint16 raw, float factor, qint32 &code);
    // The fixed English text of an error code ("Unknow Error" outside 0-15).
    static QString geterrorstring(qint32 code);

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

    // ---- error numbers the codec and the requests raise ------------------
    static constexpr qint32 ErrInvalidCall = 5;
    static constexpr qint32 ErrOverflow = 6;
    static constexpr qint32 ErrSubscript = 9;
    static constexpr qint32 ErrTypeMismatch = 13;
    static constexpr qint32 ErrNoObject = 91;

private:
    QuilinkLink &control() const;

    const KelvraModel &model_;
    QuilinkLink *link_ = nullptr;
};

// Texts of the analyser (one byte per character, Windows-1252) and back;
// characters the code page lacks become "?".
QString analyserText(const QByteArray &bytes);
QByteArray analyserBytes(const QString &text);
