// Storage of a live acquisition on a Gas.mdb of its own, through the
// storage's writer: the rows of a session at the registration interval, an
// analysis of its own for every session (never one that was there before),
// the analysis of the day refused for other cells, the boiler's analyser
// type, failures that store nothing, a database another program holds
// locked, and the operator list.
#include "core/language.h"
#include "live/demo.h"
#include "live/liverow.h"
#include "live/livestorage.h"
#include "live/operators.h"
#include "platform/error.h"
#include "tests/live/live_fixture.h"
#include "tests/live/livestore_fixture.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

using namespace live;

namespace {

enum class FrameSet { Extended, Basic, Demo };

class LiveStorageTest : public LiveStoreTest {
protected:
    // Data sets every stepMs for `sets` sets, each handed to storage as the
    // engine does; the check runs while nothing is stored.
    void runSession(FrameSet set, int sets, int stepMs, int registrationSec,
                    const AcquisitionInput &in, const CellCodes &cells = extendedCells())
    {
        storage.begin();
        clearMeasureRecord(record);
        clearCellCodes(record);
        record.cellConfigRead = false;
        const DemoAcquisition demo([] { return 0.5; });
        for (int i = 0; i < sets; ++i) {
            switch (set) {
            case FrameSet::Extended: decodeExtendedSet(record, reading(i), cells, clock.now()); break;
            case FrameSet::Basic: decodeBasicSet(record, reading(i), cells, clock.now()); break;
            case FrameSet::Demo:
                record.measure.typeId = 13;
                record.cellCodes = cells;
                demo.makeDemoValues(record, demoTable(), clock.now());
                break;
            }
            if (storage.recordCount() == 0) {
                const CheckOutcome c = storage.CheckGroupCellconfig(record, in);
                ASSERT_TRUE(c.ok) << c.message.text.toStdString();
            }
            const SaveOutcome saved = storage.SaveMeasure(record, registrationSec, clock.ms());
            ASSERT_FALSE(saved.failed()) << saved.error.Description.toStdString();
            if (saved.taken)
                committed.append(record);
            clock.advanceMs(stepMs);
        }
        storage.end();
        storage.flush();
        ASSERT_TRUE(failures.isEmpty()) << failureText().toStdString();
    }

    // What the writer told of its failures, one line each.
    QString failureText() const
    {
        QStringList lines;
        for (const SinkFailure &f : failures)
            lines << (f.refusal.isEmpty() ? f.error.Description : f.refusal.text);
        return lines.join(QLatin1Char('\n'));
    }

    void SetUp() override
    {
        LiveStoreTest::SetUp();
        storage.onFailure = [this](const SinkFailure &f) { failures.append(f); };
    }

    static ParamTable demoTable()
    {
        return tableOf({"O2=1,G,%,1.43,0", "CO=2,G,G,1.25,0", "Tgas=60,D,T,1,0"});
    }

    QList<QVariantMap> measureRows() const
    {
        return dbRows("SELECT * FROM tabMeasures ORDER BY \"Group ID\", \"param:250\"");
    }

    LiveStorage storage;
    LiveRecord record;
    QList<LiveRecord> committed; // the record at each stored row
    QList<SinkFailure> failures;
};

// A field holds the number, or is empty for an invalid QVariant.
void expectField(const QVariant &actual, const QVariant &expected)
{
    if (!expected.isValid())
        EXPECT_TRUE(actual.isNull()) << actual.toString().toStdString();
    else
        EXPECT_EQ(actual.toDouble(), expected.toDouble());
}

QString dbDate(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The value a decoded record holds for a gas, read field by field.
float slotOf(const LiveMeasure &m, int code)
{
    switch (code) {
    case 1: return m.slot1.value;
    case 2: return m.slot2.value;
    case 3: return m.slot3.value;
    case 4: return m.slot4.value;
    case 5: return m.slot5.value;
    case 6: return m.slot6.value;
    case 7: return m.slot7.value;
    case 9: return m.slot9.value;
    case 22: return m.slot22.value;
    default: ADD_FAILURE() << "no slot for gas " << code; return 0;
    }
}

TEST_F(LiveStorageTest, ASessionOfEachFrameSetStoresItsRowsAtTheRegistrationInterval)
{
    struct Case {
        const char *name;
        FrameSet set;
        bool extended;
        CellCodes cells;
        quint8 type;
        QVariant pressure; // "param:224"
    };
    const QVariant none;
    const Case cases[] = {
        {"extended", FrameSet::Extended, true, extendedCells(), 12, 10132},
        {"basic", FrameSet::Basic, false, basicCells(), 14, none},
        {"demo", FrameSet::Demo, false, extendedCells(), 13, 10210},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gDB.exec("DELETE FROM tabGroups");
        setBoilerType(0);
        committed.clear();
        const QDateTime start = clock.now();
        // 25 data sets, one a second, a row every 10 s.
        runSession(c.set, 25, 1000, 10, input(c.extended), c.cells);

        const QList<QVariantMap> groups = dbRows("SELECT * FROM tabGroups");
        ASSERT_EQ(groups.size(), 1);
        const QVariantMap &g = groups.first();
        EXPECT_EQ(g["Starting date"].toString(), dbDate(start));
        EXPECT_EQ(g["Operator"].toString(), "Anna");
        for (int n = 0; n < kCellCount; ++n)
            EXPECT_EQ(g[QStringLiteral("Cell code %1").arg(n + 1)].toInt(), c.cells[size_t(n)]);
        EXPECT_EQ(boilerType().toInt(), c.type);
        EXPECT_EQ(g["Aux1_Fondo_scala"].isNull(), !c.extended);
        if (c.extended) {
            EXPECT_EQ(g["Aux2_Inizio_scala"].toDouble(), -10.0);
            EXPECT_DOUBLE_EQ(g["Gain_aux_1"].toDouble(), double(0.01f));
            EXPECT_EQ(g["Auxdec 2"].toInt(), 2);
            EXPECT_EQ(g["Auxeng 1"].toString(), "mbar");
        }

        const QList<QVariantMap> rows = measureRows();
        ASSERT_EQ(rows.size(), 3);
        ASSERT_EQ(committed.size(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QVariantMap &row = rows.at(i);
            const LiveMeasure &m = committed.at(i).measure;
            EXPECT_EQ(row["Group ID"], g["Group ID"]);
            EXPECT_EQ(row["param:250"].toInt(), i);
            EXPECT_EQ(row["param:254"].toString(), dbDate(start.addSecs(10 * i)));
            for (int n = 0; n < kCellCount; ++n) {
                const quint8 code = c.cells[size_t(n)];
                const QVariant stored = row[QStringLiteral("Gas %1").arg(n + 1)];
                if (code == 25 || code == 255) // no value of that gas: nothing written
                    EXPECT_TRUE(stored.isNull()) << "cell " << n + 1 << ": " << stored.toDouble();
                else
                    EXPECT_EQ(float(stored.toDouble()), slotOf(m, code))
                        << "cell " << n + 1 << " gas " << int(code);
            }
            EXPECT_EQ(row["param:60"].toInt(), m.slot60.value);
            EXPECT_EQ(float(row["param:61"].toDouble()), m.slot61.value);
            EXPECT_EQ(float(row["param:80"].toDouble()), m.slot80.value);
            expectField(row["param:224"], c.pressure);
            expectField(row["param:253"], c.extended ? QVariant(1200.0) : none);
            expectField(row["param:252"], c.extended ? QVariant(800.0) : none);
        }
        if (c.set != FrameSet::Demo) { // the analyser's own readings
            EXPECT_EQ(rows.at(1)["param:60"].toInt(), 1803);
            EXPECT_EQ(rows.at(1)["param:61"].toInt(), 214);
            EXPECT_EQ(float(rows.at(2)["Gas 1"].toDouble()), 3.5f + 0.01f * 20.0f);
        }
        gDB.exec("DELETE FROM tabMeasures");
    }
}

// The storage writes on a connection of its own: the program's hold on the
// file stays whole, as another program sees it, and what it stored is there
// for that program to read.
TEST_F(LiveStorageTest, TheProgramKeepsItsHoldOnTheFileWhileItStores)
{
    gDB.useWriteAheadLog();
    ASSERT_EQ(tableCount("tabGroups"), 0);
    runSession(FrameSet::Extended, 3, 1000, 0, input(true));
    EXPECT_TRUE(ThisProcessHoldsTheLockOn(gDB.path()));
    QString rows;
    ASSERT_TRUE(AnotherProcessReads(gDB.path(), "SELECT COUNT(*) FROM tabMeasures", &rows));
    EXPECT_EQ(rows.trimmed().toStdString(), "3");
    EXPECT_TRUE(QFileInfo::exists(gDB.path() + "-wal"));
}

TEST_F(LiveStorageTest, SettingTheComputersClockNeitherStopsNorHastensStorage)
{
    // A row a minute on the engine's monotonic clock; the computer's clock
    // is set back an hour after the first row and forward a day after the
    // second. The rows keep the time stamps of their data sets.
    storage.begin();
    auto dataSet = [&] {
        decodeExtendedSet(record, reading(), extendedCells(), clock.now());
        return storage.SaveMeasure(record, 60, clock.ms()).taken;
    };
    decodeExtendedSet(record, reading(), extendedCells(), clock.now());
    ASSERT_TRUE(storage.CheckGroupCellconfig(record, input(true)).ok);
    EXPECT_TRUE(dataSet());                            // 09:00:00
    clock.setWall(clock.now().addSecs(-3600));
    clock.advanceMs(59'000);
    EXPECT_FALSE(dataSet());                           // 08:00:59
    clock.advanceMs(1'000);
    EXPECT_TRUE(dataSet());                            // 08:01:00
    clock.setWall(clock.now().addDays(1));
    clock.advanceMs(30'000);
    EXPECT_FALSE(dataSet());                           // the next day, 30 s later
    storage.flush();
    QStringList stamps;
    for (const QVariantMap &row : measureRows())
        stamps << row["param:254"].toString();
    EXPECT_EQ(stamps, (QStringList{"2024-03-12T09:00:00", "2024-03-12T08:01:00"}));
}

TEST_F(LiveStorageTest, EverySessionStoresAnAnalysisOfItsOwn)
{
    // A downloaded analysis of the same day, with the analyser's cells.
    const QVariantList cells = [] {
        QVariantList v;
        for (const quint8 c : extendedCells())
            v << int(c);
        return v;
    }();
    QVariantList values = {QStringLiteral("P1"), QStringLiteral("B1"),
                           QStringLiteral("2024-03-12T07:30:00")};
    values << cells;
    gDB.exec("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Starting date\", "
             "\"Cell code 1\", \"Cell code 2\", \"Cell code 3\", \"Cell code 4\", "
             "\"Cell code 5\", \"Cell code 6\", \"Cell code 7\", \"Cell code 8\", "
             "\"Cell code 9\", \"Cell code 10\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             values);
    const qint64 downloaded = gDB.value("SELECT MAX(\"Group ID\") FROM tabGroups").toLongLong();
    gDB.exec("INSERT INTO tabMeasures (\"Group ID\", \"param:250\") VALUES (?, 0)", {downloaded});

    runSession(FrameSet::Extended, 3, 1000, 0, input(true));
    const qint64 first = storage.groupId();
    EXPECT_NE(first, downloaded);
    clock.advanceMs(3 * 3600 * 1000); // 12:00, the same day
    runSession(FrameSet::Extended, 2, 1000, 0, input(true));
    const qint64 second = storage.groupId();
    EXPECT_NE(second, first);
    EXPECT_NE(second, downloaded);
    EXPECT_EQ(tableCount("tabGroups"), 3);

    // Each analysis holds its own rows, numbered from 0.
    for (const auto &[group, numbers] :
         {std::pair{downloaded, QList<int>{0}}, std::pair{first, QList<int>{0, 1, 2}},
          std::pair{second, QList<int>{0, 1}}}) {
        SCOPED_TRACE(group);
        QList<int> stored;
        for (const QVariantMap &row :
             dbRows("SELECT \"param:250\" FROM tabMeasures WHERE \"Group ID\" = ? "
                    "ORDER BY \"param:250\"",
                    {group}))
            stored << row["param:250"].toInt();
        EXPECT_EQ(stored, numbers);
    }
    EXPECT_EQ(storage.storedCount(), 2);
}

// The analysis of the day is the one whose Starting date is exactly the
// midnight of the data set's day: only its cells must be the analyser's. Any
// other analysis of the boiler that day (a download from another analyser at
// 00:30, an earlier live session) refuses nothing, and every session stores
// an analysis of its own.
TEST_F(LiveStorageTest, OnlyTheAnalysisOfMidnightMustHaveTheAnalysersCells)
{
    struct Case {
        const char *name;
        const char *start; // "Starting date" of the analysis there before
        int cell;          // its cell that differs from the analyser's (0: none)
        QVariant stored;   // that cell's code
        bool accepted;
    };
    const QVariant none;
    const Case cases[] = {
        {"another analyser's at 00:30", "2024-03-12T00:30:00", 3, 6, true},
        {"an earlier session of the day", "2024-03-12T08:15:00", 3, 6, true},
        {"the midnight of the day before", "2024-03-11T00:00:00", 3, 6, true},
        {"midnight, another gas in cell 3", "2024-03-12T00:00:00", 3, 6, false},
        {"midnight, cell 10 without a code", "2024-03-12T00:00:00", 10, none, true},
        {"midnight, the same cells", "2024-03-12T00:00:00", 0, none, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gDB.exec("DELETE FROM tabGroups");
        failures.clear();
        QStringList columns = {"\"Plant ID\"", "\"Boiler ID\"", "\"Starting date\""};
        QVariantList values = {"P1", "B1", c.start};
        for (int n = 1; n <= kCellCount; ++n) {
            columns << QStringLiteral("\"Cell code %1\"").arg(n);
            values << (n == c.cell ? c.stored : QVariant(extendedCells()[size_t(n - 1)]));
        }
        gDB.exec(QStringLiteral("INSERT INTO tabGroups (%1) VALUES (%2)")
                     .arg(columns.join(", "), QStringList(columns.size(), "?").join(", ")),
                 values);

        storage.begin();
        decodeExtendedSet(record, reading(), extendedCells(), clock.now());
        // The check needs the database: it goes to the writer.
        EXPECT_TRUE(storage.CheckGroupCellconfig(record, input(true)).ok);
        EXPECT_TRUE(storage.SaveMeasure(record, 0, clock.ms()).taken);
        storage.flush();
        if (c.accepted) {
            EXPECT_TRUE(failures.isEmpty()) << failureText().toStdString();
            EXPECT_EQ(tableCount("tabGroups"), 2);
            EXPECT_EQ(tableCount("tabMeasures"), 1);
            EXPECT_EQ(gDB.value("SELECT \"Starting date\" FROM tabGroups WHERE \"Group ID\" = ?",
                                {storage.groupId()})
                          .toString(),
                      dbDate(clock.now()));
        } else {
            ASSERT_EQ(failures.size(), 1);
            const LiveMessage &m = failures.first().refusal;
            EXPECT_TRUE(m.text.startsWith("The Cell configuration in the database is "
                                          "different from the instrument configuratin"));
            EXPECT_TRUE(m.text.endsWith("\r\nPort:3\r\nBaudrate:19200"));
            EXPECT_EQ(m.icon, platform::Icon::Critical);
            EXPECT_EQ(storage.groupId(), -1);
            EXPECT_EQ(tableCount("tabGroups"), 1);
            EXPECT_EQ(tableCount("tabMeasures"), 0);
        }
        storage.end();
    }
}

TEST_F(LiveStorageTest, TheBoilerMustExistAndFitTheAnalyser)
{
    struct Case {
        const char *name;
        std::optional<QString> boiler; // chosen in the browser
        QVariant storedType;
        bool accepted;
        QVariant typeAfter;
        const char *message; // the start of the message shown
    };
    const QVariant none;
    const char *notPresent = "Please Before running runtime Test create at leat one boiler";
    const Case cases[] = {
        {"bound to this analyser", QStringLiteral("B1"), 12, true, 12, nullptr},
        {"bound to none yet", QStringLiteral("B1"), 0, true, 12, nullptr},
        {"type left empty", QStringLiteral("B1"), none, true, none, nullptr},
        {"bound to another analyser", QStringLiteral("B1"), 14, false, 14,
         "The Tag you are using is not compatible with this instrument"},
        {"boiler not in the database", QStringLiteral("B9"), 0, false, 0, notPresent},
        {"no boiler chosen", std::nullopt, 0, false, 0, notPresent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gDB.exec("DELETE FROM tabGroups");
        setBoilerType(c.storedType);
        failures.clear();
        storage.begin();
        decodeExtendedSet(record, reading(), extendedCells(), clock.now());
        AcquisitionInput in = input(true);
        in.selection.boilerId = c.boiler;
        const CheckOutcome out = storage.CheckGroupCellconfig(record, in);
        // Without a boiler there is nothing to ask the database.
        EXPECT_EQ(out.ok, bool(c.boiler));
        if (out.ok)
            storage.SaveMeasure(record, 0, clock.ms());
        storage.flush();
        const LiveMessage message = out.ok ? (failures.isEmpty() ? LiveMessage()
                                                                 : failures.first().refusal)
                                           : out.message;
        EXPECT_EQ(failures.size(), out.ok && !c.accepted ? 1 : 0);
        expectField(boilerType(), c.typeAfter);
        EXPECT_EQ(tableCount("tabGroups"), c.accepted ? 1 : 0);
        EXPECT_EQ(tableCount("tabMeasures"), c.accepted ? 1 : 0);
        if (c.message) {
            EXPECT_TRUE(message.text.startsWith(QLatin1String(c.message))) << message.text.toStdString();
            EXPECT_TRUE(message.text.endsWith("\r\nPort:3\r\nBaudrate:19200"));
        } else {
            EXPECT_TRUE(message.isEmpty()) << message.text.toStdString();
        }
        storage.end();
    }
}

// The check's refusals tell the user what to do and name no procedure of
// the program, in every language.
TEST_F(LiveStorageTest, RefusalsNameNoProcedure)
{
    ASSERT_NE(gLM, nullptr);
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        gLM->setLanguageIndex(language);
        gDB.exec("DELETE FROM tabGroups");
        AcquisitionInput none = input(true);
        none.selection.boilerId.reset();
        storage.begin();
        decodeExtendedSet(record, reading(), extendedCells(), clock.now());
        const CheckOutcome notChosen = storage.CheckGroupCellconfig(record, none);
        ASSERT_FALSE(notChosen.ok);
        storage.end();

        setBoilerType(14);
        failures.clear();
        storage.begin();
        ASSERT_TRUE(storage.CheckGroupCellconfig(record, input(true)).ok);
        storage.flush();
        ASSERT_EQ(failures.size(), 1);
        storage.end();
        setBoilerType(0);

        for (const QString &text : {notChosen.message.text, failures.first().refusal.text}) {
            EXPECT_FALSE(text.contains("Private")) << text.toStdString();
            EXPECT_FALSE(text.contains("CheckGroupCellconfig")) << text.toStdString();
            EXPECT_TRUE(text.endsWith("\r\nPort:3\r\nBaudrate:19200")) << text.toStdString();
        }
    }
    gLM->setLanguageIndex(0);
}

TEST_F(LiveStorageTest, AnAnalysisThatCannotBeCreatedStopsTheAcquisitionAndStoresNothing)
{
    gDB.exec("CREATE TRIGGER refuseGroups BEFORE INSERT ON tabGroups "
             "BEGIN SELECT RAISE(ABORT, 'disk quota reached'); END");
    storage.begin();
    decodeExtendedSet(record, reading(), extendedCells(), clock.now());
    ASSERT_TRUE(storage.CheckGroupCellconfig(record, input(true)).ok);
    // The data set is still shown: its row is made, and taken for a writer
    // that will write nothing without its analysis.
    const SaveOutcome saved = storage.SaveMeasure(record, 0, clock.ms());
    EXPECT_TRUE(saved.row.exists());
    storage.flush();
    ASSERT_EQ(failures.size(), 1);
    const LiveMessage &m = failures.first().refusal;
    EXPECT_TRUE(m.text.startsWith("Runtime Error occured. ")) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains("disk quota reached"));
    EXPECT_TRUE(m.text.contains(" Err. Number 3000")) << m.text.toStdString();
    EXPECT_FALSE(m.text.contains("Private")) << "a procedure named";
    EXPECT_TRUE(m.text.endsWith("\r\nPort:3\r\nBaudrate:19200"));
    for (const char *sql : {"INSERT", "SELECT", "tabGroups", "\"Plant ID\""})
        EXPECT_FALSE(m.text.contains(QLatin1String(sql))) << sql;
    EXPECT_EQ(m.icon, platform::Icon::None);
    // The boiler's binding went back with the analysis.
    EXPECT_EQ(boilerType().toInt(), 0);
    EXPECT_EQ(storage.groupId(), -1);
    EXPECT_EQ(storage.storedCount(), 0);
    EXPECT_EQ(tableCount("tabMeasures"), 0);
}

TEST_F(LiveStorageTest, ARowThatCannotBeStoredIsToldOnceAndEndsTheWriting)
{
    storage.begin();
    decodeExtendedSet(record, reading(0), extendedCells(), clock.now());
    ASSERT_TRUE(storage.CheckGroupCellconfig(record, input(true)).ok);
    EXPECT_TRUE(storage.SaveMeasure(record, 0, clock.ms()).taken);
    storage.flush();
    gDB.exec("CREATE TRIGGER refuseMeasures BEFORE INSERT ON tabMeasures "
             "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    for (int i = 1; i <= 3; ++i) {
        decodeExtendedSet(record, reading(i), extendedCells(), clock.now());
        const SaveOutcome s = storage.SaveMeasure(record, 0, clock.ms());
        EXPECT_TRUE(s.taken);
        EXPECT_EQ(s.row.value("Gas 2").toDouble(), 45.0 + i); // the data set itself
    }
    storage.flush();
    ASSERT_EQ(failures.size(), 1);
    const ErrRecord &e = failures.first().error;
    EXPECT_EQ(e.Number, kErrDatabase);
    EXPECT_TRUE(e.Description.contains("the disk is full"));
    EXPECT_FALSE(e.Description.contains("INSERT"));
    EXPECT_EQ(storage.recordCount(), 4);
    EXPECT_EQ(storage.storedCount(), 1);
    gDB.exec("DROP TRIGGER refuseMeasures");
    // Nothing of the acquisition is written after its failure.
    EXPECT_TRUE(storage.SaveMeasure(record, 0, clock.ms()).taken);
    storage.flush();
    EXPECT_EQ(tableCount("tabMeasures"), 1);
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(LiveStorageTest, ADatabaseLockedByAnotherProgramIsTheBusyErrorAndKeepsTheRowsBefore)
{
    storage.begin();
    for (int i = 0; i < 2; ++i) {
        decodeExtendedSet(record, reading(i), extendedCells(), clock.now());
        if (i == 0) {
            ASSERT_TRUE(storage.CheckGroupCellconfig(record, input(true)).ok);
        }
        ASSERT_TRUE(storage.SaveMeasure(record, 0, clock.ms()).taken);
    }
    storage.flush();
    ASSERT_EQ(storage.storedCount(), 2);

    // Another program takes the write lock and keeps it.
    AnotherProgramsLock lock(gDB.path());
    ASSERT_TRUE(lock.held());
    for (int i = 2; i < 5; ++i) {
        decodeExtendedSet(record, reading(i), extendedCells(), clock.now());
        EXPECT_TRUE(storage.SaveMeasure(record, 0, clock.ms()).taken);
    }
    // The data sets were taken without waiting: the writer still waits.
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(runEventsUntil([&] { return !failures.isEmpty(); }, 30000));
    storage.flush();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().error.Number, kErrDatabaseBusy);
    EXPECT_TRUE(failures.first().error.Description.startsWith("Database busy"))
        << failures.first().error.Description.toStdString();
    EXPECT_TRUE(lock.release());
    EXPECT_EQ(storage.storedCount(), 2);
    EXPECT_EQ(tableCount("tabMeasures"), 2);
    EXPECT_EQ(tableCount("tabGroups"), 1);
}

TEST_F(LiveStorageTest, TheOperatorListKeepsEachNameOnce)
{
    EXPECT_TRUE(AddOperator("Marco"));
    EXPECT_TRUE(AddOperator("anna"));
    EXPECT_FALSE(AddOperator("ANNA"));   // already listed
    EXPECT_FALSE(AddOperator(QString())); // nothing typed
    EXPECT_TRUE(AddOperator("O'Brien"));
    EXPECT_EQ(LoadOperators(), (QStringList{"anna", "Marco", "O'Brien"}));

    gDB.exec("DROP TABLE tabOperators");
    try {
        LoadOperators();
        ADD_FAILURE() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), kErrDatabase);
        EXPECT_FALSE(e.description().contains("SELECT"));
    }
}

TEST_F(LiveStorageTest, AnEmptyOperatorBoxGivesTheProgramsName)
{
    storage.begin();
    decodeExtendedSet(record, reading(), extendedCells(), clock.now());
    AcquisitionInput in = input(true);
    in.operatorName.clear();
    ASSERT_TRUE(storage.CheckGroupCellconfig(record, in).ok);
    EXPECT_EQ(storage.analysisRow().value("Operator").toString(), "Travik");
    storage.flush();
    EXPECT_EQ(dbRow("SELECT \"Operator\" FROM tabGroups")["Operator"].toString(), "Travik");
}

} // namespace
