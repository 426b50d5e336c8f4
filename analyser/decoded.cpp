/*
 * Turns sector images into records: tags with their measures for a download, fuels for the fuel
 * table. A Reader walks an image and moves past each value it reads, so the order of the reads is
 * the memory layout, and a read moved or left out shifts those after it. decodeDownload collects
 * the tags that name a first measure, marks the measure slots that were really read, has the
 * chains checked and only then decodes measures. A tag with a faulty chain stays in the result
 * with its fault.
 */
#include "analyser/decoded.h"

#include "analyser/codec.h"
#include "analyser/kelvragen.h"
#include "analyser/records.h"
#include "platform/error.h"

#include <cmath>

namespace {

// Reads an image field after field through the codec.
struct Reader {
    // A reference, not a copy: the image must outlive the reader.
    const QByteArray &image;
    qint64 pos;

    float single() { return AnalyserCodec::Getfrombufferinc(image, dtsingle, pos).toFloat(); }
    qint16 int16() { return AnalyserCodec::Getfrombufferinc(image, dtint, pos).value<qint16>(); }
    quint16 word()
    {
        return quint16(AnalyserCodec::Getfrombufferinc(image, dtword, pos).toInt());
    }
    quint8 byte() { return AnalyserCodec::Getfrombufferinc(image, dtbyte, pos).value<quint8>(); }
    qint16 signedByte()
    {
        return AnalyserCodec::Getfrombufferinc(image, dtchar, pos).value<qint16>();
    }
    // A tag text: 18 bytes, kept up to the first zero byte and 16 characters.
    QString text()
    {
        const QString raw =
            AnalyserCodec::Getfrombufferinc(image, dtstring, pos, kTagTextSize).toString();
        return AnalyserCodec::TranslateString(raw, 0, kTagTextChars);
    }
    void skip(int bytes) { pos += bytes; }
};

// Reads the 48 bytes that follow the start of Gas 1. A tag's first measure uses some places for
// analysis values, so firstOfTag must be right or those values end up as a gas. gas[5] is not set
// and stays 0, as param223 sits in its place.
void decodeFirstFamily(Reader &r, MeasureRecord &m, bool firstOfTag)
{
    for (int i = 0; i < 4; ++i)
        m.gas[i] = r.single();
    if (firstOfTag)
        m.param221 = r.single();
    else
        m.gas[4] = r.single();
    m.param223 = r.single();
    for (int i = 6; i < 9; ++i)
        m.gas[i] = r.single();
    if (firstOfTag) {
        for (qint16 &v : m.param218to220)
            v = r.signedByte();
    } else {
        // These three bytes hold analysis values in a first measure; here they are passed over so
        // that param222 is read from its own place.
        r.skip(3);
    }
    m.param222 = r.signedByte();
    m.param253 = r.single();
    m.param252 = r.single();
}

// Covers the same 48 bytes in the other family's layout. The caller must have set m.when already,
// because the seconds are added to it.
void decodeSecondFamily(Reader &r, MeasureRecord &m)
{
    for (float &g : m.gas)
        g = r.single();
    m.param247 = r.signedByte();
    // The seconds of the measure, when the record has them.
    const quint8 seconds = r.byte();
    // A byte of 61 or more means no seconds and leaves the time at the full minute. A byte of 60
    // is accepted and carries: 10:15 becomes 10:16:00.
    m.hasSeconds = seconds <= 60;
    if (m.hasSeconds)
        m.when = m.when.addSecs(seconds);
    r.skip(2);
    m.param248 = r.int16();
    m.param246 = r.int16();
    m.aux1 = r.int16();
    m.aux2 = r.int16();
}

} // namespace

bool holdsTag(const QByteArray &tagImage, qint16 n)
{
    return AnalyserCodec::Getfrombuffer(tagImage, dtbyte, TagAddress(n) + TagField::Mark)
               .value<quint8>()
           == kTagMark;
}

TagRecord decodeTag(const QByteArray &tagImage, qint16 n, AnalyserFamily family)
{
    TagRecord t;
    t.slot = n;
    Reader r{tagImage, TagAddress(n) + TagField::PlantCode};
    t.plant = r.text();
    t.boiler = r.text();
    t.shortName = r.text();
    t.shortAddress = r.text();
    t.shortCity = r.text();
    t.telephone = r.text();
    t.operatorName = r.text();
    t.param200 = r.single();
    for (qint16 &v : t.param205to212)
        v = r.int16();
    // From here on the order is that of the memory, not of the parameter numbers: param216,
    // param203 and param204 come after the first measure's number.
    t.leakType = r.byte();
    t.leakLength = r.byte();
    t.leakDiameter = r.byte();
    t.fuel = r.byte();
    t.refO2CO = r.int16();
    t.refO2Others = r.int16();
    t.param201 = r.int16();
    t.param202 = r.int16();
    t.param213 = r.byte();
    t.param214 = r.byte();
    t.param215 = r.byte();
    t.param217 = r.byte();
    t.firstMeasure = r.word();
    t.param216 = r.byte();
    t.param203 = r.byte();
    t.param204 = r.byte();
    if (family == AnalyserFamily::Second) {
        // These values lie apart from the ones above, so the position is set anew. The byte
        // skipped below separates the three bytes from the single. For the first family the fields
        // stay 0.
        r.pos = TagAddress(n) + TagField::Param218;
        t.param218 = r.byte();
        t.param219 = r.byte();
        t.param220 = r.byte();
        r.skip(1);
        t.param221 = r.single();
    }
    return t;
}

MeasureRecord decodeMeasure(const QByteArray &measureImage, qint32 n, AnalyserFamily family,
                            bool firstOfTag)
{
    MeasureRecord m;
    m.slot = n;
    m.when = TagDateFromBuffer(n, measureImage);
    Reader r{measureImage, MeasureAddress(n) + MeasureField::Gas1};
    if (family == AnalyserFamily::Second)
        decodeSecondFamily(r, m);
    else
        decodeFirstFamily(r, m, firstOfTag);
    // The position is set outright, so the fields both families share do not depend on where the
    // family's decoder stopped.
    r.pos = MeasureAddress(n) + MeasureField::Param80;
    m.param80 = r.single();
    m.param60 = r.int16();
    m.param61 = r.int16();
    return m;
}

DownloadedAnalyses decodeDownload(const KelvraModel &model, const AnalyserMemory &memory)
{
    // Checked before the slots are scanned, so that a short image fails at once with both sizes in
    // the message instead of partway through the tags.
    if (memory.tagImage.size() < kTagsectorSize)
        throw platform::Error(AnalyserCodec::ErrSubscript,
                              QStringLiteral("The tag memory holds %1 bytes where %2 were expected")
                                  .arg(memory.tagImage.size())
                                  .arg(kTagsectorSize),
                              QStringLiteral("Cindral"));
    DownloadedAnalyses out;
    out.typeCode = model.Instrument_ID;
    out.family = model.family;
    out.settings = memory.settings;
    // The whole sector, so that a measure beyond it is told from one that
    // was not read.
    QByteArray measures = memory.measureImage;
    // The padding goes into a local copy; the caller's image keeps its length, which the test of
    // the slots read below relies on.
    if (measures.size() < model.Measuresector_size)
        measures.resize(qsizetype(model.Measuresector_size), '\0');
    QList<ChainStart> starts;
    for (qint16 n = 0; n < kTagSlots; ++n) {
        if (!holdsTag(memory.tagImage, n))
            continue;
        DownloadedTag d;
        d.tag = decodeTag(memory.tagImage, n, model.family);
        if (d.tag.firstMeasure == kNoMeasure)
            continue;
        // The start and its tag are appended together, so both lists share their indexes, and
        // chains.at(t) below belongs to out.tags[t]. Skipping a tag between the two lines would
        // pair tags with the wrong chains.
        starts << ChainStart{n, d.tag.firstMeasure};
        out.tags << d;
    }
    // A damaged chain would store garbage, another analysis's measures, or
    // loop for ever: it is refused before anything of it is decoded. So is
    // a chain that runs into a slot not read, not stored from zero bytes.
    QList<bool> read(measureSlotsIn(measures.size()));
    // A slot counts as read when its whole record lies within both the bytes read and the original
    // image. A record cut off by the end, or made of padding, does not.
    for (qint32 n = 0; n < read.size(); ++n)
        read[n] = MeasureAddress(n) + kMeasureRecordSize
                  <= qMin(memory.measureBytesRead, qint64(memory.measureImage.size()));
    // Slots fetched separately lie past the contiguous part and are marked one by one; numbers
    // outside the sector are ignored.
    for (const qint32 n : memory.measureSlotsBeyond)
        if (n >= 0 && n < read.size())
            read[n] = true;
    const QList<MeasureChain> chains =
        followMeasureChains(measures, starts, [&read](qint32 slot) { return read.at(slot); });
    for (qsizetype t = 0; t < out.tags.size(); ++t) {
        DownloadedTag &d = out.tags[t];
        const MeasureChain &chain = chains.at(t);
        if (!chain.ok()) {
            d.chainFault = chain.fault;
            continue;
        }
        d.startingDate = TagDateFromBuffer(d.tag.firstMeasure, measures);
        // The first index of the chain is the tag's first measure, and i == 0 tells the decoder to
        // look for the analysis values there.
        for (qsizetype i = 0; i < chain.indexes.size(); ++i)
            d.measures << decodeMeasure(measures, chain.indexes.at(i), model.family, i == 0);
    }
    return out;
}

namespace {

bool readableFuelName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    // Control characters fail isPrint, so a single stray one makes the whole name unreadable.
    for (const QChar c : name)
        if (!c.isPrint())
            return false;
    return true;
}

bool couldBeCoefficient(float value)
{
    // NaN and infinities are refused first. Near the limit a single can hold 99999.9921875, which
    // passes, or 100000, which does not.
    return std::isfinite(value) && std::fabs(double(value)) <= kFuelCoefficientLimit;
}

} // namespace

bool FuelRecord::usableCoefficients() const
{
    for (float c : {park1, park2, parkl, parco2max, parfgj, parkgross, parknet, parh, parmh2o,
                    parQgross, parQnet})
        if (!couldBeCoefficient(c))
            return false;
    return true;
}

FuelTable decodeFuelTable(const QByteArray &configImage)
{
    FuelTable table;
    for (int n = 0; n < KelvraGen::FuelSlots; ++n) {
        const qint64 base = KelvraGen::FuelSlotOffset(n);
        const quint8 formula =
            AnalyserCodec::Getfrombuffer(configImage, dtbyte, base + KelvraGen::FuelFormulaType)
                .value<quint8>();
        // The formula type is looked at before the rest of the slot, and the first free slot ends
        // the loop. The fuels found therefore have no gaps, and a fuel's number equals its index
        // in the list.
        if (formula == KelvraGen::FuelSlotEmpty)
            break;
        Reader r{configImage, base + KelvraGen::FuelName};
        FuelRecord f;
        f.number = n;
        f.name = r.text();
        f.readableName = readableFuelName(f.name);
        // The pointers stand in the order in which the coefficients are stored; reordering them
        // would assign values to the wrong fields without any error.
        for (float *c : {&f.park1, &f.park2, &f.parkl, &f.parco2max, &f.parfgj, &f.parkgross,
                         &f.parknet, &f.parh, &f.parmh2o, &f.parQgross, &f.parQnet})
            *c = r.single();
        f.formulaType = r.byte();
        table.fuels << f;
    }
    return table;
}
