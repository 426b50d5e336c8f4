#include "transfer/import.h"

#include "core/database.h"
#include "core/errors.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "transfer/globals.h"
#include "transfer/lastcsv.h"
#include "transfer/records.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One statement prepared once and run many times with its values bound by
// position. A failure raises the database error as the database handle does.
class Bound {
public:
    Bound(const QSqlDatabase &db, QString sql) : q_(db), sql_(std::move(sql))
    {
        q_.setForwardOnly(true);
        if (!q_.prepare(sql_))
            fail();
    }

    QSqlQuery &run(const QVariantList &values)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            q_.bindValue(int(i), values.at(i));
        if (!q_.exec())
            fail();
        return q_;
    }

    // The first row's values, or an empty list when there is none.
    QVariantList first(const QVariantList &values, int columns)
    {
        run(values);
        QVariantList row;
        if (q_.next())
            for (int i = 0; i < columns; ++i)
                row << q_.value(i);
        q_.finish();
        return row;
    }

private:
    [[noreturn]] void fail() const
    {
        throw platform::Error(kErrDatabase, q_.lastError().text() + QStringLiteral(": ") + sql_,
                              QStringLiteral("Database"));
    }

    QSqlQuery q_;
    QString sql_;
};

QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList names;
    for (const QString &c : columns)
        names << sqlName(c);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, names.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// Columns of a measure row, in the order of the insert statement.
enum MeasureColumn {
    mGroup, m250, m254, mGas1, mGas9 = mGas1 + 8, m222, m223, m224, m225, m244, m245, m246,
    m247, m248, m252, m253, m80, m60, m61, mCount
};

QStringList measureColumnNames()
{
    QStringList names = {QStringLiteral("Group ID"), QStringLiteral("param:250"),
                         QStringLiteral("param:254")};
    for (int i = 1; i <= 9; ++i)
        names << QStringLiteral("Gas %1").arg(i);
    for (const char *p : {"222", "223", "224", "225", "244", "245", "246", "247", "248", "252",
                          "253", "80", "60", "61"})
        names << QStringLiteral("param:") + QLatin1String(p);
    return names;
}

QStringList groupColumnNames(AnalyserFamily family)
{
    QStringList names = {QStringLiteral("Plant ID"), QStringLiteral("Boiler ID"),
                         QStringLiteral("Operator"), QStringLiteral("param:200")};
    for (int p = 205; p <= 212; ++p)
        names << QStringLiteral("param:%1").arg(p);
    names << QStringLiteral("Ref O2 for CO") << QStringLiteral("Ref O2 for others");
    for (int p : {201, 202, 213, 214, 215, 217, 216, 203, 204})
        names << QStringLiteral("param:%1").arg(p);
    names << QStringLiteral("Starting date");
    for (int c = 1; c <= 10; ++c)
        names << QStringLiteral("Cell code %1").arg(c);
    names << QStringLiteral("Auxeng 1") << QStringLiteral("Auxeng 2") << QStringLiteral("Auxdec 1")
          << QStringLiteral("Auxdec 2");
    if (family == AnalyserFamily::Second) {
        for (const char *c : {"Aux%1_Tipo_ingresso", "Aux%1_Inizio_scala", "Aux%1_Fondo_scala",
                              "Aux%1_um"})
            for (int k = 1; k <= 2; ++k)
                names << QString::fromLatin1(c).arg(k);
        for (const char *c : {"Zero_aux_%1", "Gain_aux_%1"})
            for (int k = 1; k <= 2; ++k)
                names << QString::fromLatin1(c).arg(k);
        for (int p = 218; p <= 221; ++p)
            names << QStringLiteral("param:%1").arg(p);
    }
    names << QStringLiteral("Perc NO2 into NOx");
    return names;
}

// Reads an image field after field through the protocol object's codec.
struct Reader {
    const QByteArray &image;
    qint64 pos;

    float single() { return KelvraGen::Getfrombufferinc(image, dtsingle, pos).toFloat(); }
    qint16 int16() { return KelvraGen::Getfrombufferinc(image, dtint, pos).value<qint16>(); }
    quint8 byte() { return KelvraGen::Getfrombufferinc(image, dtbyte, pos).value<quint8>(); }
    qint16 signedByte() { return KelvraGen::Getfrombufferinc(image, dtchar, pos).value<qint16>(); }
    QString text()
    {
        const QString raw = KelvraGen::Getfrombufferinc(image, dtstring, pos, kTagTextSize).toString();
        return KelvraGen::TranslateString(raw, 0, kTagTextChars);
    }
    void skip(int bytes) { pos += bytes; }
};

QString tagText(const QByteArray &image, qint64 at)
{
    Reader r{image, at};
    return r.text();
}

QVariant real(float v)
{
    return double(v);
}

QVariant nullValue()
{
    return QVariant(QMetaType::fromType<double>());
}

void trace(const QString &label, const QString &value)
{
    gLastTask += QStringLiteral("\r\n") + label + value;
}

// "GAS1=" to "GAS9=".
const QString &gasLabel(int i)
{
    static const QString labels[9] = {
        QStringLiteral("GAS1="), QStringLiteral("GAS2="), QStringLiteral("GAS3="),
        QStringLiteral("GAS4="), QStringLiteral("GAS5="), QStringLiteral("GAS6="),
        QStringLiteral("GAS7="), QStringLiteral("GAS8="), QStringLiteral("GAS9="),
    };
    return labels[i];
}

QString defaultDateText(const QDateTime &when)
{
    return QLocale().toString(when, QLocale::ShortFormat);
}

} // namespace

struct TagImport::Statements {
    explicit Statements(const QSqlDatabase &db, AnalyserFamily family)
        : findPlant(db, QStringLiteral("SELECT \"Plant ID\" FROM tabPlants WHERE \"Plant ID\" = ? LIMIT 1")),
          insertPlant(db, insertSql(QStringLiteral("tabPlants"),
                                    {QStringLiteral("Plant ID"), QStringLiteral("Short Name"),
                                     QStringLiteral("Short Address"), QStringLiteral("Short City"),
                                     QStringLiteral("Telephone")})),
          updatePlant(db, QStringLiteral("UPDATE tabPlants SET \"Short Name\" = ?, \"Short Address\" = ?, "
                                         "\"Short City\" = ?, \"Telephone\" = ? WHERE \"Plant ID\" = ?")),
          findBoiler(db, QStringLiteral("SELECT \"Boiler ID\", \"InstrumentID\" FROM tabGenerators "
                                        "WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ? LIMIT 1")),
          insertBoiler(db, insertSql(QStringLiteral("tabGenerators"),
                                     {QStringLiteral("Plant ID"), QStringLiteral("Boiler ID"),
                                      QStringLiteral("Leak test - Plant type"),
                                      QStringLiteral("Leak test - Length"),
                                      QStringLiteral("Leak test - Diameter"), QStringLiteral("Fuel"),
                                      QStringLiteral("InstrumentID")})),
          updateBoiler(db, QStringLiteral("UPDATE tabGenerators SET \"Leak test - Plant type\" = ?, "
                                          "\"Leak test - Length\" = ?, \"Leak test - Diameter\" = ?, "
                                          "\"Fuel\" = ?, \"InstrumentID\" = ? "
                                          "WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ?")),
          findGroup(db, QStringLiteral("SELECT \"Group ID\" FROM tabGroups WHERE \"Plant ID\" = ? "
                                       "AND \"Boiler ID\" = ? AND \"Starting date\" = ? "
                                       "ORDER BY \"Group ID\" LIMIT 1")),
          deleteGroup(db, QStringLiteral("DELETE FROM tabGroups WHERE \"Group ID\" = ?")),
          insertGroup(db, insertSql(QStringLiteral("tabGroups"), groupColumnNames(family))),
          completeGroup(db, QStringLiteral("UPDATE tabGroups SET \"param:218\" = ?, \"param:219\" = ?, "
                                           "\"param:220\" = ?, \"param:221\" = ? WHERE \"Group ID\" = ?")),
          insertMeasure(db, insertSql(QStringLiteral("tabMeasures"), measureColumnNames()))
    {
    }

    Bound findPlant, insertPlant, updatePlant;
    Bound findBoiler, insertBoiler, updateBoiler;
    Bound findGroup, deleteGroup, insertGroup, completeGroup;
    Bound insertMeasure;
};

TagImport::TagImport(const KelvraGen &instrument, const AnalyserSettings &settings, Database &db)
    : instrument_(instrument), settings_(settings),
      sql_(std::make_unique<Statements>(db.handle(), instrument.family()))
{
}

TagImport::~TagImport() = default;

void TagImport::storeAll(const QByteArray &tagImage, const QByteArray &measureImage,
                         LastCsvFile &csv, const ImportProgress &progress)
{
    if (tagImage.size() < instrument_.Tagsector_size())
        throw platform::Error(KelvraGen::ErrSubscript,
                              QStringLiteral("The tag memory holds %1 bytes where %2 were expected")
                                  .arg(tagImage.size())
                                  .arg(instrument_.Tagsector_size()),
                              QStringLiteral("Cindral"));
    refusals_.clear();
    csv.OpenLastCsv();
    gLastTask = QStringLiteral("Create Last.csv file and write Heading.");
    csv.writeHeading();

    const bool second = instrument_.family() == AnalyserFamily::Second;
    for (qint16 n = 0; n < instrument_.TotalTagsinSector(); ++n) {
        gLastTask = QStringLiteral("Execute checkmeasuresfortagandstore for Tag %1").arg(n);
        quint16 first = kNoMeasure;
        qint32 groupId = 0;
        QString plant;
        if (checkmeasuresfortagandstore(n, tagImage, measureImage, first, groupId, plant)) {
            bool firstStored = false;
            for (const qint32 index : std::as_const(chain_)) {
                QString line;
                if (second) {
                    gLastTask = QStringLiteral("Storing measures in DB.");
                    StoreTagMeasures(index, measureImage, groupId, line);
                } else if (!firstStored) {
                    gLastTask = QStringLiteral("Storing measures in DB for the first time.");
                    StoreTagMeasuresFirst(index, measureImage, groupId, line);
                    firstStored = true;
                } else {
                    gLastTask = QStringLiteral("Storing measures %1 in DB.").arg(index);
                    StoreTagMeasures(index, measureImage, groupId, line);
                }
                gLastTask = QStringLiteral("Write to Lastcsv.");
                csv.writeLine(plant + QLatin1Char(',') + line);
                gLastTask = QStringLiteral("Get Nummeas");
                if (progress.letEventsRun)
                    progress.letEventsRun();
            }
        }
        if (progress.tagDone)
            progress.tagDone();
    }
    csv.close();
}

bool TagImport::checkmeasuresfortagandstore(qint16 n, const QByteArray &tagImage,
                                            const QByteArray &measureImage, quint16 &first,
                                            qint32 &groupId, QString &plantCode)
{
    chain_.clear();
    const qint64 base = TagAddress(n);
    if (KelvraGen::Getfrombuffer(tagImage, dtbyte, base + TagField::Mark).value<quint8>() != kTagMark)
        return false;
    first = quint16(KelvraGen::Getfrombuffer(tagImage, dtword, base + TagField::FirstMeasure).toInt());
    if (first == kNoMeasure)
        return false;
    const QString plant = tagText(tagImage, base + TagField::PlantCode);
    const QString boiler = tagText(tagImage, base + TagField::BoilerCode);
    plantCode = plant;

    // A damaged chain would store garbage, or loop for ever: refuse the tag
    // before anything of it is written.
    MeasureChain chain = followMeasureChain(measureImage, first);
    if (!chain.ok()) {
        refusals_ << QStringLiteral("Tag %1 (plant %2, boiler %3) not imported, its chain of "
                                    "measures is broken: %4.")
                         .arg(n)
                         .arg(plant, boiler, chain.fault);
        return false;
    }

    const quint8 typeCode = instrument_.Instrument_ID();
    const QVariantList plantFields = {tagText(tagImage, base + TagField::ShortName),
                                      tagText(tagImage, base + TagField::ShortAddress),
                                      tagText(tagImage, base + TagField::ShortCity),
                                      tagText(tagImage, base + TagField::Telephone)};
    auto byteAt = [&](qint32 field) {
        return int(KelvraGen::Getfrombuffer(tagImage, dtbyte, base + field).value<quint8>());
    };
    const QVariantList boilerFields = {byteAt(TagField::LeakType), byteAt(TagField::LeakLength),
                                       byteAt(TagField::LeakDiameter), byteAt(TagField::Fuel),
                                       int(typeCode)};

    // Keys keep the spelling they have in the database; rows added under
    // them use it.
    QString plantKey = plant;
    QString boilerKey = boiler;
    const QVariantList storedPlant = sql_->findPlant.first({plant}, 1);
    if (storedPlant.isEmpty()) {
        sql_->insertPlant.run(QVariantList{plant} + plantFields);
        sql_->insertBoiler.run(QVariantList{plant, boiler} + boilerFields);
    } else {
        plantKey = storedPlant.at(0).toString();
        const QVariantList storedBoiler = sql_->findBoiler.first({plantKey, boiler}, 2);
        if (!storedBoiler.isEmpty()) {
            const int boundTo = storedBoiler.at(1).toInt(); // Null: not bound
            if (boundTo != 0 && analyserFamily(quint8(boundTo)) != instrument_.family()) {
                platform::showMessage(
                    T(QStringLiteral("invalidIDDb1"), QStringLiteral("Error during importation of Tag"))
                        + QStringLiteral(" -") + plant + QStringLiteral("- .  ")
                        + T(QStringLiteral("invalidIDDb2"),
                            QStringLiteral("Tag already exist and it is used by an incompatible "
                                           "instrument."))
                        + QStringLiteral("."),
                    platform::Icon::Exclamation, platform::Buttons::Ok);
                return false;
            }
            boilerKey = storedBoiler.at(0).toString();
        }
        sql_->updatePlant.run(plantFields + QVariantList{plantKey});
        if (storedBoiler.isEmpty())
            sql_->insertBoiler.run(QVariantList{plantKey, boiler} + boilerFields);
        else
            sql_->updateBoiler.run(boilerFields + QVariantList{plantKey, boilerKey});
    }

    // The analysis of the same boiler and starting date is replaced; its
    // measures go with it.
    const QVariant start = toDbDate(TagDateFromBuffer(first, measureImage));
    const QVariantList old = sql_->findGroup.first({plantKey, boilerKey, start}, 1);
    if (!old.isEmpty())
        sql_->deleteGroup.run({old.at(0)});

    groupId = insertGroup(base, first, tagImage, measureImage, plantKey, boilerKey);
    chain_ = chain.indexes;
    return true;
}

qint32 TagImport::insertGroup(qint64 base, quint16 first, const QByteArray &tagImage,
                              const QByteArray &measureImage, const QString &plant,
                              const QString &boiler)
{
    QVariantList v = {plant, boiler};
    Reader r{tagImage, base + TagField::Operator};
    v << r.text();
    v << real(r.single());
    for (int i = 0; i < 8; ++i)
        v << int(r.int16());
    r.skip(4); // leak test and fuel: the boiler's
    v << r.int16() / 10.0;
    v << r.int16() / 10.0;
    v << int(r.int16()) << int(r.int16());
    for (int i = 0; i < 4; ++i) // param:213, 214, 215, 217
        v << int(r.byte());
    r.skip(2); // the first measure
    for (int i = 0; i < 3; ++i) // param:216, 203, 204
        v << int(r.byte());
    v << toDbDate(TagDateFromBuffer(first, measureImage));
    for (quint8 code : settings_.cellCodes)
        v << int(code);
    v << settings_.auxUnits[0] << settings_.auxUnits[1];
    v << int(settings_.auxDecimals[0]) << int(settings_.auxDecimals[1]);
    if (instrument_.family() == AnalyserFamily::Second) {
        const auto &a = settings_.aux;
        v << int(a[0].inputType) << int(a[1].inputType);
        v << real(a[0].scaleStart) << real(a[1].scaleStart);
        v << real(a[0].scaleEnd) << real(a[1].scaleEnd);
        v << int(a[0].unitCode) << int(a[1].unitCode);
        v << real(a[0].zero) << real(a[1].zero);
        v << real(a[0].gain) << real(a[1].gain);
        r.skip(39);
        for (int i = 0; i < 3; ++i) // param:218, 219, 220
            v << int(r.byte());
        r.skip(1);
        v << real(r.single());
    }
    v << real(settings_.no2Share);
    return qint32(sql_->insertGroup.run(v).lastInsertId().toLongLong());
}

void TagImport::StoreTagMeasures(qint32 n, const QByteArray &measureImage, qint32 groupId,
                                 QString &line)
{
    if (instrument_.family() == AnalyserFamily::Second)
        storeSecondFamily(n, measureImage, groupId, line);
    else
        storeFirstFamily(n, measureImage, groupId, line);
}

void TagImport::storeFirstFamily(qint32 n, const QByteArray &image, qint32 groupId, QString &line)
{
    QVariantList row(mCount, nullValue());
    row[mGroup] = groupId;
    row[m250] = n;
    trace(QStringLiteral("NUM="), QString::number(n));
    line = QString::number(n) + QLatin1Char(',');
    const QDateTime when = TagDateFromBuffer(n, image);
    row[m254] = toDbDate(when);
    trace(QStringLiteral("DATE="), defaultDateText(when));
    line += csvDateText(when) + QLatin1Char(',');

    Reader r{image, MeasureAddress(n) + MeasureField::Gas1};
    auto single = [&](int column, const QString &label) {
        const float v = r.single();
        row[column] = real(v);
        const QString text = singleText(v);
        trace(label, text);
        line += text + QLatin1Char(',');
    };
    for (int i = 0; i < 5; ++i)
        single(mGas1 + i, gasLabel(i));
    single(m223, QStringLiteral("[param:223]"));
    for (int i = 6; i < 9; ++i)
        single(mGas1 + i, gasLabel(i));
    r.skip(3);
    const qint16 p222 = r.signedByte();
    row[m222] = int(p222);
    trace(QStringLiteral("rsMeasures![param:222]="), QString::number(p222));
    single(m253, QStringLiteral("rsMeasures![param:253]="));
    single(m252, QStringLiteral("rsMeasures![param:252]="));
    single(m80, QStringLiteral("rsMeasures![param:80]="));
    const qint16 p60 = r.int16();
    row[m60] = int(p60);
    trace(QStringLiteral("rsMeasures![param:60]="), QString::number(p60));
    line += doubleText(p60 / 10.0) + QLatin1Char(',');
    const qint16 p61 = r.int16();
    row[m61] = int(p61);
    trace(QStringLiteral("rsMeasures![param:61]="), QString::number(p61));
    line += doubleText(p61 / 10.0);
    sql_->insertMeasure.run(row);
}

void TagImport::storeSecondFamily(qint32 n, const QByteArray &image, qint32 groupId, QString &line)
{
    QVariantList row(mCount, nullValue());
    row[mGroup] = groupId;
    row[m250] = n;
    const qint64 base = MeasureAddress(n);
    // The date of the measure with its seconds, when the record has them.
    QDateTime when = TagDateFromBuffer(n, image);
    const quint8 seconds =
        KelvraGen::Getfrombuffer(image, dtbyte, base + MeasureField::Seconds).value<quint8>();
    const bool hasSeconds = seconds <= 60;
    if (hasSeconds)
        when = when.addSecs(seconds);
    line = QString::number(n) + QLatin1Char(',') + csvDateText(when) + QLatin1Char(',');

    Reader r{image, base + MeasureField::Gas1};
    for (int i = 0; i < 9; ++i) {
        const float v = r.single();
        row[mGas1 + i] = real(v);
        const QString text = singleText(v);
        trace(gasLabel(i), text);
        line += text + QLatin1Char(',');
    }
    const float p247 = r.signedByte();
    row[m247] = real(p247);
    const QString p247Text = singleText(p247);
    trace(QStringLiteral("[param:247]="), p247Text);
    r.skip(1); // the seconds, taken above
    row[m254] = toDbDate(when);
    if (hasSeconds)
        trace(QStringLiteral("DATE="), when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    line += p247Text + QLatin1Char(',');
    r.skip(2);
    for (int column : {m248, m246}) {
        const float v = r.int16();
        row[column] = real(v);
        trace(QString(), singleText(v));
        line += doubleText(double(v) / 10.0) + QLatin1Char(',');
    }
    const float aux1 = r.int16();
    const float aux2 = r.int16();
    switch (gTrhAux) {
    case 1: {
        row[m244] = real(aux1);
        row[m245] = real(aux2);
        const QString text1 = singleText(aux1);
        const QString text2 = singleText(aux2);
        trace(QString(), text1);
        trace(QString(), text2);
        line += text1 + QLatin1Char(',') + text2 + QLatin1Char(',');
        break;
    }
    case 0:
        row[m253] = real(aux1);
        row[m252] = real(aux2);
        line += singleText(aux1) + QLatin1Char(',') + singleText(aux2) + QLatin1Char(',');
        break;
    default:
        row[m224] = real(aux1);
        row[m225] = real(aux2);
        break;
    }
    const float p80 = r.single();
    row[m80] = real(p80);
    line += singleText(p80) + QLatin1Char(',');
    const float p60 = r.int16();
    const float p61 = r.int16();
    row[m60] = real(p60);
    row[m61] = real(p61);
    line += doubleText(double(p60) / 10.0) + QLatin1Char(',') + doubleText(double(p61) / 10.0);
    sql_->insertMeasure.run(row);
}

void TagImport::StoreTagMeasuresFirst(qint32 n, const QByteArray &image, qint32 groupId,
                                      QString &line)
{
    QVariantList row(mCount, nullValue());
    row[mGroup] = groupId;
    row[m250] = n;
    line = QString::number(n) + QLatin1Char(',');
    const QDateTime when = TagDateFromBuffer(n, image);
    row[m254] = toDbDate(when);
    line += csvDateText(when) + QLatin1Char(',');

    Reader r{image, MeasureAddress(n) + MeasureField::Gas1};
    auto single = [&](int column) {
        const float v = r.single();
        row[column] = real(v);
        line += singleText(v) + QLatin1Char(',');
    };
    for (int i = 0; i < 4; ++i)
        single(mGas1 + i);
    const float p221 = r.single();
    line += singleText(p221) + QLatin1Char(',');
    single(m223);
    for (int i = 6; i < 9; ++i)
        single(mGas1 + i);
    // Signed bytes: a negative one means "no value".
    auto optional = [&] {
        const qint16 v = r.signedByte();
        return v < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(int(v));
    };
    const QVariant p218 = optional();
    const QVariant p219 = optional();
    const QVariant p220 = optional();
    row[m222] = optional();
    single(m253);
    single(m252);
    single(m80);
    const qint16 p60 = r.int16();
    const qint16 p61 = r.int16();
    row[m60] = int(p60);
    row[m61] = int(p61);
    line += doubleText(p60 / 10.0) + QLatin1Char(',') + doubleText(p61 / 10.0);

    QSqlQuery &q = sql_->completeGroup.run({p218, p219, p220, real(p221), groupId});
    if (q.numRowsAffected() < 1)
        throw platform::Error(3021, QStringLiteral("No current record."), QStringLiteral("Database"));
    sql_->insertMeasure.run(row);
}
