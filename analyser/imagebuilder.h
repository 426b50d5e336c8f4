#pragma once

#include "analyser/decoded.h"
#include "analyser/kelvragen.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

// Memory images of an analyser built from plain descriptions: tags with
// their plant, boiler and analysis values, each with its measures (date,
// values, error codes). The builder lays the records out as the analyser's
// family does, chains the measures of each tag, and fills the calibration
// and configuration sectors; tests and the analyser simulator use it, so
// that they say what an analyser holds, not which bytes. The upload of
// boilers for a visit builds its tag sector here too (visitTagImage).

// What one tag (one boiler prepared for a visit) holds.
struct TagSpec : TagValues {
    int slot = -1; // tag slot 0 to 59; -1: the next free slot
    // Analysis values that the second family keeps in the tag and the first
    // family in the tag's first measure (there as signed bytes, a negative
    // one meaning "no value").
    int param218 = 0;
    int param219 = 0;
    int param220 = 0;
    float param221 = 0;
};

// What one measure holds. Values are the analyser's coded values: a value
// marked with an error code is written as analyserError(code). The builder
// writes the places of its family only.
struct MeasureSpec : MeasureValues {
    int slot = -1; // measure slot; -1: the next free slot
    QDateTime when; // day, month, two-digit year, hour, minute
    int seconds = -1; // second family: the seconds byte; -1: the seconds of `when`
};

// The coded float of a value replaced by an error code.
float analyserError(int code);

// ---- the tag sector of an upload ---------------------------------------------

// The values of a tag prepared for a visit, before the analyser has measured
// anything: the analysis values hold "no measure" (error code 14), the
// reference oxygen values 0, the rest what an analyser expects of a new tag.
// The caller fills in the plant, the boiler and their texts, the operator,
// the leak test and the fuel.
TagValues newVisitTag();

// The whole tag sector an upload writes: every byte 255 (free), and tag i of
// the list in slot i, with tag number i + 1 and no measure. Bytes of a
// record past its last field (169 on) stay 255. More tags than the sector
// has slots raise an index error.
QByteArray visitTagImage(const QList<TagValues> &tags);

class AnalyserImageBuilder {
public:
    // The sizes and the family of the model of this type code (an unknown
    // code: first family, 16384-byte measure sector); a measure sector size
    // above 0 replaces the model's.
    explicit AnalyserImageBuilder(quint8 typeCode, qint64 measureSectorSize = 0);

    quint8 typeCode() const { return typeCode_; }
    AnalyserFamily family() const { return family_; }

    // Writes the tag and its measures in their own slots and chains the
    // measures in the given order; returns the tag's slot.
    int addTag(const TagSpec &tag, const QList<MeasureSpec> &measures);

    // Calibration and configuration values.
    void setCellCode(int cell, quint8 code); // cell 1 to 10, at the family's offset
    void setNo2Share(qint16 tenths);
    void setTrhAux(quint8 value);
    void setAuxDecimals(int k, quint8 decimals);        // k = 0, 1
    void setAuxUnit(int k, const QString &unit);        // first family, 8 bytes
    void setAuxConfig(int k, const AuxConfig &config);  // second family

    // Raw edits, for damaged images.
    void poke(KelvraGen::Device device, qint64 offset, const QByteArray &bytes);
    void setNextMeasure(qint32 slot, quint16 next);

    const QByteArray &image(KelvraGen::Device device) const;
    const QByteArray &tagImage() const { return image(KelvraGen::Tags); }
    const QByteArray &measureImage() const { return image(KelvraGen::Measures); }
    // The part of the measure sector a download reads: 32-byte blocks up to
    // and including the block of the first free slot.
    QByteArray measuresAsRead() const;

private:
    void writeMeasure(qint32 slot, const MeasureSpec &m, bool firstOfTag, const TagSpec &tag,
                      quint16 next);
    int nextFreeTag() const;
    qint32 nextFreeMeasure() const;

    quint8 typeCode_;
    AnalyserFamily family_;
    KelvraGen geometry_;
    QByteArray images_[4];
    QList<bool> usedTags_;
    QList<bool> usedMeasures_;
};
