/*
 * Checks how parameter tables are parsed from entry texts, loaded from the ini files of the
 * program folder, searched by code and chosen by instrument type. The measure and group tables,
 * their counts and their file names are globals, so the tests that load them use a fixture that
 * clears them first, while the parsing and lookup tests work on local tables. The factory joins
 * the steps: the type code selects a pair of files, the measure file is loaded before the group
 * file, and a failed load shows a message and ends the program. A load either replaces a whole
 * table or leaves it as it was.
 */
#include "core/app.h"
#include "core/instrument.h"
#include "core/params.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/settingsstore.h"
#include "tests/support/key_audit.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Sets only the name and the code; the other fields keep what ParamDef gives them. The code is cut
// to a byte, so it has to lie from 0 to 255.
ParamDef named(const char *name, int code)
{
    ParamDef d;
    d.Name = QString::fromUtf8(name);
    d.Number = quint8(code);
    return d;
}

// Turns the end of the program into a ProgramEnded exception for as long as the object lives, so a
// test can check what happened before it. The handler is global, and the destructor removes it
// however the scope is left.
class EndThrows {
public:
    EndThrows() { setEndProgramHandler([](int code) { throw ProgramEnded{code}; }); }
    ~EndThrows() { setEndProgramHandler(nullptr); }
};

// Leaves the shared tables as the next test expects them.
class ParamsTest : public ::testing::Test {
protected:
    // The tables and counts are cleared here and not in TearDown, so a test may leave them filled,
    // and a load that fails cannot pass on entries of the test before.
    void SetUp() override
    {
        ResetParameterFiles();
        gMeasParams.clear();
        gGroupParams.clear();
        gMeasParamCount = 0;
        gGroupParamCount = 0;
    }
    // Some tests write the file name globals directly or through a type code; this keeps their
    // choice from reaching tests outside the fixture.
    void TearDown() override
    {
        ResetParameterFiles();
    }
};

} // namespace

// ---- parsing of one section -------------------------------------------------

struct EntryCase {
    const char *entry;
    // When false, the expected fields below are not looked at.
    bool ok;
    int code;
    const char *kind;
    const char *unit;
    float factor;
    // Expected as a rounded whole number, not a cut one: the text 1.6 in the cases gives 2.
    int refFlag;
};

class ParamEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ParamEntry, IsReadFieldByFieldOrRefused)
{
    KeyAuditPause noAudit; // made-up parameter names
    const EntryCase c = GetParam();
    // The entry already in the table serves both outcomes: a refusal must leave it there, and a
    // success must replace it.
    ParamTable table{named("before", 99)};
    const bool ok = ParseParamEntries({QString::fromUtf8(c.entry)}, false, table);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
        ASSERT_EQ(table.size(), 1); // a refused section leaves the table alone
        EXPECT_EQ(table[0].Name, "before");
        return;
    }
    // One parsed entry and the spare one behind it. Had the parser appended to the old table, the
    // size would be 3 and the code at index 0 would be 99.
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[0].Number, c.code);
    EXPECT_EQ(table[0].Kind, c.kind);
    EXPECT_EQ(table[0].Unit, c.unit);
    EXPECT_FLOAT_EQ(table[0].Factor, c.factor);
    EXPECT_EQ(table[0].RefFlag, c.refFlag);
}

// An entry needs a separator and five filled fields. The code is strict: it must be a number from
// 0 to 255, and 256 or -1 is refused, not wrapped to 0 or 255. The last two fields are lenient: a
// factor is read as far as it is a number, so 2.5abc gives 2.5 and abc gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamEntry,
    ::testing::Values(
        EntryCase{"CO=2,G,G,1.25,0", true, 2, "G", "G", 1.25f, 0},
        EntryCase{"CO=2,G,G,1.25,1", true, 2, "G", "G", 1.25f, 1},
        EntryCase{"Tgas=60,D,T,1,0", true, 60, "D", "T", 1.0f, 0},
        EntryCase{"x=255,C,%,2.5abc,1.6", true, 255, "C", "%", 2.5f, 2}, // leading numbers
        EntryCase{"x=0,C,%,abc,0", true, 0, "C", "%", 0.0f, 0},           // no number: 0
        EntryCase{"x=7,G,,2.86,0", false, 0, "", "", 0, 0},               // empty unit: one field short
        EntryCase{"x=7,G,G,2.86", false, 0, "", "", 0, 0},                // four fields
        EntryCase{"x=256,G,G,1,0", false, 0, "", "", 0, 0},               // code beyond a byte
        EntryCase{"x=-1,G,G,1,0", false, 0, "", "", 0, 0},
        EntryCase{"x=CO,G,G,1,0", false, 0, "", "", 0, 0},                // code no number
        EntryCase{"no separator", false, 0, "", "", 0, 0}));

// Two entries give a table of three. Code that walks a table must leave out the last entry, which
// is why the loaders keep a separate count.
TEST(ParamSection, EndsWithOneSpareEmptyEntry)
{
    ParamTable table;
    ASSERT_TRUE(ParseParamEntries({"O2=1,G,%,1,0", "CO=2,G,G,1.25,0"}, false, table));
    ASSERT_EQ(table.size(), 3);
    // Code 0 marks the spare entry, so a lookup of code 0 ends here unless a real entry has that
    // code.
    EXPECT_EQ(table[2].Number, 0);
    EXPECT_TRUE(table[2].Name.isEmpty());
    EXPECT_TRUE(table[2].Kind.isEmpty());
    // Without a translation the display name is the file's key.
    EXPECT_EQ(table[0].Name, "O2");
}

// A section with no entries does not become a table holding just the spare entry; it counts as a
// failure and the old table stays.
TEST(ParamSection, WithoutEntriesIsRefused)
{
    ParamTable table{named("kept", 1)};
    EXPECT_FALSE(ParseParamEntries({}, false, table));
    EXPECT_EQ(table.size(), 1);
}

// ---- loading from the program folder ----------------------------------------

TEST_F(ParamsTest, MissingOrEmptyFilesLeaveTheTablesAsTheyWere)
{
    TestFolder folder;
    // The count leaves out the spare entry: two entries in the table, count 1.
    gMeasParams = {named("old", 5), ParamDef()};
    gMeasParamCount = 1;
    EXPECT_FALSE(LoadMeasParameters()); // no file at all

    // The valid entry stands under another section, so it must not be picked up for the empty one.
    folder.write("Meas.ini", "[Other]\nO2=1,G,%,1,0\n[Parameters]\n");
    EXPECT_FALSE(LoadMeasParameters()); // empty section

    // The sound O2 entry comes before the broken one and still must not be kept, or the table
    // would be a mix of old and new.
    folder.write("Meas.ini", "[Parameters]\nO2=1,G,%,1,0\nCO=2,G,,1.25,0\n");
    EXPECT_FALSE(LoadMeasParameters()); // a broken entry refuses the file

    folder.write("Meas.ini", "[Parameters]\nO2=1,G,%,1,0\nCO 2,G,G,1.25,0\n");
    EXPECT_FALSE(LoadMeasParameters()); // so does a line without "="

    // Checked once after all four failed loads, so none of them may have touched the table or its
    // count.
    ASSERT_EQ(gMeasParams.size(), 2);
    EXPECT_EQ(gMeasParams[0].Name, "old");
    EXPECT_EQ(gMeasParamCount, 1);
}

TEST_F(ParamsTest, GroupTableComesFromTheGroupFileWithoutRanges)
{
    TestFolder folder;
    // Covers a comment line ahead of the section, a key with a blank in it and a dash as unit,
    // which counts as a filled field where an empty one would refuse the entry.
    folder.write("Group.ini", "; comment\n[Parameters]\nPower=151,I,Kw,1,0\nFuel flow=221,I,-,1,0\n");
    ASSERT_TRUE(LoadGroupParameters());
    EXPECT_EQ(gGroupParamCount, 2);
    ASSERT_EQ(gGroupParams.size(), 3);
    EXPECT_EQ(gGroupParams[0].Number, 151);
    EXPECT_EQ(gGroupParams[1].Name, "Fuel flow");
    // Group entries stay at 0 here, whereas a measure entry of unknown name gets -1000 from the
    // default ranges.
    EXPECT_EQ(gGroupParams[0].RangeMax, 0.0);
}

TEST_F(ParamsTest, MeasureRangesComeFromTheStoreOrTheDefaults)
{
    KeyAuditPause noAudit; // a made-up parameter
    TestFolder folder;
    folder.write("Meas.ini",
                 "[Parameters]\nO2=1,G,%,1,0\nCO=2,G,G,1.25,0\nTgas=60,D,T,1,0\nWeird=99,R,-,1,0\n");
    // Each limit is stored by itself under the parameter's name with !Max or !Min. CO has only its
    // maximum stored, so 500 replaces the default 8000 and the minimum still comes from the
    // default table.
    platform::settings::write("Parameter Range", "CO!Max", "500");
    platform::settings::write("Parameter Range", "Tgas!Min", "not a number");
    ASSERT_TRUE(LoadMeasParameters());
    ASSERT_EQ(gMeasParamCount, 4);
    EXPECT_EQ(gMeasParams[0].RangeMax, 25);    // O2: default table
    EXPECT_EQ(gMeasParams[1].RangeMax, 500);   // CO: stored
    EXPECT_EQ(gMeasParams[1].RangeMin, 0);
    EXPECT_EQ(gMeasParams[2].RangeMin, 0);     // unreadable stored value: default
    EXPECT_EQ(gMeasParams[2].RangeMax, 999.9);
    EXPECT_EQ(gMeasParams[3].RangeMax, -1000); // unknown name: automatic
    EXPECT_EQ(gMeasParams[3].RangeMin, -1000);
}

// ---- lookups ----------------------------------------------------------------

TEST(ParamLookup, FindsTheFirstEntryOfACode)
{
    // Code 2 stands twice, at index 1 with flag 0 and at index 2 with flag 1. The search goes from
    // the front, so the order of the entries in the file decides which one is found.
    ParamTable table;
    ASSERT_TRUE(ParseParamEntries(
        {"O2=1,G,%,1,0", "CO=2,G,G,1.25,0", "CO=2,G,G,1.25,1", "NO=5,G,G,1.34,0"}, false, table));
    struct Case {
        int code;
        int find;
        int indexOf;
        const char *name;
    } cases[] = {
        {1, 0, 0, "O2"},  {2, 1, 1, "CO"}, // the plain CO, not its referred twin
        {5, 3, 3, "NO"},  {0, 4, 4, ""},   // code 0: the spare entry
        {77, 0, -1, "O2"},                 // absent: index 0 / -1, the first name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // An absent code gives 0, the same as a hit on the first entry: 77 and 1 both give 0. Use
        // this lookup just for codes known to be present, and ParamIndexOf, which gives -1, to ask
        // whether one is.
        EXPECT_EQ(FindParamIndex(quint8(c.code), table), c.find);
        EXPECT_EQ(ParamIndexOf(quint8(c.code), table), c.indexOf);
        EXPECT_EQ(ParamNameOf(quint8(c.code), table), c.name);
    }
}

// The name is compared letter by letter with its case, so o2 is unknown although O2 has a range.
// Unknown names get -1000 for both limits; the EoA names have a fixed minimum of 1 and -1000 only
// as maximum.
TEST(ParamLookup, DefaultRangesByExactDisplayName)
{
    struct Case {
        const char *name;
        double max;
        double min;
    } cases[] = {
        {"O2", 25, 0},         {"CO", 8000, 0},         {"NO", 4000, 0},    {"SO2", 4000, 0},
        {"NOx", 4000, 0},      {"NO2", 1000, 0},        {"CO%", 10, 0},     {"CxHy", 5, 0},
        {"CO2Ir", 20, 0},      {"HCIr", 15000, 0},      {"COIr", 2500, 0},  {"COIr%", 15, 0},
        {"Tgas", 999.9, 0},    {"Tfumi", 999.9, 0},     {"Tgaz", 999.9, 0}, {"Tdiff", 999.9, 0},
        {"Tamb", 99.9, -10},   {"Ta", 99.9, -10},       {"Draugth", 150, -150},
        {"CO2", 99.9, 0},      {"Vgas", 99.9, 0},       {"EoA 1", -1000, 1}, {"EoA 2", -1000, 1},
        {"Eff. nett", 99.9, 1}, {"Eff. gross", 99.9, 1}, {"Eff. cond", 99.9, 1},
        {"H2", 2000, 0},       {"o2", -1000, -1000},    {"Tiraggio", -1000, -1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultParamRange(c.name, 1), c.max);
        EXPECT_EQ(DefaultParamRange(c.name, 0), c.min);
        EXPECT_EQ(DefaultParamRange(c.name, 7), c.min); // any selector but 1: the minimum
    }
}

TEST(ParamLookup, CodeOfAParameterField)
{
    EXPECT_EQ(ParamNumberOfField(QStringLiteral("param:138")), 138);
    EXPECT_EQ(ParamNumberOfField(QStringLiteral("param:0")), 0);
    // Gives the number of the error raised, or 0 when the field was read without one.
    const auto errorOf = [](const QString &field) {
        try {
            ParamNumberOfField(field);
        } catch (const platform::Error &e) {
            return e.number();
        }
        return 0;
    };
    // The two failures have different numbers: 13 for a text that is no number, 6 for a number
    // that does not fit a byte, as 300 does.
    EXPECT_EQ(errorOf(QStringLiteral("param:x")), 13);
    EXPECT_EQ(errorOf(QStringLiteral("param:300")), 6);
}

// ---- families and the factory -------------------------------------------------

TEST_F(ParamsTest, TypeCodesSelectTheirFamilysFiles)
{
    struct Case {
        int type;
        bool model;
        const char *meas;
        const char *group;
    } cases[] = {
        {10, true, "Meas.ini", "Group.ini"},   {11, true, "Meas.ini", "Group.ini"},
        {14, true, "Meas.ini", "Group.ini"},   {15, true, "Meas.ini", "Group.ini"},
        {16, true, "Meas.ini", "Group.ini"},   {19, true, "Meas.ini", "Group.ini"},
        {12, true, "MeasHollin.ini", "GroupHollin.ini"},
        {13, true, "MeasHollin.ini", "GroupHollin.ini"},
        {0, false, "MeasHollin.ini", "GroupHollin.ini"},
        {17, false, "MeasHollin.ini", "GroupHollin.ini"},
        {255, false, "MeasHollin.ini", "GroupHollin.ini"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Reset before each case, so a selection left by the case before cannot pass for the
        // result of this one.
        ResetParameterFiles();
        SelectParameterFiles(quint8(c.type));
        // Having a model and having files are separate: 0, 17 and 255 have no model and still
        // select the Hollin pair.
        EXPECT_EQ(findKelvraModel(quint8(c.type)) != nullptr, c.model);
        EXPECT_EQ(gMeasIniFile, c.meas);
        EXPECT_EQ(gGroupIniFile, c.group);
    }
}

TEST_F(ParamsTest, FactoryMakesAnUnlinkedObjectOfTheModelTable)
{
    TestFolder folder;
    // Both files have to be there, since the factory ends the program when either cannot be
    // loaded.
    for (const char *f : {"Meas.ini", "Group.ini"})
        folder.copyFromApp(f);
    const InstrumentPtr protocol = CreateInstrumentProtocol(10);
    ASSERT_TRUE(protocol);
    // Compares addresses: the object refers to the entry of the model table itself, not to a copy
    // of it.
    EXPECT_EQ(&protocol->model(), findKelvraModel(10));
    EXPECT_EQ(protocol->linkedControl(), nullptr);
    EXPECT_GT(gMeasParamCount, 0);
}

TEST_F(ParamsTest, FactoryMakesTheModelOfTheTypeAndLoadsItsFamilysTables)
{
    TestFolder folder;
    for (const char *f : {"Meas.ini", "Group.ini", "MeasHollin.ini", "GroupHollin.ini"})
        folder.copyFromApp(f);
    struct Case {
        int type;
        bool model;
        const char *meas;
        int familyCode; // a measure code only this family's file has
    } cases[] = {
        {10, true, "Meas.ini", 223},       {11, true, "Meas.ini", 223},
        {14, true, "Meas.ini", 223},       {15, true, "Meas.ini", 223},
        {16, true, "Meas.ini", 223},       {19, true, "Meas.ini", 223},
        {12, true, "MeasHollin.ini", 248}, {13, true, "MeasHollin.ini", 248},
        {0, false, "MeasHollin.ini", 248}, {42, false, "MeasHollin.ini", 248},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        ResetParameterFiles();
        const InstrumentPtr protocol = CreateInstrumentProtocol(quint8(c.type));
        // A type without a model gives a null pointer and does not end the program, so callers
        // must test the result. The tables are loaded all the same, as the checks below show for 0
        // and 42.
        EXPECT_EQ(bool(protocol), c.model);
        if (protocol) {
            EXPECT_EQ(protocol->Instrument_ID(), c.type);
        }
        EXPECT_EQ(gMeasIniFile, c.meas);
        // The file name alone would not prove that the file was read; a code found in one family's
        // file only does.
        EXPECT_GE(ParamIndexOf(quint8(c.familyCode), gMeasParams), 0);
        EXPECT_GT(gGroupParamCount, 0);
    }
}

TEST_F(ParamsTest, FactoryEndsTheProgramNamingTheFileThatFailed)
{
    struct Case {
        const char *present;
        const char *named;
    } cases[] = {
        {"GroupHollin.ini", "MeasHollin.ini"}, // the measure file is loaded first
        {"MeasHollin.ini", "GroupHollin.ini"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        // A new folder for each case: the file copied for the first case would otherwise let the
        // second one succeed.
        TestFolder folder;
        folder.copyFromApp(c.present);
        ScriptedDialogs dialogs;
        EndThrows ends;
        // The answer has to be scripted before the call, as the factory shows the message while it
        // runs.
        dialogs.expectMessage(platform::Answer::Ok,
                              QStringLiteral("File %1 missing or invalid").arg(c.named));
        EXPECT_THROW(CreateInstrumentProtocol(12), ProgramEnded);
        // One message, although the program is ending: the factory stops at the first file that
        // fails and does not go on to report more.
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages()[0].icon, platform::Icon::Critical);
    }
}

// ---- the shipped files --------------------------------------------------------

TEST_F(ParamsTest, ShippedFilesHoldEveryCodeTheProgramReads)
{
    TestFolder folder;
    const QSet<int> measureCodes = {60, 61, 80, 249, 250, 252, 253, 254,
                                    1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 22, 23, 24, 25};
    const QSet<int> calculated = {128, 129, 130, 131, 132, 133, 134, 135, 136, 137,
                                  138, 139, 140, 141, 142, 143, 144, 145, 146, 147,
                                  148, 149, 150, 152};
    // Code 151 and the run from 200 to 221 make 23 group codes, asked of both families.
    QSet<int> groupCodes = {151};
    for (int c = 200; c <= 221; ++c)
        groupCodes << c;
    struct Family {
        const char *meas;
        const char *group;
        QSet<int> own;
    } families[] = {
        {"Meas.ini", "Group.ini", {222, 223}},
        {"MeasHollin.ini", "GroupHollin.ini", {224, 225, 244, 245, 246, 247, 248}},
    };
    for (const Family &f : families) {
        SCOPED_TRACE(f.meas);
        folder.copyFromApp(f.meas);
        folder.copyFromApp(f.group);
        // Names the files directly, without a type code; the fixture resets the names afterwards.
        gMeasIniFile = f.meas;
        gGroupIniFile = f.group;
        ASSERT_TRUE(LoadMeasParameters());
        ASSERT_TRUE(LoadGroupParameters());
        // ParamIndexOf is needed here: FindParamIndex gives 0 for a missing code, and the check
        // would pass.
        for (int code : measureCodes + calculated + f.own)
            EXPECT_GE(ParamIndexOf(quint8(code), gMeasParams), 0) << "measure code " << code;
        for (int code : groupCodes)
            EXPECT_GE(ParamIndexOf(quint8(code), gGroupParams), 0) << "group code " << code;
        // Gas 25 is shown in percent (with three decimals, by its code).
        const ParamDef &gas25 = gMeasParams[FindParamIndex(25, gMeasParams)];
        EXPECT_EQ(gas25.Kind, "G");
        EXPECT_EQ(gas25.Unit, "%");
        // The chart range editor reads at most 2147 characters of a section.
        const QStringList lines = platform::readIniSection(folder.file(f.meas), "Parameters");
        // Counts one separator between entries and two characters at the end: two entries of 10
        // characters come to 10 + 1 + 10 + 2 = 23. Longer names or more entries in a shipped file
        // can break this limit.
        EXPECT_LT(lines.join(QChar(0)).size() + 2, 2147);
    }
}
