/*
 * Composes the four memory sectors of an analyser as byte arrays from descriptions of tags,
 * measures and settings. Field values go through put, which stores one typed value at a byte
 * offset taken from KelvraGen or the record address functions. In the builder, addTag reserves
 * slots in usedTags_ and usedMeasures_, has writeMeasure fill the measure records, then writes the
 * tag record that points to the first of them. The setters and raw edits change image bytes alone
 * and leave the slot lists as they are. visitTagImage works without a builder and reuses
 * writeTagFields.
 */
#include "analyser/imagebuilder.h"

#include "analyser/records.h"
#include "platform/error.h"

namespace {

const KelvraModel &modelOf(quint8 typeCode)
{
    // Static because KelvraGen keeps a reference to its model row, so the fallback row has to
    // outlive each builder made from it.
    static const KelvraModel unknown = {0, "", "", kDefaultMeasuresectorSize,
                                         AnalyserFamily::First, false, 6, 0.0f, true};
    const KelvraModel *m = findKelvraModel(typeCode);
    return m ? *m : unknown;
}

void put(QByteArray &image, qint64 at, const QVariant &value, qint32 type)
{
    KelvraGen::Putinbuffer(image, at, value, type);
}

void putText(QByteArray &image, qint64 at, const QString &text, int size)
{
    put(image, at, KelvraGen::TranslateString(text, 1, qint16(size)), dtstring);
}

// The fields of a tag record that both families write, in slot n of a tag
// image; the bytes after them (from 169 on) are left as they are.
void writeTagFields(QByteArray &img, qint16 n, const TagValues &tag, quint16 firstMeasure)
{
    const qint64 base = TagAddress(n);
    put(img, base + TagField::Mark, kTagMark, dtbyte);
    // The stored tag number counts from 1 while slots count from 0: slot 0 holds tag 1.
    put(img, base + TagField::Number, n + 1, dtbyte);
    putText(img, base + TagField::PlantCode, tag.plant, kTagTextSize);
    putText(img, base + TagField::BoilerCode, tag.boiler, kTagTextSize);
    putText(img, base + TagField::ShortName, tag.shortName, kTagTextSize);
    putText(img, base + TagField::ShortAddress, tag.shortAddress, kTagTextSize);
    putText(img, base + TagField::ShortCity, tag.shortCity, kTagTextSize);
    putText(img, base + TagField::Telephone, tag.telephone, kTagTextSize);
    putText(img, base + TagField::Operator, tag.operatorName, kTagTextSize);
    put(img, base + TagField::Param200, tag.param200, dtsingle);
    // Eight integers two bytes apart, so the last one starts 14 bytes after Param205.
    for (int i = 0; i < 8; ++i)
        put(img, base + TagField::Param205 + 2 * i, tag.param205to212[i], dtint);
    put(img, base + TagField::LeakType, tag.leakType, dtbyte);
    put(img, base + TagField::LeakLength, tag.leakLength, dtbyte);
    put(img, base + TagField::LeakDiameter, tag.leakDiameter, dtbyte);
    put(img, base + TagField::Fuel, tag.fuel, dtbyte);
    put(img, base + TagField::RefO2CO, tag.refO2CO, dtint);
    put(img, base + TagField::RefO2Others, tag.refO2Others, dtint);
    put(img, base + TagField::Param201, tag.param201, dtint);
    put(img, base + TagField::Param202, tag.param202, dtint);
    put(img, base + TagField::Param213, tag.param213, dtbyte);
    put(img, base + TagField::Param214, tag.param214, dtbyte);
    put(img, base + TagField::Param215, tag.param215, dtbyte);
    put(img, base + TagField::Param217, tag.param217, dtbyte);
    put(img, base + TagField::FirstMeasure, firstMeasure, dtword);
    put(img, base + TagField::Param216, tag.param216, dtbyte);
    put(img, base + TagField::Param203, tag.param203, dtbyte);
    put(img, base + TagField::Param204, tag.param204, dtbyte);
}

} // namespace

TagValues newVisitTag()
{
    constexpr int noMeasure = 14;
    TagValues t;
    t.param200 = KelvraGen::Compilemeasfloat(0, noMeasure);
    t.param205to212.fill(KelvraGen::Compilemeasint(0, 10, noMeasure));
    t.refO2CO = KelvraGen::Compilemeasint(0, 10, 0);
    t.refO2Others = KelvraGen::Compilemeasint(0, 10, 0);
    t.param201 = KelvraGen::Compilemeasint(0, 10, noMeasure);
    t.param202 = KelvraGen::Compilemeasint(0, 10, noMeasure);
    t.param203 = 255;
    t.param204 = 255;
    return t;
}

QByteArray visitTagImage(const QList<TagValues> &tags)
{
    // Checked before the image is made, since a further tag would get an address past the last
    // slot; a list of exactly kTagSlots tags still fits.
    if (tags.size() > kTagSlots)
        throw platform::Error(KelvraGen::ErrSubscript,
                              QStringLiteral("%1 tags do not fit the %2 tag slots")
                                  .arg(tags.size())
                                  .arg(kTagSlots));
    QByteArray image(qsizetype(kTagsectorSize), char(0xFF));
    for (qsizetype i = 0; i < tags.size(); ++i)
        writeTagFields(image, qint16(i), tags.at(i), kNoMeasure);
    return image;
}

float analyserError(int code)
{
    return KelvraGen::Compilemeasfloat(0, code);
}

AnalyserImageBuilder::AnalyserImageBuilder(quint8 typeCode, qint64 measureSectorSize)
    : typeCode_(typeCode), family_(analyserFamily(typeCode)), geometry_(modelOf(typeCode))
{
    // A size of 0 or below selects the model's own size. The same measureSize sets the image
    // length and the length of usedMeasures_ below, so automatic slot choice stays within the
    // image.
    const qint64 measureSize =
        measureSectorSize > 0 ? measureSectorSize : geometry_.Measuresector_size();
    // Erased memory reads 0xFF: free tag slots and free measure slots.
    images_[KelvraGen::Calibration] = QByteArray(int(geometry_.Calibsector_size()), '\0');
    images_[KelvraGen::Configuration] = QByteArray(int(geometry_.Configsector_size()), '\0');
    images_[KelvraGen::Tags] = QByteArray(int(geometry_.Tagsector_size()), char(0xFF));
    images_[KelvraGen::Measures] = QByteArray(qsizetype(measureSize), char(0xFF));
    usedTags_ = QList<bool>(geometry_.TotalTagsinSector(), false);
    usedMeasures_ = QList<bool>(measureSlotsIn(measureSize), false);
}

int AnalyserImageBuilder::nextFreeTag() const
{
    // Finds the lowest unused slot but does not reserve it; addTag sets the mark. Slots skipped by
    // explicit numbering are therefore filled later.
    const qsizetype i = usedTags_.indexOf(false);
    if (i < 0)
        throw platform::Error(9, QStringLiteral("No free tag slot"));
    return int(i);
}

qint32 AnalyserImageBuilder::nextFreeMeasure() const
{
    const qsizetype i = usedMeasures_.indexOf(false);
    if (i < 0)
        throw platform::Error(9, QStringLiteral("No free measure slot"));
    return qint32(i);
}

// Works in two passes over the measures: the first settles all slot numbers, the second writes the
// records, because each record stores the slot of its successor.
int AnalyserImageBuilder::addTag(const TagSpec &tag, const QList<MeasureSpec> &measures)
{
    // An explicit slot is used as given, so it must lie within the tag slots; naming a slot that
    // is already in use replaces its record.
    const int slot = tag.slot >= 0 ? tag.slot : nextFreeTag();
    usedTags_[slot] = true;

    // Place the measures first, so that the tag can name the first one.
    QList<qint32> measureSlots;
    for (const MeasureSpec &m : measures) {
        const qint32 s = m.slot >= 0 ? m.slot : nextFreeMeasure();
        // Marked inside the loop, so that the next automatic choice for this tag does not return
        // the same slot.
        usedMeasures_[s] = true;
        measureSlots.append(s);
    }
    for (qsizetype i = 0; i < measures.size(); ++i) {
        // Measures placed in slots 4, 5 and 9 get the links 5, 9 and kNoMeasure, which ends the
        // chain.
        const quint16 next = i + 1 < measures.size() ? quint16(measureSlots[i + 1]) : kNoMeasure;
        writeMeasure(measureSlots[i], measures[i], i == 0, tag, next);
    }

    QByteArray &img = images_[KelvraGen::Tags];
    const qint64 base = TagAddress(qint16(slot));
    // Clears the erased 0xFF bytes first, so that record bytes no field covers read as 0.
    // visitTagImage differs here: it leaves them at 0xFF.
    img.replace(base, kTagRecordSize, QByteArray(kTagRecordSize, '\0'));
    writeTagFields(img, qint16(slot), tag,
                   measureSlots.isEmpty() ? kNoMeasure : quint16(measureSlots[0]));
    // For the first family these four values are not written to the tag; writeMeasure puts them in
    // the tag's first measure, so a first-family tag without measures does not store them.
    if (family_ == AnalyserFamily::Second) {
        put(img, base + TagField::Param218, tag.param218, dtbyte);
        put(img, base + TagField::Param219, tag.param219, dtbyte);
        put(img, base + TagField::Param220, tag.param220, dtbyte);
        put(img, base + TagField::Param221, tag.param221, dtsingle);
    }
    return slot;
}

void AnalyserImageBuilder::writeMeasure(qint32 slot, const MeasureSpec &m, bool firstOfTag,
                                        const TagSpec &tag, quint16 next)
{
    QByteArray &img = images_[KelvraGen::Measures];
    const qint64 base = MeasureAddress(slot);
    // Starts from a zeroed record, so nothing of the erased state or of an earlier measure in this
    // slot shows through where the family writes no field.
    img.replace(base, kMeasureRecordSize, QByteArray(kMeasureRecordSize, '\0'));
    const QDate d = m.when.date();
    const QTime t = m.when.time();
    put(img, base + MeasureField::Day, d.day(), dtbyte);
    put(img, base + MeasureField::Month, d.month(), dtbyte);
    // Only the last two digits fit the record's convention: 2024 is stored as 24, and the century
    // is lost.
    put(img, base + MeasureField::Year, d.year() % 100, dtbyte);
    put(img, base + MeasureField::Hour, t.hour(), dtbyte);
    put(img, base + MeasureField::Minute, t.minute(), dtbyte);
    // Nine singles four bytes apart; the ninth starts 32 bytes after Gas1.
    for (int i = 0; i < 9; ++i)
        put(img, base + MeasureField::Gas1 + 4 * i, m.gas[i], dtsingle);
    if (family_ == AnalyserFamily::First) {
        put(img, base + MeasureField::Param223, m.param223, dtsingle);
        // The tag's values are stored once per chain, in its first record; the later measures skip
        // these fields.
        if (firstOfTag) {
            put(img, base + MeasureField::FirstParam221, tag.param221, dtsingle);
            put(img, base + MeasureField::FirstParam218, tag.param218, dtchar);
            // The three values are consecutive signed bytes starting at FirstParam218, hence the
            // offsets 0, 1 and 2.
            put(img, base + MeasureField::FirstParam218 + 1, tag.param219, dtchar);
            put(img, base + MeasureField::FirstParam218 + 2, tag.param220, dtchar);
        }
        put(img, base + MeasureField::Param222, m.param222, dtchar);
        put(img, base + MeasureField::Param253, m.param253, dtsingle);
        put(img, base + MeasureField::Param252, m.param252, dtsingle);
    } else {
        put(img, base + MeasureField::Param247, m.param247, dtchar);
        // An explicit 0 is a valid second and is kept; only a negative value falls back to the
        // time in m.when.
        put(img, base + MeasureField::Seconds, m.seconds >= 0 ? m.seconds : t.second(), dtbyte);
        put(img, base + MeasureField::Param248, m.param248, dtint);
        put(img, base + MeasureField::Param246, m.param246, dtint);
        put(img, base + MeasureField::Aux1, m.aux1, dtint);
        put(img, base + MeasureField::Aux2, m.aux2, dtint);
    }
    put(img, base + MeasureField::Param80, m.param80, dtsingle);
    put(img, base + MeasureField::Param60, m.param60, dtint);
    put(img, base + MeasureField::Param61, m.param61, dtint);
    put(img, base + MeasureField::Next, next, dtword);
}

void AnalyserImageBuilder::setCellCode(int cell, quint8 code)
{
    // CellCodeOffset raises its index error for a cell outside 1 to 10 before anything is written.
    // On a first-family image cells 7 and 9 share the byte of cell 5, and 8 and 10 that of cell 6,
    // so the last call wins.
    put(images_[KelvraGen::Calibration], geometry_.CellCodeOffset(cell), code, dtbyte);
}

void AnalyserImageBuilder::setNo2Share(qint16 tenths)
{
    // The value is in tenths of a percent: 50 stands for 5.0 percent.
    put(images_[KelvraGen::Configuration], KelvraGen::No2ShareOffset, tenths, dtint);
}

void AnalyserImageBuilder::setTrhAux(quint8 value)
{
    put(images_[KelvraGen::Configuration], KelvraGen::TrhAuxOffset, value, dtbyte);
}

void AnalyserImageBuilder::setAuxDecimals(int k, quint8 decimals)
{
    // For the second family this is the same byte as the decimals field written by setAuxConfig,
    // so whichever call comes later decides the value.
    put(images_[KelvraGen::Configuration], geometry_.AuxDecimalsOffset(k), decimals, dtbyte);
}

void AnalyserImageBuilder::setAuxUnit(int k, const QString &unit)
{
    QByteArray bytes = analyserBytes(unit.left(KelvraGen::AuxUnitSize));
    // Pads to the full field width, so that a shorter unit leaves no tail of an earlier one: three
    // bytes of text are followed by five zeros.
    bytes.append(QByteArray(KelvraGen::AuxUnitSize - bytes.size(), '\0'));
    poke(KelvraGen::Configuration, KelvraGen::AuxUnitOffset(k), bytes);
}

void AnalyserImageBuilder::setAuxConfig(int k, const AuxConfig &config)
{
    QByteArray &cfg = images_[KelvraGen::Configuration];
    const qint64 base = KelvraGen::AuxRecordOffset(k);
    put(cfg, base + KelvraGen::AuxInputType, config.inputType, dtbyte);
    put(cfg, base + KelvraGen::AuxDecimals, config.decimals, dtbyte);
    put(cfg, base + KelvraGen::AuxScaleStart, config.scaleStart, dtsingle);
    put(cfg, base + KelvraGen::AuxScaleEnd, config.scaleEnd, dtsingle);
    // Both texts are cut or zero-padded to a fixed width. At one byte a character, text1 fills
    // record bytes 10 to 17 and text2 bytes 18 to 23, which keeps them clear of the unit code at
    // 24.
    put(cfg, base + KelvraGen::AuxText1, config.text1.leftJustified(8, QChar(0), true), dtstring);
    put(cfg, base + KelvraGen::AuxText2, config.text2.leftJustified(6, QChar(0), true), dtstring);
    put(cfg, base + KelvraGen::AuxUnitCode, config.unitCode, dtbyte);
    // Zero and gain belong to the calibration sector, so this setter changes two images. Input k =
    // 1 has its zero at 1702 and its gain at 1710.
    QByteArray &cal = images_[KelvraGen::Calibration];
    put(cal, KelvraGen::AuxZeroOffset(k), config.zero, dtsingle);
    put(cal, KelvraGen::AuxGainOffset(k), config.gain, dtsingle);
}

void AnalyserImageBuilder::poke(KelvraGen::Device device, qint64 offset, const QByteArray &bytes)
{
    put(images_[device], offset, bytes, dtbytearray);
}

void AnalyserImageBuilder::setNextMeasure(qint32 slot, quint16 next)
{
    // Changes the link alone; the target need not hold a measure, and a slot's own number makes
    // the chain loop. A later addTag into this slot rewrites the link.
    put(images_[KelvraGen::Measures], MeasureAddress(slot) + MeasureField::Next, next, dtword);
}

const QByteArray &AnalyserImageBuilder::image(KelvraGen::Device device) const
{
    // The reference is to the builder's own array: later edits show through it, and it lasts only
    // as long as the builder. Copy it to keep a snapshot.
    return images_[device];
}

QByteArray AnalyserImageBuilder::measuresAsRead() const
{
    const QByteArray &img = images_[KelvraGen::Measures];
    const qint64 size = img.size();
    // Only multiples of 64 from 384 upwards are tested, so a free slot further down does not end
    // the read. A free mark at 384 gives 416 bytes: that position plus its 32-byte block. The loop
    // bound keeps p + 32 inside the image; if no mark is found, the whole sector is returned.
    for (qint64 p = 0; p <= size - 1 - 32; p += 32)
        if (p > 383 && p % 64 == 0 && quint8(img.at(p)) == kFreeMeasure)
            return img.left(p + 32);
    return img;
}
