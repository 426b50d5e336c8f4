/*
 * Runs the storage phase of a download on images built in memory: an AnalyserImageBuilder is
 * filled with tags and measures, the fixture decodes and stores them, and the rows are read back
 * from gDB and compared column by column. Most tests go through download(); two call the layers
 * beneath it directly to see the returned group numbers or the trace. Later cases rely on gDB
 * being emptied between rounds, and deleting the plants also removes their boilers, analyses and
 * measures. Other shared state, the program-wide selector and the language, is put back by scope
 * guards. The last tests compare whole database dumps, so they notice a change in any table.
 */
#include "tests/transfer/import_fixture.h"

#include "analyser/records.h"
#include "core/errors.h"
#include "core/language.h"
#include "platform/error.h"
#include "transfer/globals.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopeGuard>

namespace {

// The usual start of a measure, on a full minute. Tests add 60 seconds to reach the next minute,
// or 30 to stay in the same one, which matters because an analysis is identified by its starting
// minute.
const QDateTime kMarch7(QDate(2024, 3, 7), QTime(9, 5));

// Settings with recognisable values, so that a column filled from the wrong place shows up. The
// ten cell codes repeat 5 and 6 at the end: code 7 must come back as 5 and code 10 as 6. The
// selector trhAux is left at its default for the caller to set.
AnalyserSettings someSettings()
{
    AnalyserSettings s;
    s.cellCodes = {1, 2, 3, 4, 5, 6, 5, 6, 5, 6};
    s.auxUnits = {QStringLiteral("mbar"), QString::fromUtf8("°C")};
    s.auxDecimals = {2, 3};
    s.no2Share = 30.0f;
    return s;
}

// The chain visits slots 2, 0, 1 while the times rise, so slot order and chain order differ. Had
// the import walked the slots instead of the chain, the analysis would take its start and its
// first-measure values from the wrong measure.
TEST_F(ImportTest, FirstFamilyTagStoresPlantBoilerAnalysisAndItsChainOfMeasures)
{
    AnalyserImageBuilder b(11);
    MeasureSpec m1 = fullMeasure(kMarch7, -1);
    m1.slot = 2;
    MeasureSpec m2 = fullMeasure(kMarch7.addSecs(60), -1);
    m2.slot = 0;
    MeasureSpec m3 = fullMeasure(kMarch7.addSecs(120), 33);
    m3.slot = 1;
    b.addTag(fullTag(), {m1, m2, m3});
    EXPECT_TRUE(download(b, someSettings()).isEmpty());

    // The tag supplies only the short texts; Name has no source in it and has to stay Null for a
    // new plant.
    expectColumns(dbRow("SELECT * FROM tabPlants"),
                  {{"Plant ID", "P-001"}, {"Short Name", "Rossi"}, {"Short Address", "Via Roma 1"},
                   {"Short City", "Torino"}, {"Telephone", "011 123456"}, {"Name", QVariant()}});
    // InstrumentID takes the type code of the analyser, 11 here. This is the value later downloads
    // are checked against when a boiler is already bound to an instrument.
    expectColumns(dbRow("SELECT * FROM tabGenerators"),
                  {{"Plant ID", "P-001"}, {"Boiler ID", "Boiler 1"}, {"Leak test - Plant type", 1},
                   {"Leak test - Length", 2}, {"Leak test - Diameter", 3}, {"Fuel", 4},
                   {"InstrumentID", 11}, {"Select for download", 0}});
    const QVariantMap group = dbRow("SELECT * FROM tabGroups");
    expectColumns(group,
                  {{"Plant ID", "P-001"}, {"Boiler ID", "Boiler 1"}, {"Operator", "Mario"},
                   {"Starting date", "2024-03-07T09:05:00"}, {"param:200", 1.5},
                   {"param:205", 1}, {"param:206", -2}, {"param:211", 7}, {"param:212", -8},
                   {"Ref O2 for CO", 3.0}, {"Ref O2 for others", -15.5}, {"param:201", 201},
                   {"param:202", -202}, {"param:203", 3}, {"param:204", 4}, {"param:213", 13},
                   {"param:214", 14}, {"param:215", 15}, {"param:216", 16}, {"param:217", 17},
                   {"Cell code 1", 1}, {"Cell code 7", 5}, {"Cell code 10", 6},
                   {"Auxeng 1", "mbar"}, {"Auxeng 2", QString::fromUtf8("°C")}, {"Auxdec 1", 2},
                   {"Auxdec 2", 3}, {"Perc NO2 into NOx", 30.0},
                   // From the first measure:
                   {"param:218", QVariant()}, {"param:219", 127}, {"param:220", 0},
                   {"param:221", 2.25},
                   // Second family only:
                   {"Aux1_Tipo_ingresso", QVariant()}, {"Zero_aux_1", QVariant()}});

    // Ordering by time gives the chain order back, and param:250 then reads 2, 0, 1: it holds the
    // slot number, not the position in the chain.
    const QList<QVariantMap> measures = dbRows(
        "SELECT * FROM tabMeasures WHERE \"Group ID\" = ? ORDER BY \"param:254\"",
        {group.value("Group ID")});
    ASSERT_EQ(measures.size(), 3);
    // The first measure: its fifth gas place holds the analysis's param:221.
    expectColumns(measures[0],
                  {{"param:250", 2}, {"param:254", "2024-03-07T09:05:00"}, {"Gas 1", 20.5},
                   {"Gas 2", 3.25}, {"Gas 3", 100}, {"Gas 4", 0.5}, {"Gas 5", QVariant()},
                   {"Gas 6", QVariant()}, {"Gas 7", 1.5}, {"Gas 8", 2.5}, {"Gas 9", 3.5},
                   {"Gas 10", QVariant()}, {"param:223", 12.75}, {"param:222", QVariant()},
                   {"param:253", 180.5}, {"param:252", 21.25}, {"param:80", -0.5},
                   {"param:60", 235}, {"param:61", -12}, {"param:244", QVariant()},
                   {"param:247", QVariant()}});
    // Only the first measure of the chain gives up its fifth gas place and its param:222. The
    // second keeps Gas 5 at 4.5 and its own -1. Gas 6 is Null here too, since the first family
    // uses that place for param:223 in each measure.
    expectColumns(measures[1], {{"param:250", 0}, {"param:254", "2024-03-07T09:06:00"},
                                {"Gas 5", 4.5}, {"Gas 6", QVariant()}, {"param:222", -1},
                                {"param:60", 235}});
    expectColumns(measures[2], {{"param:250", 1}, {"param:222", 33}});
}

// In the second family the four values param:218 to param:221 come from the tag, not from the
// first measure, so no gas place is lost. The two auxiliary values have no fixed columns: the
// selector picks the pair that receives them.
TEST_F(ImportTest, SecondFamilyTagTakesAnalysisValuesFromTheTagAndAuxiliaryValuesByTheSelector)
{
    // One selector value with the columns that must receive aux1 and aux2, in that order.
    struct Case {
        int trhAux;
        const char *first;
        const char *second;
    };
    // Selector 0 reuses param:253 and param:252, which the first family fills from the measure
    // itself; 1 and 2 lead to pairs of their own.
    const Case cases[] = {{1, "param:244", "param:245"},
                          {0, "param:253", "param:252"},
                          {2, "param:224", "param:225"}};
    const QStringList auxColumns = {"param:244", "param:245", "param:253",
                                    "param:252", "param:224", "param:225"};
    // What the program-wide selector holds is no input of the import.
    const quint8 programWide = gTrhAux;
    // 9 matches none of the cases, so an import that read this global instead of the settings
    // would not follow the selector each case asks for.
    gTrhAux = 9;
    // The guard puts the global back on leaving the test, including the early return of a failed
    // ASSERT, so later tests do not inherit the 9.
    const auto restore = qScopeGuard([programWide] { gTrhAux = programWide; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trhAux);
        // Starts each case without rows. Otherwise the previous case's analysis, with the same
        // plant, boiler and minute, would be replaced, and the test would depend on replacement as
        // well.
        gDB.exec("DELETE FROM tabPlants");

        AnalyserImageBuilder b(12);
        TagSpec tag = fullTag();
        tag.param218 = 218;
        tag.param219 = 219;
        tag.param220 = 220;
        tag.param221 = 22.5f;
        // The same measure is added twice and lands in slots 0 and 1. Ordering by param:250 later
        // makes measures[0] the first of the chain, the one that would show a value wrongly moved
        // into the analysis.
        MeasureSpec m = fullMeasure(kMarch7, 0);
        m.param247 = -5;
        m.param248 = 235;
        m.param246 = -7;
        m.aux1 = 123;
        m.aux2 = -45;
        b.addTag(tag, {m, m});

        // Most of these settings are given to one auxiliary channel only, and the input types
        // differ, so an exchange of the two channels would be seen in the analysis row.
        AnalyserSettings s = someSettings();
        s.aux[0].inputType = 1;
        s.aux[1].inputType = 2;
        s.aux[0].scaleStart = -10;
        s.aux[1].scaleEnd = 250;
        s.aux[0].unitCode = 7;
        s.aux[1].zero = 0.5f;
        s.aux[0].gain = 1.25f;
        // The selector is the analyser's, as the download read it.
        s.trhAux = quint8(c.trhAux);
        download(b, s);

        const QVariantMap group = dbRow("SELECT * FROM tabGroups");
        expectColumns(group, {{"param:218", 218}, {"param:219", 219}, {"param:220", 220},
                              {"param:221", 22.5}, {"Aux1_Tipo_ingresso", 1},
                              {"Aux2_Tipo_ingresso", 2}, {"Aux1_Inizio_scala", -10},
                              {"Aux2_Fondo_scala", 250}, {"Aux1_um", 7}, {"Zero_aux_2", 0.5},
                              {"Gain_aux_1", 1.25}, {"Perc NO2 into NOx", 30.0}});
        const QList<QVariantMap> measures = dbRows("SELECT * FROM tabMeasures ORDER BY \"param:250\"");
        ASSERT_EQ(measures.size(), 2);
        // All nine gas places hold gases here: Gas 5 is 4.5 even in the first measure and Gas 6 is
        // 9, where the first family leaves Null. param:222 and param:223 exist only for the first
        // family and stay Null.
        expectColumns(measures[0],
                      {{"param:250", 0}, {"Gas 5", 4.5}, {"Gas 6", 9}, {"Gas 9", 3.5},
                       {"param:247", -5}, {"param:248", 235}, {"param:246", -7},
                       {"param:80", -0.5}, {"param:60", 235}, {"param:61", -12},
                       {"param:222", QVariant()}, {"param:223", QVariant()}});
        // Checks all six candidate columns, not just the chosen pair: with selector 1, param:244
        // is 123, param:245 is -45 and the other four must be Null.
        for (const QString &column : auxColumns) {
            SCOPED_TRACE(column.toStdString());
            const QVariant v = measures[0].value(column);
            if (column == QLatin1String(c.first))
                EXPECT_EQ(v.toDouble(), 123);
            else if (column == QLatin1String(c.second))
                EXPECT_EQ(v.toDouble(), -45);
            else
                EXPECT_TRUE(v.isNull());
        }
    }
}

// The seconds byte counts only from 0 to 60. A value above that is ignored and leaves the full
// minute, while 60 itself is still added and carries over: 09:05 becomes 09:06:00. The cases 60
// and 61 hold the two sides of that limit.
TEST_F(ImportTest, SecondFamilySecondsByteAddsSecondsUpToSixty)
{
    const struct {
        int seconds;
        const char *stored;
    } cases[] = {{255, "2024-03-07T09:05:00"}, {61, "2024-03-07T09:05:00"},
                 {30, "2024-03-07T09:05:30"}, {60, "2024-03-07T09:06:00"},
                 {0, "2024-03-07T09:05:00"}};
    // One tag carries all five cases as one chain. The first has 255, which adds nothing.
    AnalyserImageBuilder b(13);
    QList<MeasureSpec> measures;
    for (const auto &c : cases) {
        MeasureSpec m = measureAt(kMarch7);
        m.seconds = c.seconds;
        measures << m;
    }
    b.addTag(tagFor("P", "B"), measures);
    download(b);
    // The measures were added in the order of the cases and took rising slots, so sorting by slot
    // number lines row i up with cases[i]; sorting by time would not.
    const QList<QVariantMap> stored = dbRows("SELECT * FROM tabMeasures ORDER BY \"param:250\"");
    ASSERT_EQ(stored.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(cases[i].seconds);
        EXPECT_EQ(stored[i].value("param:254").toString(), QLatin1String(cases[i].stored));
    }
    // The analysis starts at the first measure's minute, without seconds.
    EXPECT_EQ(dbRow("SELECT * FROM tabGroups").value("Starting date").toString(),
              "2024-03-07T09:05:00");
}

// An error code travels inside a float whose low byte is the code: code 5 has the bits 0x6F80FF05.
// The rows are compared as bits because a tiny rounding on the way to the database would turn one
// code into another while the number looked the same.
TEST_F(ImportTest, ErrorCodedValuesAreStoredBitForBit)
{
    for (int type : {11, 12}) {
        SCOPED_TRACE(type);
        gDB.exec("DELETE FROM tabPlants");
        AnalyserImageBuilder b{quint8(type)};
        MeasureSpec m = measureAt(kMarch7);
        const int codes[9] = {1, 2, 3, 5, 8, 13, 14, 15, 255};
        // Each gas place gets a different code, so a value stored under the wrong gas is caught
        // along with a damaged one.
        for (int i = 0; i < 9; ++i)
            m.gas[i] = analyserError(codes[i]);
        m.param80 = analyserError(7);
        m.param253 = analyserError(9);
        b.addTag(tagFor("P", "B"), {m, m});
        download(b);
        for (const QVariantMap &r : dbRows("SELECT * FROM tabMeasures")) {
            for (int i = 0; i < 9; ++i) {
                // For type 11, index 5 (Gas 6) is skipped in both measures, index 4 (Gas 5) only
                // in slot 0, the first of the chain. In slot 1 the fifth place is an ordinary gas
                // and is checked.
                if (type == 11 && (i == 5 || (i == 4 && r.value("param:250") == 0)))
                    continue; // places the first family uses otherwise
                EXPECT_EQ(bitsOf(r.value(QStringLiteral("Gas %1").arg(i + 1))),
                          0x6F80FF00u + quint32(codes[i]))
                    << "Gas " << i + 1;
            }
            EXPECT_EQ(bitsOf(r.value("param:80")), 0x6F80FF07u);
            // Only the first family copies the measure's param253 to this column. In the second
            // family the column belongs to the auxiliary values and depends on the selector.
            if (type == 11) {
                EXPECT_EQ(bitsOf(r.value("param:253")), 0x6F80FF09u);
            }
        }
    }
}

// Keys with quotes, wildcards, SQL text, outer blanks and non-ASCII letters must be stored as they
// are and then match themselves. If quoting, trimming or pattern matching altered a key, the
// second download would add rows instead of finding the first ones.
TEST_F(ImportTest, AwkwardPlantAndBoilerCodesAreStoredAndFoundAgainExactly)
{
    const QStringList plants = {
        QStringLiteral("O'Brien & Sons"),
        QStringLiteral("say \"hi\""),
        QString::fromUtf8("Café Müller €"),
        QStringLiteral("x'); DROP TABLE tabPlants;--"), // kept to 16 characters
        QStringLiteral("100% [a]_*?"),
        QStringLiteral("  spaced  "),
        QStringLiteral("a,b"),
    };
    AnalyserImageBuilder b(11);
    // Each plant gets its own day and a boiler code that itself contains both kinds of quote, such
    // as B'0\" without the backslash for the first.
    for (int i = 0; i < plants.size(); ++i)
        b.addTag(tagFor(plants[i], QStringLiteral("B'%1\"").arg(i)),
                 {measureAt(kMarch7.addDays(i)), measureAt(kMarch7.addDays(i).addSecs(60))});
    download(b);
    download(b); // a second download finds every plant, boiler and analysis again

    // The counts are those of a single download: 7 plants, 7 boilers, 7 analyses and 14 measures.
    // A key not found again would double its rows.
    EXPECT_EQ(tableCount("tabPlants"), plants.size());
    EXPECT_EQ(tableCount("tabGenerators"), plants.size());
    EXPECT_EQ(tableCount("tabGroups"), plants.size());
    EXPECT_EQ(tableCount("tabMeasures"), 2 * plants.size());
    for (int i = 0; i < plants.size(); ++i) {
        // The expected key is cut like the stored one. The SQL-like name keeps "x'); DROP TABLE "
        // whose sixteenth character is a blank, so the match also needs that trailing blank to
        // survive.
        const QString plant = plants[i].left(16);
        SCOPED_TRACE(plant.toStdString());
        EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabGroups WHERE \"Plant ID\" = ? AND "
                            "\"Boiler ID\" = ?",
                            {plant, QStringLiteral("B'%1\"").arg(i)})
                      .toInt(),
                  1);
    }
}

// Plants and boilers are looked up without regard to letter case, and new rows refer to the
// spelling already stored. Taking the tag's spelling would split one plant in two or leave
// analyses under a key that differs from its parent's.
TEST_F(ImportTest, KeysFoundInAnotherLetterCaseKeepTheirStoredSpelling)
{
    gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\", \"Short Name\") VALUES (?, ?, ?)",
             {"ACME Srl", "Acme full name", "old"});
    // Description is not supplied by a tag, so it shows whether the existing boiler row is updated
    // in place or written anew: "kept" must still be there after the download.
    gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Description\") "
             "VALUES (?, ?, ?)",
             {"ACME Srl", "Caldaia A", "kept"});
    AnalyserImageBuilder b(11);
    TagSpec known = tagFor("acme srl", "CALDAIA a");
    known.shortName = "new";
    b.addTag(known, {measureAt(kMarch7)});
    // A third spelling of the same plant, now with a boiler the database does not know. The new
    // boiler row must be filed under "ACME Srl" too, while its own code is taken as the tag writes
    // it.
    TagSpec newBoiler = tagFor("Acme SRL", "Caldaia B");
    newBoiler.shortName = "newer"; // the later tag's texts win
    b.addTag(newBoiler, {measureAt(kMarch7)});
    download(b);

    const QList<QVariantMap> plants = dbRows("SELECT * FROM tabPlants");
    ASSERT_EQ(plants.size(), 1);
    expectColumns(plants[0],
                  {{"Plant ID", "ACME Srl"}, {"Name", "Acme full name"}, {"Short Name", "newer"}});
    const QList<QVariantMap> boilers = dbRows("SELECT * FROM tabGenerators ORDER BY \"Boiler ID\"");
    ASSERT_EQ(boilers.size(), 2);
    expectColumns(boilers[0], {{"Plant ID", "ACME Srl"}, {"Boiler ID", "Caldaia A"},
                               {"Description", "kept"}, {"InstrumentID", 11}});
    expectColumns(boilers[1], {{"Plant ID", "ACME Srl"}, {"Boiler ID", "Caldaia B"}});
    const QList<QVariantMap> groups = dbRows("SELECT * FROM tabGroups ORDER BY \"Boiler ID\"");
    ASSERT_EQ(groups.size(), 2);
    expectColumns(groups[0], {{"Plant ID", "ACME Srl"}, {"Boiler ID", "Caldaia A"}});
    expectColumns(groups[1], {{"Plant ID", "ACME Srl"}, {"Boiler ID", "Caldaia B"}});
}

// A boiler remembers the type of the analyser that last served it. A tag for it is accepted from a
// type of the same family and refused from the other; the refusal concerns that tag alone and does
// not stop the download.
TEST_F(ImportTest, ABoilerBoundToTheOtherFamilyRefusesItsTagAndTheOthersAreImported)
{
    struct Case {
        int boundTo;
        int analyser;
        bool accepted;
    };
    // Types 10 and 11 accept each other's boilers, and so do 12 and 13. An InstrumentID of 0 binds
    // the boiler to neither family, so both 13 and 10 may take it over.
    const Case cases[] = {{12, 11, false}, {10, 13, false}, {13, 12, true},
                          {10, 11, true},  {0, 13, true},   {0, 10, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.boundTo) + " <- " + std::to_string(c.analyser));
        gDB.exec("DELETE FROM tabPlants");
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\") VALUES ('Bound')");
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                 "\"InstrumentID\") VALUES ('Bound', 'B', 9, ?)",
                 {c.boundTo});
        AnalyserImageBuilder b{quint8(c.analyser)};
        // The tag in question stands between two that must be stored. "Other" belongs to the same
        // plant as the refused boiler, which shows that the binding is judged per boiler, not per
        // plant.
        b.addTag(tagFor("Free", "B"), {measureAt(kMarch7)});
        TagSpec bound = tagFor("Bound", "B");
        bound.fuel = 2;
        b.addTag(bound, {measureAt(kMarch7)});
        b.addTag(tagFor("Bound", "Other"), {measureAt(kMarch7)});
        if (!c.accepted)
            dialogs.expectMessage(platform::Answer::Ok,
                                  "Error during importation of Tag -Bound- .  Tag already exist "
                                  "and it is used by an incompatible instrument..");
        download(b);

        EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabGroups WHERE \"Plant ID\" = 'Free'").toInt(), 1);
        EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabGroups WHERE \"Boiler ID\" = 'Other'").toInt(), 1);
        EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabGroups WHERE \"Plant ID\" = 'Bound' AND "
                            "\"Boiler ID\" = 'B'")
                      .toInt(),
                  c.accepted ? 1 : 0);
        // A refused tag leaves the boiler row untouched, with fuel 9 and the old type. An accepted
        // one rewrites both: for 10 <- 11 the row ends with fuel 2 and InstrumentID 11.
        expectColumns(dbRow("SELECT * FROM tabGenerators WHERE \"Boiler ID\" = 'B' AND "
                          "\"Plant ID\" = 'Bound'"),
                      {{"InstrumentID", c.accepted ? c.analyser : c.boundTo},
                       {"Fuel", c.accepted ? 2 : 9}});
    }
    // The dialogs object lives for the whole test, so its messages add up over the six cases: one
    // box for each of the two refused ones.
    EXPECT_EQ(dialogs.messages().size(), 2);
    for (const auto &m : dialogs.messages())
        EXPECT_EQ(m.icon, platform::Icon::Exclamation);
}

// An analysis is the same one when plant, boiler and starting date agree. The new download
// replaces it whole, measures included, instead of adding to it.
TEST_F(ImportTest, ASecondImportReplacesTheAnalysisOfTheSameStartingDate)
{
    const QDateTime in2031(QDate(2031, 1, 2), QTime(8, 0));
    AnalyserImageBuilder first(11);
    MeasureSpec a = measureAt(in2031);
    a.gas[0] = 1;
    first.addTag(tagFor("P", "B"), {a, a, a});
    first.addTag(tagFor("P", "B"), {measureAt(kMarch7)}); // another date: kept
    download(first);
    // The starting date is stored as ISO text, which is why a prefix match on the year finds it.
    // The number is kept to prove later that nothing remains under it.
    const qint64 oldGroup =
        gDB.value("SELECT \"Group ID\" FROM tabGroups WHERE \"Starting date\" LIKE '2031%'").toLongLong();

    AnalyserImageBuilder second(11);
    MeasureSpec b = measureAt(in2031);
    b.gas[0] = 2;
    // Written in lower case, yet it must meet the analysis stored for P and B. It has two measures
    // against three before, so a leftover of the old chain would be visible in the count.
    second.addTag(tagFor("p", "b"), {b, b});
    download(second);

    EXPECT_EQ(tableCount("tabGroups"), 2);
    const QVariantMap group = dbRow("SELECT * FROM tabGroups WHERE \"Starting date\" = ?",
                                  {"2031-01-02T08:00:00"});
    EXPECT_NE(group.value("Group ID").toLongLong(), oldGroup);
    EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabMeasures WHERE \"Group ID\" = ?", {oldGroup}).toInt(), 0);
    const QList<QVariantMap> measures =
        dbRows("SELECT * FROM tabMeasures WHERE \"Group ID\" = ? ORDER BY \"param:250\"",
             {group.value("Group ID")});
    ASSERT_EQ(measures.size(), 2);
    for (const QVariantMap &m : measures)
        EXPECT_EQ(m.value("Gas 1").toDouble(), 2);
    // Two measures of the replacing analysis and one of the March analysis, whose date the second
    // download did not touch.
    EXPECT_EQ(tableCount("tabMeasures"), 3);
}

// Two tags of one boiler whose analyses began in the same minute: within
// one download nothing stored is replaced, both analyses are kept and told;
// a download of them again replaces each once, and an analysis an earlier
// download stored is replaced as ever.
TEST_F(ImportTest, TwoTagsOfOneBoilerAndMinuteInOneDownloadAreBothKept)
{
    // Leaves an analysis of the same boiler and minute from an earlier download, with three
    // measures of gas 9. None of them may survive the first round below.
    AnalyserImageBuilder before(11);
    MeasureSpec old = measureAt(kMarch7);
    old.gas[0] = 9;
    before.addTag(tagFor("P", "B"), {old, old, old});
    download(before);
    ASSERT_EQ(tableCount("tabMeasures"), 3);

    AnalyserImageBuilder b(11);
    MeasureSpec early = measureAt(kMarch7);
    early.gas[0] = 1;
    // The starting date drops the seconds, so 09:05:30 and 09:05:00 give both tags the same key:
    // plant P, boiler B, 09:05.
    MeasureSpec late = measureAt(kMarch7.addSecs(30)); // the same minute
    late.gas[0] = 2;
    b.addTag(tagFor("P", "B"), {early, early});
    b.addTag(tagFor("p", "b"), {late});
    // Round 0 replaces the one analysis stored earlier, round 1 the two that round 0 stored. Both
    // rounds must end with two analyses and three measures; replacing within the download would
    // leave one analysis, replacing nothing would pile them up.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const DownloadedAnalyses d = decoded(b);
        // Called directly rather than through the fixture, because the test needs the result: an
        // entry per stored analysis, with its group number and its count of measures, in the order
        // of the tags.
        const StoredDownload stored = StoreDownload(d, gDB, LastCsvFile::defaultPath());
        ASSERT_EQ(stored.analyses.size(), 2);
        EXPECT_EQ(stored.analyses[0].measures, 2);
        EXPECT_EQ(stored.analyses[1].measures, 1);
        EXPECT_EQ(stored.measures, 3);
        const QList<QVariantMap> groups = dbRows("SELECT * FROM tabGroups ORDER BY \"Group ID\"");
        ASSERT_EQ(groups.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(groups[i].value("Group ID").toInt(), stored.analyses[i].groupId);
            expectColumns(groups[i], {{"Plant ID", "P"}, {"Boiler ID", "B"}});
        }
        QStringList gas;
        // Listing group and gas together shows that no measure moved between the twins: two of gas
        // 1 under the first, one of gas 2 under the second, and no 9.
        for (const QVariantMap &m :
             dbRows("SELECT * FROM tabMeasures ORDER BY \"Group ID\", \"param:250\""))
            gas << m.value("Group ID").toString() + ":" + m.value("Gas 1").toString();
        const QString first = groups[0].value("Group ID").toString();
        const QString second = groups[1].value("Group ID").toString();
        EXPECT_EQ(gas, (QStringList{first + ":1", first + ":1", second + ":2"}));
    }
}

// Neither kind of slot is an error: no refusal line is returned and no plant row is made, not even
// for the tag that has a name but no measures.
TEST_F(ImportTest, FreeSlotsAndTagsWithoutMeasuresAreSkippedSilently)
{
    AnalyserImageBuilder b(11);
    TagSpec empty = tagFor("Empty", "B");
    empty.slot = 5;
    b.addTag(empty, {});
    TagSpec unmarked = tagFor("Unmarked", "B");
    unmarked.slot = 59;
    b.addTag(unmarked, {measureAt(kMarch7)});
    // Overwrites one byte at the address of tag 59 after the tag was added with a measure. With
    // that byte the slot counts as free, although its texts and its chain are still in the image.
    b.poke(KelvraGen::Tags, TagAddress(59), QByteArray(1, char(0x54)));
    EXPECT_TRUE(download(b).isEmpty());
    EXPECT_EQ(tableCount("tabPlants"), 0);
    EXPECT_EQ(tableCount("tabGroups"), 0);
}

// Each fault is found by following the chain before the first row of its tag is written, so a
// refused tag leaves no plant behind, and the tags around it are stored normally.
TEST_F(ImportTest, ABrokenOrLoopingChainRefusesItsTagBeforeAnythingIsWritten)
{
    AnalyserImageBuilder b(11);
    QList<MeasureSpec> three = {measureAt(kMarch7), measureAt(kMarch7.addSecs(60)),
                                measureAt(kMarch7.addSecs(120))};
    b.addTag(tagFor("Good", "B"), three);           // slots 0-2
    b.addTag(tagFor("Loop", "B"), three);           // slots 3-5
    // The chain now runs 3, 4, 5, 4. The refusal names measure 4, the first one met a second time,
    // not 5, which holds the bad link.
    b.setNextMeasure(5, 4);
    b.addTag(tagFor("Outside", "B"), three);        // slots 6-8
    b.setNextMeasure(7, 9000);
    b.addTag(tagFor("Unread", "B"), three);         // slots 9-11
    // The fifteen measures take slots 0 to 14. Slot 40 exists in the analyser's memory but was not
    // part of what was read, which is reported differently from 9000, a number outside that
    // memory.
    b.setNextMeasure(11, 40);                       // beyond the first free slot
    b.addTag(tagFor("Good too", "B"), three);       // slots 12-14
    // 65535 marks the end of a chain and is no fault, in contrast to 9000: this tag is stored with
    // its three measures.
    b.setNextMeasure(14, 65535);

    const QStringList refusals = download(b);
    // The tag numbers in the lines count from 0, so "Loop", the second tag added, is Tag 1.
    EXPECT_EQ(refusals,
              (QStringList{
                  "Tag 1 (plant Loop, boiler B) not imported, its chain of measures is broken: "
                  "measure 4 comes again (the chain loops).",
                  "Tag 2 (plant Outside, boiler B) not imported, its chain of measures is broken: "
                  "measure 9000 lies outside the analyser's measure memory.",
                  "Tag 3 (plant Unread, boiler B) not imported, its chain of measures is broken: "
                  "measure 40 was not read from the analyser.",
              }));
    QStringList plants;
    for (const QVariantMap &r : dbRows("SELECT \"Plant ID\" FROM tabPlants ORDER BY 1"))
        plants << r.value("Plant ID").toString();
    EXPECT_EQ(plants, (QStringList{"Good", "Good too"}));
    // Three measures from each of the two accepted tags; the readable start of a broken chain is
    // not stored either.
    EXPECT_EQ(tableCount("tabMeasures"), 6);
}

// The lines of a broken chain are worded in the user's language, as the
// lines around them in the details.
TEST(ChainRefusals, AreWordedInTheUsersLanguage)
{
    ASSERT_NE(gLM, nullptr);
    // The language is program-wide state, so the index is remembered and the guard restores it
    // even when the test ends early.
    const int language = gLM->LanguageIndex();
    const auto restore = qScopeGuard([language] { gLM->setLanguageIndex(language); });
    // Language 0 gives English, 1 Italian and 2 French. A fault holds its kind, the measure
    // concerned and, for a shared measure, the other tags that reach it; one other tag and several
    // need different wording, so both are listed.
    const struct {
        int language;
        ChainFault fault;
        const char *line;
    } cases[] = {
        {0,
         {ChainFaultKind::Shared, 5, {2, 7}},
         "Tag 3 (plant P, boiler B) not imported, its chain of measures is broken: measure 5 is "
         "also reached by the chains of tags 2, 7, and the program cannot tell to which of them "
         "it belongs."},
        {1,
         {ChainFaultKind::Shared, 5, {2}},
         "Tag 3 (impianto P, caldaia B) non importato, la sua catena di misure è interrotta: la "
         "misura 5 è raggiunta anche dalla catena del tag 2, e il programma non può stabilire a "
         "quale dei due appartenga."},
        {1,
         {ChainFaultKind::Loop, 4, {}},
         "Tag 3 (impianto P, caldaia B) non importato, la sua catena di misure è interrotta: la "
         "misura 4 ricompare (la catena torna su se stessa)."},
        {2,
         {ChainFaultKind::Free, 8, {}},
         "Tag 3 (installation P, chaudière B) non importé, sa chaîne de mesures est rompue : la "
         "mesure 8 est marquée comme emplacement libre."},
        {2,
         {ChainFaultKind::Outside, 9000, {}},
         "Tag 3 (installation P, chaudière B) non importé, sa chaîne de mesures est rompue : la "
         "mesure 9000 est hors de la mémoire des mesures de l'analyseur."},
        {2,
         {ChainFaultKind::NotRead, 40, {}},
         "Tag 3 (installation P, chaudière B) non importé, sa chaîne de mesures est rompue : la "
         "mesure 40 n'a pas été lue dans l'analyseur."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        gLM->setLanguageIndex(c.language);
        // The expected lines contain accented letters and are UTF-8 in the source, hence the
        // explicit conversion before comparing.
        EXPECT_EQ(RefusedChainText(RefusedChain{3, "P", "B", c.fault}), QString::fromUtf8(c.line));
    }
}

// Every row of every table, in a fixed order, as text.
QStringList dumpDatabase()
{
    QStringList out;
    // SQLite lists its own sqlite_sequence table here as well, so the dump includes the counters
    // for automatic row numbers, not only the program's tables.
    QSqlQuery tables = gDB.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &t : names) {
        QSqlQuery q = gDB.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(sqlName(t)));
        while (q.next()) {
            QStringList fields;
            // Null is written as a word of its own; as plain text it would look the same as an
            // empty string, and a change from one to the other would go unnoticed.
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << t + QStringLiteral(": ") + fields.join(QLatin1Char('|'));
        }
    }
    return out;
}

// A full analyser of the type: every measure slot in use, spread over the
// sixty tags, with every kind of value (error codes, negative bytes, the
// seconds byte over its whole range), plants met again under other
// boilers, and a later tag that replaces the analysis of an earlier one.
AnalyserImageBuilder fullAnalyser(quint8 type)
{
    AnalyserImageBuilder b(type);
    // The number of measure slots follows from the sector size of the type. The digest test
    // computes it the same way to check the row count, so the two formulas must stay alike.
    const int slotCount = int((measureSectorSizeOf(type) - 384) / 64);
    const int tags = 60;
    // Spreads the starts over years, months and hours. Days run from 1 to 28 and are therefore
    // valid in every month. Tag 14, for example, starts on 15 March 2020 at 13:14.
    auto startOf = [](int t) {
        return QDateTime(QDate(2020 + t % 7, 1 + t % 12, 1 + t % 28), QTime(8 + t % 9, t % 60));
    };
    int slot = 0;
    for (int t = 0; t < tags; ++t) {
        const int like = t == tags - 1 ? 14 : t; // the last tag replaces tag 14's analysis
        TagSpec tag = fullTag();
        // Tags 45 to 58 meet plants 0 to 13 again, but under another boiler: plant 0 comes with B0
        // from tag 0 and with B1 from tag 45. Only the last tag, which copies 14, repeats a plant
        // and boiler together.
        tag.plant = QStringLiteral("Plant '%1'").arg(like % 45);
        tag.boiler = QStringLiteral("B%1").arg(like % 4);
        tag.shortName = QStringLiteral("Name %1").arg(t);
        // Every fifth tag has no operator, so the empty text is covered too.
        tag.operatorName = t % 5 ? QStringLiteral("Op %1").arg(t % 5) : QString();
        tag.fuel = quint8(t % 10);
        tag.refO2CO = qint16(t * 3 - 50);
        // Signed bytes in a first-family measure, bytes in a second-family tag.
        const bool second = isSecondFamily(type);
        tag.param218 = second ? t % 3 : t % 3 - 1;
        tag.param219 = 127 - t;
        tag.param220 = second ? 2 * t : -t;
        tag.param221 = float(t) / 8;
        // Shares the slots out without remainder: the first tags take one more each. With 130
        // slots, for instance, ten tags would get 3 and fifty would get 2.
        const int count = slotCount / tags + (t < slotCount % tags ? 1 : 0);
        QList<MeasureSpec> measures;
        // The slot number runs on across the tags, so the values derived from it vary over the
        // whole memory, while i restarts and sets the minutes since the tag's start.
        for (int i = 0; i < count; ++i, ++slot) {
            MeasureSpec m = fullMeasure(startOf(like).addSecs(60 * i), slot % 256 - 128, slot);
            m.seconds = slot % 256;
            // At most one gas per measure carries an error code. Slot 23 gets error 4 in its
            // fourth gas; slots ending in 9 have none.
            for (int g = 0; g < 9; ++g)
                m.gas[g] = slot % 10 == g ? analyserError(g + 1) : float(slot) / 7.0f - float(g) * 3.5f;
            m.param223 = float(slot % 1000) / 3;
            m.param253 = -float(slot) / 11;
            m.param252 = slot % 13 == 0 ? analyserError(7) : 21.25f;
            m.param80 = float(slot) * 1.5e-3f;
            m.param60 = qint16(slot * 7 - 20000);
            m.param61 = qint16(-slot);
            m.param247 = qint16(slot % 256 - 128);
            m.param248 = qint16(slot * 3);
            m.param246 = qint16(-slot * 2);
            m.aux1 = qint16(slot);
            m.aux2 = qint16(slot % 500 - 250);
            measures << m;
        }
        b.addTag(tag, measures);
    }
    return b;
}

// Pins the complete result of large imports, rows and trace file, to fixed digests. Any change in
// a value, a number, the row order within a table or the text of the trace alters the digest, so
// it shows that something changed but not what.
TEST_F(ImportTest, AFullAnalyserOfEachFamilyStoresTheRowsAndTheTraceItAlwaysStored)
{
    // What the import stored of these analysers, every table and LastFile.csv,
    // before it was made faster: a digest of the rows and lines.
    const struct {
        quint8 type;
        int trhAux;
        const char *digest;
    } cases[] = {
        {15, -1, "6ca24c4bb0c9ecdce90be151fc4079ada9b65ea835c15753f518b4a08e69201d"},
        {13, 1, "040456f57ca4248752af05845cce5fc0e8b1f92633f9f1028a197cff947a3249"},
        {12, 2, "2c0e3e5998af3161f5b54112d1547cd7a0eae7a911a8e5353f8c3387072f2597"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        gDB.exec("DELETE FROM tabPlants");
        // Resets the automatic numbering. The dump contains the group numbers, so without this the
        // second and third case would go on counting from the one before and miss their digests.
        gDB.exec("DELETE FROM sqlite_sequence");
        AnalyserSettings s = someSettings();
        // -1 stands for leaving the selector at its default; the case of type 15 uses it.
        if (c.trhAux >= 0)
            s.trhAux = quint8(c.trhAux);
        s.aux[0].inputType = 2;
        s.aux[1].scaleEnd = 99.5f;
        s.aux[1].gain = 1.25f;
        const AnalyserImageBuilder b = fullAnalyser(c.type);
        // Turns a database error into a test failure that shows its number and description,
        // instead of an exception without details.
        try {
            EXPECT_TRUE(download(b, s).isEmpty());
        } catch (const platform::Error &e) {
            FAIL() << e.number() << " " << e.description().toStdString();
        }
        // Every slot: the last tag's analysis and tag 14's, of one boiler and
        // one minute, are both kept.
        const int slotCount = int((measureSectorSizeOf(c.type) - 384) / 64);
        EXPECT_EQ(tableCount("tabMeasures"), slotCount);
        // The plant's name contains quotes, which are doubled inside the SQL text. Boiler B2
        // follows from 14 % 4, and the lower group number, that of the tag stored first, comes
        // first.
        const QList<QVariantMap> twins =
            dbRows("SELECT \"Group ID\" FROM tabGroups WHERE \"Plant ID\" = 'Plant ''14''' AND "
                   "\"Boiler ID\" = 'B2' ORDER BY \"Group ID\"");
        ASSERT_EQ(twins.size(), 2);
        // The earlier twin must have exactly tag 14's share of the slots, by the same division as
        // in fullAnalyser. This confirms which of the two is removed before the digest is taken.
        EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabMeasures WHERE \"Group ID\" = ?",
                            {twins[0].value("Group ID")})
                      .toInt(),
                  slotCount / 60 + (14 < slotCount % 60 ? 1 : 0));
        // The digest was taken when the later one replaced the earlier: the
        // rows are the same but for the earlier one.
        gDB.exec("DELETE FROM tabGroups WHERE \"Group ID\" = ?", {twins[0].value("Group ID")});

        // The digest covers the dump, each row ended by a line feed, followed by the raw bytes of
        // LastFile.csv. The order of these parts belongs to the expected value.
        QCryptographicHash digest(QCryptographicHash::Sha256);
        for (const QString &row : dumpDatabase())
            digest.addData((row + QLatin1Char('\n')).toUtf8());
        QFile csv(LastCsvFile::defaultPath());
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        digest.addData(csv.readAll());
        EXPECT_EQ(digest.result().toHex().toStdString(), c.digest);
    }
}

// The whole download is one transaction. The failure comes late, after an analysis has been
// replaced and others added, so undoing it must bring back deleted rows as well as remove new
// ones.
TEST_F(ImportTest, AFailureInTheMiddleLeavesTheDatabaseExactlyAsItWas)
{
    // A first download leaves an analysis that the failing one would replace.
    AnalyserImageBuilder before(11);
    before.addTag(tagFor("Kept", "B"), {measureAt(kMarch7), measureAt(kMarch7)});
    download(before);
    const QStringList dump = dumpDatabase();
    ASSERT_FALSE(dump.isEmpty());

    // Makes the database itself refuse the measure of slot 7, the last one of the download. As a
    // temporary trigger it belongs to the connection and is not part of the stored database.
    gDB.exec("CREATE TEMP TRIGGER failOnSlot7 BEFORE INSERT ON tabMeasures "
             "WHEN NEW.\"param:250\" = 7 BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
    AnalyserImageBuilder b(11);
    b.addTag(tagFor("Kept", "B"), {measureAt(kMarch7), measureAt(kMarch7)}); // slots 0, 1
    b.addTag(tagFor("New plant", "B"), {measureAt(kMarch7.addDays(1))});     // slot 2
    b.addTag(tagFor("Late", "B"), {measureAt(kMarch7.addDays(2)), measureAt(kMarch7),
                                   measureAt(kMarch7), measureAt(kMarch7),
                                   measureAt(kMarch7)}); // slots 3-7
    try {
        download(b);
        FAIL() << "the download did not fail";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), kErrDatabase);
        EXPECT_TRUE(e.description().contains("disk gone"));
    }
    // lastTask is left at the step that failed: it names slot 7, then the values being stored, so
    // the user's details can point at the measure.
    EXPECT_TRUE(lastTask.startsWith("Storing measures 7 in DB.\r\nNUM=7\r\nDATE="))
        << lastTask.toStdString();
    gDB.exec("DROP TRIGGER failOnSlot7");
    // Equal dumps mean that the replaced analysis is back under its old group number and that the
    // numbering counters have returned to their earlier values too.
    EXPECT_EQ(dumpDatabase(), dump);

    // The trace keeps the lines written before the failure.
    QFile csv(LastCsvFile::defaultPath());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // One opening line, then one for each measure stored: two of "Kept", one of "New plant" and
    // slots 3 to 6 of "Late". Measure 7 failed and has no line, and those of the earlier download
    // are gone, since the file is begun anew.
    EXPECT_EQ(csv.readAll().count("\r\n"), 1 + 2 + 1 + 4);
}

TEST_F(ImportTest, TheLastTaskTraceNamesTheValuesOfTheMeasureBeingStored)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagFor("P", "B"), {fullMeasure(kMarch7, -1), fullMeasure(kMarch7.addSecs(60), 5)});
    const DownloadedAnalyses d = decoded(b);
    // Drives the import one step at a time. checkmeasuresfortagandstore must come first, because
    // it stores the analysis and supplies the group number that StoreTagMeasures files the measure
    // under.
    TagImport import(d, gDB);
    Transaction t(gDB);
    qint32 group;
    ASSERT_TRUE(import.checkmeasuresfortagandstore(d.tags.at(0), group));
    QString line;
    import.StoreTagMeasures(d.tags.at(0).measures.at(1), group, line);
    // trace() starts with a line break and holds only the values, so the test puts the heading in
    // front, and the split then gives it a line of its own.
    const QStringList trace = ("Storing measures 1 in DB." + import.trace()).split("\r\n");
    EXPECT_EQ(trace.mid(0, 2), (QStringList{"Storing measures 1 in DB.", "NUM=1"}));
    EXPECT_TRUE(trace[2].startsWith("DATE=")) << trace[2].toStdString();
    // In the first family the sixth gas place appears as [param:223], not as GAS6. Gas 5 is
    // present because this is the second measure of the chain.
    EXPECT_EQ(trace.mid(3),
              (QStringList{"GAS1=20.5", "GAS2=3.25", "GAS3=100", "GAS4=0.5", "GAS5=4.5",
                           "[param:223]12.75", "GAS7=1.5", "GAS8=2.5", "GAS9=3.5",
                           "rsMeasures![param:222]=5", "rsMeasures![param:253]=180.5",
                           "rsMeasures![param:252]=21.25", "rsMeasures![param:80]=-0.5",
                           "rsMeasures![param:60]=235", "rsMeasures![param:61]=-12"}));

    // The second family's trace.
    gDB.exec("DELETE FROM tabPlants");
    AnalyserImageBuilder s(12);
    MeasureSpec m = fullMeasure(kMarch7, 0);
    m.seconds = 7;
    m.param247 = -3;
    m.param248 = 235;
    m.param246 = 12;
    m.aux1 = 44;
    m.aux2 = -1;
    s.addTag(tagFor("P", "B"), {m});
    // With selector 1 the auxiliary values go to their own columns, yet the trace shows them
    // merely as bare numbers in a fixed order.
    AnalyserSettings selector1;
    selector1.trhAux = 1;
    const DownloadedAnalyses d12 = decoded(s, selector1);
    TagImport import12(d12, gDB);
    ASSERT_TRUE(import12.checkmeasuresfortagandstore(d12.tags.at(0), group));
    import12.StoreTagMeasures(d12.tags.at(0).measures.at(0), group, line);
    // This family's trace has no slot number, and its date follows the gases and param:247. The
    // seconds byte 7 makes the time 09:05:07. The four bare numbers at the end are param248,
    // param246, aux1 and aux2.
    EXPECT_EQ(("Storing measures in DB." + import12.trace()).split("\r\n"),
              (QStringList{"Storing measures in DB.", "GAS1=20.5", "GAS2=3.25", "GAS3=100",
                           "GAS4=0.5", "GAS5=4.5", "GAS6=9", "GAS7=1.5", "GAS8=2.5", "GAS9=3.5",
                           "[param:247]=-3", "DATE=07/03/2024 09:05:07", "235", "12", "44", "-1"}));
}

} // namespace
