/*
 * Writes the tags of a download into the plant, boiler, group and measure tables and, measure by
 * measure, into a CSV file. storeAll walks the tag slots; checkmeasuresfortagandstore either
 * refuses a tag or creates the group row that the tag's measures are then stored under. The
 * statements are prepared once per TagImport and reused, and the analyser's family decides which
 * columns are filled and how. Along the way step_, stepNumber_ and traced_ are kept current, so
 * that lastTask can tell where an import stopped when an exception ends it.
 */
#include "transfer/import.h"

#include "analyser/records.h"

#include "core/database.h"
#include "core/errors.h"
#include "core/translate.h"
#include "platform/error.h"
#include "transfer/lastcsv.h"

#include <QLocale>

namespace {

// The first row a query gives for the values (its first `columns` values),
// or an empty list when there is none.
QVariantList firstRow(PreparedStatement &query, const QVariantList &values, int columns)
{
    // The values are taken out before finish() is called, as the same query is run again for later
    // tags.
    QVariantList row;
    if (query.run(values))
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
    query.finish();
    return row;
}

// Columns of a measure row, in the order of the insert statement.
enum MeasureColumn {
    // The values serve as bind positions counted from 0, so this order and that of
    // measureColumnNames() must change together. mGas1 is 3 and mGas9 is 11, which leaves room for
    // the gases between them, reached as mGas1 + i; m222 follows at 12.
    mGroup, m250, m254, mGas1, mGas9 = mGas1 + 8, m222, m223, m224, m225, m244, m245, m246,
    m247, m248, m252, m253, m80, m60, m61, mCount
};

QStringList measureColumnNames()
{
    // Three names here, nine gases and fourteen parameters give 26, the value of mCount.
    QStringList names = {QStringLiteral("Group ID"), QStringLiteral("param:250"),
                         QStringLiteral("param:254")};
    for (int i = 1; i <= 9; ++i)
        names << QStringLiteral("Gas %1").arg(i);
    for (const char *p : {"222", "223", "224", "225", "244", "245", "246", "247", "248", "252",
                          "253", "80", "60", "61"})
        names << QStringLiteral("param:") + QLatin1String(p);
    return names;
}

// insertGroup() adds its values purely by position, so a name added, moved or removed here needs
// the same change there. The first family gets 39 columns, the second 55.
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
    // Parameters 218 to 221 belong to the insert for the second family only. For the first family
    // they come with the first measure, and storeFirstMeasure() fills them in later.
    if (family == AnalyserFamily::Second) {
        // The field is the outer loop and the input the inner one: both input types come first,
        // then both scale starts, and so on. insertGroup() lists a[0] and a[1] in the same
        // alternation.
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

QVariant real(float v)
{
    return double(v);
}

// One line of the last-task trace: a line break, the label and the value.
void traceLine(QString &out, const QString &label, const QString &value)
{
    // The break comes before the text, so a trace can be put directly behind the sentence that
    // names the step.
    out += QStringLiteral("\r\n") + label + value;
}

// "GAS1=" to "GAS9=".
const QString &gasLabel(int i)
{
    // Built on the first call and kept. The index counts from 0 and is not checked: 0 gives
    // "GAS1=", and it must stay below 9.
    static const QString labels[9] = {
        QStringLiteral("GAS1="), QStringLiteral("GAS2="), QStringLiteral("GAS3="),
        QStringLiteral("GAS4="), QStringLiteral("GAS5="), QStringLiteral("GAS6="),
        QStringLiteral("GAS7="), QStringLiteral("GAS8="), QStringLiteral("GAS9="),
    };
    return labels[i];
}

// The text follows the default locale, so it can differ between machines; it is used for the
// trace, not for stored data.
QString defaultDateText(const QDateTime &when)
{
    return QLocale().toString(when, QLocale::ShortFormat);
}

} // namespace

// Values are given to these statements by position. The inserts of plants and boilers take the key
// columns first, the updates take them last in the WHERE clause; this is why the caller puts the
// keys before the field list in one case and after it in the other.
struct TagImport::Statements {
    explicit Statements(const Database &db, AnalyserFamily family)
        : insertPlant(db, insertSql(QStringLiteral("tabPlants"),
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
                                       "ORDER BY \"Group ID\"")),
          deleteGroup(db, QStringLiteral("DELETE FROM tabGroups WHERE \"Group ID\" = ?")),
          insertGroup(db, insertSql(QStringLiteral("tabGroups"), groupColumnNames(family))),
          completeGroup(db, QStringLiteral("UPDATE tabGroups SET \"param:218\" = ?, \"param:219\" = ?, "
                                           "\"param:220\" = ?, \"param:221\" = ? WHERE \"Group ID\" = ?")),
          insertMeasure(db, insertSql(QStringLiteral("tabMeasures"), measureColumnNames()))
    {
    }

    PreparedStatement insertPlant, updatePlant;
    PreparedStatement findBoiler, insertBoiler, updateBoiler;
    PreparedStatement findGroup, deleteGroup, insertGroup, completeGroup;
    PreparedStatement insertMeasure;
};

QString FamilyRefusalText(const QString &plant)
{
    return T(QStringLiteral("invalidIDDb1"), QStringLiteral("Error during importation of Tag"))
           + QStringLiteral(" -") + plant + QStringLiteral("- .  ")
           + T(QStringLiteral("invalidIDDb2"),
               QStringLiteral("Tag already exist and it is used by an incompatible instrument."))
           + QStringLiteral(".");
}

QString RefusedIdText(const RefusedId &r)
{
    // Both texts take the same four arguments in the same order; ofPlant only chooses which of the
    // two IDs is blamed.
    const QVariantList args = {int(r.slot), PrintableId(r.plant), PrintableId(r.boiler),
                               IdFaultText(r.fault)};
    return r.ofPlant ? T(QStringLiteral("msg_DownloadPlantIDRefused"),
                         QStringLiteral("Tag %1% (plant %2%, boiler %3%) not imported, its plant "
                                        "ID is refused: %4%"),
                         args)
                     : T(QStringLiteral("msg_DownloadBoilerIDRefused"),
                         QStringLiteral("Tag %1% (plant %2%, boiler %3%) not imported, its boiler "
                                        "ID is refused: %4%"),
                         args);
}

// The switch words the fault alone, and the last statement sets it into the sentence about the
// tag. A new kind of fault needs its own case, or the sentence ends with an empty reason.
QString RefusedChainText(const RefusedChain &r)
{
    const ChainFault &f = r.fault;
    QString where;
    switch (f.kind) {
    case ChainFaultKind::None:
        break;
    case ChainFaultKind::Outside:
        where = T(QStringLiteral("msg_ChainOutside"),
                  QStringLiteral("measure %1% lies outside the analyser's measure memory"),
                  {f.measure});
        break;
    case ChainFaultKind::NotRead:
        where = T(QStringLiteral("msg_ChainNotRead"),
                  QStringLiteral("measure %1% was not read from the analyser"), {f.measure});
        break;
    case ChainFaultKind::Loop:
        where = T(QStringLiteral("msg_ChainLoops"),
                  QStringLiteral("measure %1% comes again (the chain loops)"), {f.measure});
        break;
    case ChainFaultKind::Free:
        where = T(QStringLiteral("msg_ChainFree"),
                  QStringLiteral("measure %1% is marked as a free slot"), {f.measure});
        break;
    // The other tags are listed in the order the fault holds them: with 4 and 9 the plural text
    // says "tags 4, 9". A single one takes the singular text.
    case ChainFaultKind::Shared: {
        QStringList tags;
        for (const qint16 t : f.others)
            tags << QString::number(t);
        where = f.others.size() == 1
                    ? T(QStringLiteral("msg_ChainSharedOne"),
                        QStringLiteral("measure %1% is also reached by the chain of tag %2%, "
                                       "and the program cannot tell to which of the two it "
                                       "belongs"),
                        {f.measure, tags.join(QStringLiteral(", "))})
                    : T(QStringLiteral("msg_ChainSharedMany"),
                        QStringLiteral("measure %1% is also reached by the chains of tags %2%, "
                                       "and the program cannot tell to which of them it "
                                       "belongs"),
                        {f.measure, tags.join(QStringLiteral(", "))});
        break;
    }
    }
    return T(QStringLiteral("msg_DownloadChainBroken"),
             QStringLiteral("Tag %1% (plant %2%, boiler %3%) not imported, its chain of measures "
                            "is broken: %4%."),
             {int(r.slot), PrintableId(r.plant), PrintableId(r.boiler), where});
}

// An auxiliary byte that was not read counts as 0, which sends the auxiliary values of a
// second-family measure to param:253 and param:252.
TagImport::TagImport(const DownloadedAnalyses &downloaded, Database &db)
    : downloaded_(downloaded), db_(db), trhAux_(downloaded.settings.trhAux.value_or(0)),
      sql_(std::make_unique<Statements>(db, downloaded.family))
{
}

// Defined here because unique_ptr needs the complete Statements type to delete it.
TagImport::~TagImport() = default;

// Results of an earlier call are dropped first. As storedGroups_ starts empty, groups that an
// earlier call stored count as an earlier download and can be replaced by this one.
void TagImport::storeAll(LastCsvFile &csv, const ImportProgress &progress)
{
    refusedChains_.clear();
    refusedIds_.clear();
    stored_.clear();
    storedGroups_.clear();
    traced_ = nullptr;
    // Here and below the step is set before the work it names, so that an exception leaves the
    // failing step behind for lastTask().
    step_ = Step::Heading;
    csv.OpenLastCsv();
    csv.writeHeading();

    const bool second = downloaded_.family == AnalyserFamily::Second;
    qsizetype next = 0; // the downloaded tags are in slot order
    for (qint16 n = 0; n < kTagSlots; ++n) {
        step_ = Step::CheckTag;
        stepNumber_ = n;
        traced_ = nullptr;
        const DownloadedTag *tag = nullptr;
        // The cursor moves on only when the slot matches. With tags in slots 2 and 5, the passes
        // for 0 and 1 find nothing, pass 2 takes the first tag and pass 5 the second. A tag out of
        // order would hold up all those behind it.
        if (next < downloaded_.tags.size() && downloaded_.tags.at(next).tag.slot == n)
            tag = &downloaded_.tags.at(next++);
        qint32 groupId = 0;
        if (tag && checkmeasuresfortagandstore(*tag, groupId, progress)) {
            // The count of measures starts at 0 and grows with each line written. groupId is valid
            // here because the check returned true.
            StoredAnalysis summary{tag->tag.plant, tag->tag.boiler, tag->startingDate, 0, groupId};
            // Every line of the tag begins with its plant code.
            const QByteArray plant = tag->tag.plant.toUtf8() + ',';
            QByteArray line;
            line.reserve(256);
            bool firstStored = false;
            for (const MeasureRecord &m : tag->measures) {
                line.truncate(0); // the room stays for the next line
                line += plant;
                stepNumber_ = m.slot;
                // The second family's group row is complete once inserted. In the first family the
                // first measure of each tag also carries values of the group, so it takes a path
                // of its own.
                if (second) {
                    step_ = Step::StoreSecond;
                    storeMeasure(m, groupId, line);
                } else if (!firstStored) {
                    step_ = Step::StoreFirst;
                    storeFirstMeasure(m, groupId, line);
                    firstStored = true;
                } else {
                    step_ = Step::StoreLater;
                    storeMeasure(m, groupId, line);
                }
                step_ = Step::WriteCsv;
                csv.writeLine(line);
                ++summary.measures;
                step_ = Step::NextMeasure;
                if (progress.afterMeasure)
                    progress.afterMeasure();
            }
            // Added after the last measure, so a tag interrupted by an exception is not listed as
            // stored.
            stored_ << summary;
        }
        // Called for every slot, including empty and refused ones, so a progress display can count
        // up to kTagSlots.
        if (progress.tagDone)
            progress.tagDone();
    }
    csv.close();
}

QString TagImport::lastTask() const
{
    // stepNumber_ means a tag slot in CheckTag and a measure slot in StoreLater. Only the two
    // steps that go through storeMeasure() add a trace, as the first measure of a first-family tag
    // leaves none.
    switch (step_) {
    case Step::None: return QString();
    case Step::Heading: return QStringLiteral("Create Last.csv file and write Heading.");
    case Step::CheckTag:
        return QStringLiteral("Execute checkmeasuresfortagandstore for Tag %1").arg(stepNumber_);
    case Step::StoreSecond: return QStringLiteral("Storing measures in DB.") + trace();
    case Step::StoreFirst: return QStringLiteral("Storing measures in DB for the first time.");
    case Step::StoreLater:
        return QStringLiteral("Storing measures %1 in DB.").arg(stepNumber_) + trace();
    case Step::WriteCsv: return QStringLiteral("Write to Lastcsv.");
    case Step::NextMeasure: return QStringLiteral("Get Nummeas");
    }
    return QString();
}

// Every refusal returns before the first write, so a refused tag changes nothing in the database.
// True means that the plant, the boiler and a new group are in place and groupId names that group.
bool TagImport::checkmeasuresfortagandstore(const DownloadedTag &downloaded, qint32 &groupId,
                                            const ImportProgress &progress)
{
    const TagRecord &tag = downloaded.tag;
    const QString &plant = tag.plant;
    const QString &boiler = tag.boiler;
    // A damaged chain would store garbage: the tag is refused before
    // anything of it is written.
    if (downloaded.chainFault.kind != ChainFaultKind::None) {
        refusedChains_ << RefusedChain{tag.slot, plant, boiler, downloaded.chainFault};
        return false;
    }
    // IDs that the program refuses from the keyboard and from a plant list
    // (a damaged memory gives them) are refused here too.
    for (const bool ofPlant : {true, false}) {
        // The plant comes first and the first fault ends the check: a tag with two bad IDs gives
        // one entry, for its plant.
        const IdFault fault = ofPlant ? PlantIdFault(plant) : BoilerIdFault(boiler);
        if (fault != IdFault::None) {
            refusedIds_ << RefusedId{tag.slot, plant, boiler, ofPlant, fault};
            return false;
        }
    }

    // The keys are left out of both lists, so that each list can serve the insert as well as the
    // update.
    const QVariantList plantFields = {tag.shortName, tag.shortAddress, tag.shortCity,
                                      tag.telephone};
    const QVariantList boilerFields = {int(tag.leakType), int(tag.leakLength),
                                       int(tag.leakDiameter), int(tag.fuel),
                                       int(downloaded_.typeCode)};

    // Keys keep the spelling they have in the database; rows added under
    // them use it.
    QString plantKey = plant;
    QString boilerKey = boiler;
    // Loaded by the first tag that passes the checks above and then kept for the following ones.
    if (!plants_)
        plants_ = IdIndex::ofPlants(db_);
    const std::optional<QString> storedPlant = plants_->find(plant);
    if (!storedPlant) {
        sql_->insertPlant.run(QVariantList{plant} + plantFields);
        sql_->insertBoiler.run(QVariantList{plant, boiler} + boilerFields);
        // Without this, a second tag of the same new plant would not find it and would insert it
        // again.
        plants_->add(plant);
    } else {
        plantKey = *storedPlant;
        // Unlike the plants, the boilers are looked up afresh for each tag, so one that an earlier
        // tag added is found.
        const std::optional<QString> storedBoilerKey =
            IdIndex::ofBoilers(db_, plantKey).find(boiler);
        const QVariantList storedBoiler =
            storedBoilerKey ? firstRow(sql_->findBoiler, {plantKey, *storedBoilerKey}, 2)
                            : QVariantList();
        if (!storedBoiler.isEmpty()) {
            const int boundTo = storedBoiler.at(1).toInt(); // Null: not bound
            // Families are compared, not type codes: a boiler measured with one model may go on
            // with another of the same family, and the update below then stores the new code. An
            // unbound boiler accepts either family.
            if (boundTo != 0 && analyserFamily(quint8(boundTo)) != downloaded_.family) {
                // This refusal is reported through the callback alone; it enters neither
                // refusedChains_ nor refusedIds_.
                if (progress.refused)
                    progress.refused(plant);
                return false;
            }
            boilerKey = storedBoiler.at(0).toString();
        }
        // Comes after the family check, so a refused tag does not overwrite the plant's name and
        // address.
        sql_->updatePlant.run(plantFields + QVariantList{plantKey});
        if (storedBoiler.isEmpty())
            sql_->insertBoiler.run(QVariantList{plantKey, boiler} + boilerFields);
        else
            sql_->updateBoiler.run(boilerFields + QVariantList{plantKey, boilerKey});
    }

    // An analysis of the same boiler and starting date that an earlier
    // download stored is replaced; its measures go with it. One that this
    // download stored is another analysis of the same minute (two tags of
    // one boiler): both are kept, and a later download of the two replaces
    // each of them once.
    const QVariant start = toDbDate(downloaded.startingDate);
    // Say two tags of one boiler and minute were stored earlier as groups 10 and 11. The first tag
    // replaces 10 and gets 12; the second finds 11, which is not in storedGroups_, and replaces
    // that. Had only 12 been there, it would be skipped and nothing replaced.
    QVariant replaced;
    PreparedStatement &find = sql_->findGroup;
    for (bool row = find.run({plantKey, boilerKey, start}); row; row = find.next()) {
        if (!storedGroups_.contains(qint32(find.value(0).toLongLong()))) {
            replaced = find.value(0);
            break;
        }
    }
    // The search is ended before the delete changes the table it reads; the id has already been
    // copied out.
    find.finish();
    // A variant that was never assigned is invalid, which here means that no earlier group was
    // found.
    if (replaced.isValid())
        sql_->deleteGroup.run({replaced});

    groupId = insertGroup(downloaded, plantKey, boilerKey);
    storedGroups_.insert(groupId);
    return true;
}

// Appends the values in exactly the order of groupColumnNames(); a value out of place would go
// into a neighbouring column. The keys passed in are in the database's spelling, which may differ
// from the tag's own.
qint32 TagImport::insertGroup(const DownloadedTag &downloaded, const QString &plant,
                              const QString &boiler)
{
    const TagRecord &t = downloaded.tag;
    const AnalyserSettings &s = downloaded_.settings;
    QVariantList v = {plant, boiler, t.operatorName, real(t.param200)};
    for (qint16 p : t.param205to212)
        v << int(p);
    // Dividing by 10.0 keeps the decimal: a raw 35 is stored as 3.5, where integer division would
    // give 3.
    v << t.refO2CO / 10.0 << t.refO2Others / 10.0;
    v << int(t.param201) << int(t.param202);
    // 217 stands before 216 to match the column list.
    for (quint8 p : {t.param213, t.param214, t.param215, t.param217, t.param216, t.param203,
                     t.param204})
        v << int(p);
    v << toDbDate(downloaded.startingDate);
    for (quint8 code : s.cellCodes)
        v << int(code);
    v << s.auxUnits[0] << s.auxUnits[1];
    v << int(s.auxDecimals[0]) << int(s.auxDecimals[1]);
    // The condition has to be the same as in groupColumnNames(), or the number of values would no
    // longer fit the statement.
    if (downloaded_.family == AnalyserFamily::Second) {
        const auto &a = s.aux;
        v << int(a[0].inputType) << int(a[1].inputType);
        v << real(a[0].scaleStart) << real(a[1].scaleStart);
        v << real(a[0].scaleEnd) << real(a[1].scaleEnd);
        v << int(a[0].unitCode) << int(a[1].unitCode);
        v << real(a[0].zero) << real(a[1].zero);
        v << real(a[0].gain) << real(a[1].gain);
        v << int(t.param218) << int(t.param219) << int(t.param220) << real(t.param221);
    }
    v << real(s.no2Share);
    sql_->insertGroup.run(v);
    // The measures of the tag carry this id as their "Group ID".
    return qint32(sql_->insertGroup.lastInsertId());
}

// For callers that want the line as a QString. It begins with the measure's slot; the plant code
// in front is added by storeAll() only.
void TagImport::StoreTagMeasures(const MeasureRecord &m, qint32 groupId, QString &line)
{
    QByteArray bytes;
    storeMeasure(m, groupId, bytes);
    line = QString::fromLatin1(bytes);
}

void TagImport::StoreTagMeasuresFirst(const MeasureRecord &m, qint32 groupId, QString &line)
{
    QByteArray bytes;
    storeFirstMeasure(m, groupId, bytes);
    line = QString::fromLatin1(bytes);
}

void TagImport::storeMeasure(const MeasureRecord &m, qint32 groupId, QByteArray &line)
{
    // Set before storing, so that a failure can show the measure's values. The pointer stays set
    // afterwards, so the measure must live until lastTask() has been called or the next step
    // resets it.
    traced_ = &m;
    if (downloaded_.family == AnalyserFamily::Second)
        storeSecondFamily(m, groupId, line);
    else
        storeFirstFamily(m, groupId, line);
}

namespace {

void appendNumber(QByteArray &line, qint32 value)
{
    line += QByteArray::number(value);
}

// The insert of a measure made ready for its values: its key columns bound,
// every other column Null.
PreparedStatement &measureRow(PreparedStatement &insert, const MeasureRecord &m, qint32 groupId)
{
    // The statement is shared by all measures, and some columns are left unbound on purpose.
    // Without the clearing they would repeat the value of the measure before.
    insert.clearBindings();
    insert.bind(mGroup, qint64(groupId));
    insert.bind(m250, qint64(m.slot));
    insert.bind(m254, toDbDate(m.when).toString());
    return insert;
}

// One measure on its way to the table and to its line of LastFile.csv: the
// insert with its key columns bound, the line begun with the slot and date.
class MeasureLine {
public:
    // The line may already hold the plant code, so text is only appended. Each field put on here
    // or by single() ends with a comma; the store methods write the last field themselves, without
    // one.
    MeasureLine(PreparedStatement &insert, const MeasureRecord &m, qint32 groupId, QByteArray &line)
        : row(measureRow(insert, m, groupId)), line_(line)
    {
        appendNumber(line_, m.slot);
        line_ += ',';
        appendCsvDateText(line_, m.when);
        line_ += ',';
    }
    // A Single value into its column and onto the line.
    void single(int column, float v)
    {
        row.bind(column, double(v));
        appendSingleText(line_, v);
        line_ += ',';
    }

    // Open to the store methods for values that go to the table alone, or that have a different
    // scale there than on the line.
    PreparedStatement &row;

private:
    QByteArray &line_;
};

} // namespace

// Gives an empty text when no measure is being traced. The order follows the one in which the
// store methods of each family handle the values, not the column order.
QString TagImport::trace() const
{
    QString out;
    if (!traced_)
        return out;
    const MeasureRecord &m = *traced_;
    if (downloaded_.family == AnalyserFamily::First) {
        traceLine(out, QStringLiteral("NUM="), QString::number(m.slot));
        traceLine(out, QStringLiteral("DATE="), defaultDateText(m.when));
        // The sixth gas is passed over, as in storeFirstFamily(), and param:223 takes its place.
        for (int i = 0; i < 5; ++i)
            traceLine(out, gasLabel(i), singleText(m.gas[i]));
        traceLine(out, QStringLiteral("[param:223]"), singleText(m.param223));
        for (int i = 6; i < 9; ++i)
            traceLine(out, gasLabel(i), singleText(m.gas[i]));
        traceLine(out, QStringLiteral("rsMeasures![param:222]="), QString::number(m.param222));
        traceLine(out, QStringLiteral("rsMeasures![param:253]="), singleText(m.param253));
        traceLine(out, QStringLiteral("rsMeasures![param:252]="), singleText(m.param252));
        traceLine(out, QStringLiteral("rsMeasures![param:80]="), singleText(m.param80));
        traceLine(out, QStringLiteral("rsMeasures![param:60]="), QString::number(m.param60));
        traceLine(out, QStringLiteral("rsMeasures![param:61]="), QString::number(m.param61));
        return out;
    }
    for (int i = 0; i < 9; ++i)
        traceLine(out, gasLabel(i), singleText(m.gas[i]));
    traceLine(out, QStringLiteral("[param:247]="), singleText(float(m.param247)));
    // The date is traced only when the record has seconds.
    if (m.hasSeconds)
        traceLine(out, QStringLiteral("DATE="), m.when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    traceLine(out, QString(), singleText(float(m.param248)));
    traceLine(out, QString(), singleText(float(m.param246)));
    if (trhAux_ == 1) {
        traceLine(out, QString(), singleText(float(m.aux1)));
        traceLine(out, QString(), singleText(float(m.aux2)));
    }
    return out;
}

// gas[5] is not stored: its column stays Null, and param:223 takes the sixth gas's place on the
// line. param:222 goes to the table but not onto the line.
void TagImport::storeFirstFamily(const MeasureRecord &m, qint32 groupId, QByteArray &line)
{
    MeasureLine out(sql_->insertMeasure, m, groupId, line);
    PreparedStatement &row = out.row;
    for (int i = 0; i < 5; ++i)
        out.single(mGas1 + i, m.gas[i]);
    out.single(m223, m.param223);
    for (int i = 6; i < 9; ++i)
        out.single(mGas1 + i, m.gas[i]);
    row.bind(m222, qint64(m.param222));
    out.single(m253, m.param253);
    out.single(m252, m.param252);
    out.single(m80, m.param80);
    row.bind(m60, qint64(m.param60));
    // The table keeps the raw value while the line shows a tenth of it: 215 is stored as 215 and
    // written as 21.5. The same holds for param:61.
    appendDoubleText(line, m.param60 / 10.0);
    line += ',';
    row.bind(m61, qint64(m.param61));
    appendDoubleText(line, m.param61 / 10.0);
    row.run();
}

void TagImport::storeSecondFamily(const MeasureRecord &m, qint32 groupId, QByteArray &line)
{
    MeasureLine out(sql_->insertMeasure, m, groupId, line);
    PreparedStatement &row = out.row;
    for (int i = 0; i < 9; ++i)
        out.single(mGas1 + i, m.gas[i]);
    // Goes unscaled to both places, unlike the two values after it.
    out.single(m247, float(m.param247));
    // Both are stored raw and written as tenths: 453 goes into the column as 453 and onto the line
    // as 45.3.
    for (const auto &[column, raw] : {std::pair{int(m248), m.param248}, std::pair{int(m246), m.param246}}) {
        const float v = raw;
        row.bind(column, double(v));
        appendDoubleText(line, double(v) / 10.0);
        line += ',';
    }
    const float aux1 = m.aux1;
    const float aux2 = m.aux2;
    // With 1 or 0 the pair goes to the table and onto the line; with another byte it goes to the
    // table alone.
    switch (trhAux_) {
    case 1:
        out.single(m244, aux1);
        out.single(m245, aux2);
        break;
    case 0:
        out.single(m253, aux1);
        out.single(m252, aux2);
        break;
    default:
        row.bind(m224, double(aux1));
        row.bind(m225, double(aux2));
        break;
    }
    out.single(m80, m.param80);
    const float p60 = m.param60;
    const float p61 = m.param61;
    row.bind(m60, double(p60));
    row.bind(m61, double(p61));
    // Bound raw above, written as tenths here. The last field gets no comma.
    appendDoubleText(line, double(p60) / 10.0);
    line += ',';
    appendDoubleText(line, double(p61) / 10.0);
    row.run();
}

// Needs the group row to exist already, as it first completes that row and then inserts the
// measure. Used for the first measure of a tag of the first family.
void TagImport::storeFirstMeasure(const MeasureRecord &m, qint32 groupId, QByteArray &line)
{
    traced_ = nullptr;
    // The analysis first: its values come from this measure.
    auto optional = [](qint16 v) {
        // A negative number becomes a Null of integer type, while 0 stays a value: -1 gives Null,
        // 0 gives 0.
        return v < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(int(v));
    };
    sql_->completeGroup.run({optional(m.param218to220[0]), optional(m.param218to220[1]),
                             optional(m.param218to220[2]), real(m.param221), groupId});
    // No changed row means that the group id matches nothing. Throwing here keeps a measure from
    // being inserted without its analysis.
    if (sql_->completeGroup.changes() < 1)
        throw platform::Error(3021, QStringLiteral("No current record."), QStringLiteral("Database"));
    MeasureLine out(sql_->insertMeasure, m, groupId, line);
    PreparedStatement &row = out.row;
    // Four gases here, not five: on the line param:221 stands in the fifth place. It belongs to
    // the group, which has just received it, so "Gas 5" of this measure stays Null.
    for (int i = 0; i < 4; ++i)
        out.single(mGas1 + i, m.gas[i]);
    appendSingleText(line, m.param221);
    line += ',';
    out.single(m223, m.param223);
    for (int i = 6; i < 9; ++i)
        out.single(mGas1 + i, m.gas[i]);
    // Signed bytes: a negative one means "no value" (the column stays Null).
    if (m.param222 >= 0)
        row.bind(m222, qint64(m.param222));
    out.single(m253, m.param253);
    out.single(m252, m.param252);
    out.single(m80, m.param80);
    row.bind(m60, qint64(m.param60));
    row.bind(m61, qint64(m.param61));
    appendDoubleText(line, m.param60 / 10.0);
    line += ',';
    appendDoubleText(line, m.param61 / 10.0);

    // Run last, once every value is bound. If it throws, storeAll() does not reach writeLine(), so
    // the CSV file gets no line for a measure the table lacks.
    row.run();
}
