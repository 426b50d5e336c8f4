#include "browser/selectionchain.h"
#include "core/handover.h"
#include "platform/error.h"
#include "tests/browser/browser_fixture.h"

namespace {

class Chain : public BrowserDb {
protected:
    QStringList column(DataView *view, const char *field)
    {
        view->fetchAll();
        QStringList out;
        for (int r = 0; r < view->rowCount(); ++r)
            out << view->field(r, QString::fromLatin1(field)).toString();
        return out;
    }
    SelectionChain chain;
};

TEST_F(Chain, PlantNarrowsBoilersAndBoilerNarrowsAnalyses)
{
    addPlant("P1", "First");
    addPlant("P2", "Second");
    addBoiler("P1", "B2");
    addBoiler("P1", "B1");
    addBoiler("P2", "B1");
    const qint64 g1 = addGroup("P1", "B1", "2023-01-05T10:00:00");
    addGroup("P1", "B2", "2023-02-05T10:00:00");
    const qint64 g3 = addGroup("P2", "B1", "2023-03-05T10:00:00");
    const qint64 g4 = addGroup("P2", "B1", "2023-04-05T10:00:00");

    chain.open();
    // The first plant, its first boiler by Boiler ID, that boiler's first analysis.
    EXPECT_EQ(chain.plantRow(), 0);
    EXPECT_EQ(column(chain.boilers(), "Boiler ID"), QStringList({"B1", "B2"}));
    EXPECT_EQ(column(chain.groups(), "Group ID"), QStringList({QString::number(g1)}));
    EXPECT_EQ(gPlantID, "P1");
    EXPECT_EQ(gBoilerID, "B1");
    EXPECT_EQ(gGroupID, g1);

    chain.choosePlant(1);
    EXPECT_EQ(column(chain.boilers(), "Plant ID"), QStringList({"P2"}));
    EXPECT_EQ(column(chain.groups(), "Group ID"),
              QStringList({QString::number(g3), QString::number(g4)}));
    chain.chooseGroup(1);
    EXPECT_EQ(gPlantID, "P2");
    EXPECT_EQ(gGroupID, g4);
}

TEST_F(Chain, HandOverQueriesBindTheGroupAndOpenItsRows)
{
    addPlant("P1");
    addBoiler("P1", "B1");
    const qint64 g = addGroup("P1", "B1", "2023-01-05T10:00:00");
    addMeasure(g, 2);
    addMeasure(g, 1);
    chain.open();

    EXPECT_FALSE(gMeasuresSQL.sql.contains(QString::number(g)));
    EXPECT_EQ(gMeasuresSQL.values, QVariantList({g}));
    QSqlQuery measures = OpenHandOver(gMeasuresSQL);
    QList<int> numbers;
    while (measures.next())
        numbers << measures.value("param:250").toInt();
    EXPECT_EQ(numbers, QList<int>({1, 2}));
    QSqlQuery group = OpenHandOver(gGroupSQL);
    ASSERT_TRUE(group.next());
    EXPECT_EQ(group.value("Group ID").toLongLong(), g);
    EXPECT_FALSE(group.next());
}

TEST_F(Chain, GroupIdKeepsKeysBeyondSinglePrecision)
{
    addPlant("P1");
    addBoiler("P1", "B1");
    const qint64 big = (qint64(1) << 33) + 1; // not representable as a 32-bit float
    addGroup("P1", "B1", "2023-01-05T10:00:00", big);
    chain.open();
    EXPECT_EQ(gGroupID, big);
    EXPECT_EQ(gGroupSQL.values, QVariantList({big}));
    QSqlQuery group = OpenHandOver(gGroupSQL);
    ASSERT_TRUE(group.next());
    EXPECT_EQ(group.value(0).toLongLong(), big);
}

TEST_F(Chain, PlantWithoutBoilersEmptiesTheViewsBelowIt)
{
    addPlant("P1");
    addPlant("P2");
    addBoiler("P1", "B1");
    addGroup("P1", "B1", "2023-01-05T10:00:00");
    chain.open();
    ASSERT_EQ(chain.groups()->rowCount(), 1);

    chain.choosePlant(1);
    EXPECT_EQ(chain.boilers()->rowCount(), 0);
    EXPECT_EQ(chain.groups()->rowCount(), 0);
    EXPECT_EQ(gGroupID, -1);
    EXPECT_EQ(gMeasuresSQL.values, QVariantList({qint64(-1)}));
    EXPECT_FALSE(OpenHandOver(gMeasuresSQL).next());
    EXPECT_EQ(gPlantID, "");
}

TEST_F(Chain, EmptyDatabaseOpensWithThreeEmptyViews)
{
    chain.open();
    EXPECT_EQ(chain.plants()->rowCount(), 0);
    EXPECT_EQ(chain.boilers()->rowCount(), 0);
    EXPECT_EQ(chain.groups()->rowCount(), 0);
    EXPECT_EQ(chain.plantRow(), -1);
    EXPECT_EQ(gGroupID, -1);
}

// IDs holding characters that once broke the queries select exactly their
// own rows, beside a plant whose ID differs by that character only.
TEST_F(Chain, AwkwardIdsSelectExactlyTheirOwnRows)
{
    const QStringList ids = {"D'Amico", "Say \"hi\"", "A;B", "Café", "Two\nlines", "x' OR '1'='1",
                             "P_1"};
    addPlant("P");
    addBoiler("P", "decoy");
    for (const QString &id : ids) {
        addPlant(id);
        addBoiler(id, id + "-boiler");
        addGroup(id, id + "-boiler", "2023-01-05T10:00:00");
    }
    chain.open();
    for (const QString &id : ids) {
        SCOPED_TRACE(id.toStdString());
        const int row = chain.findPlant(id);
        ASSERT_GE(row, 0);
        chain.choosePlant(row);
        EXPECT_EQ(column(chain.boilers(), "Boiler ID"), QStringList({id + "-boiler"}));
        EXPECT_EQ(column(chain.groups(), "Boiler ID"), QStringList({id + "-boiler"}));
        EXPECT_EQ(gPlantID, id);
    }
}

// A plant or a boiler is found by its ID as a download finds it: the row
// spelled exactly so, else the one of the same ID in another letter case,
// accented letters too (a choice kept across the restore of a file that
// spells it so). "BÄR" and "Bär", and the boilers "Öl" and "öl", are IDs
// stored twice (a file of an older version may hold such pairs): each is
// found by its own spelling, any other spelling finds the one stored first.
TEST_F(Chain, APlantOrBoilerIsFoundByItsIdInAnyLetterCase)
{
    addPlant("Caffè");
    addBoiler("Caffè", "Chaudière");
    addPlant("BÄR");
    addPlant("Bär");
    addBoiler("Bär", "Öl");
    addBoiler("Bär", "öl");
    chain.open();
    const struct {
        const char *plant, *boiler;           // asked for
        const char *foundPlant, *foundBoiler; // chosen
    } cases[] = {
        {"CAFFÈ", "CHAUDIÈRE", "Caffè", "Chaudière"},
        {"BÄR", "", "BÄR", ""},
        {"Bär", "öl", "Bär", "öl"},
        {"bär", "", "BÄR", ""},
        {"bäR", "öl", "BÄR", ""},
        {"Bär", "ÖL", "Bär", "Öl"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.plant) + "/" + c.boiler);
        ASSERT_TRUE(chain.chooseIds(QString::fromUtf8(c.plant), QString::fromUtf8(c.boiler), -1));
        EXPECT_EQ(chain.plantId(), QString::fromUtf8(c.foundPlant));
        EXPECT_EQ(chain.boilerId(), QString::fromUtf8(c.foundBoiler));
    }
    EXPECT_FALSE(chain.chooseIds("Caffe", "", -1));
}

TEST_F(Chain, SortOrdersPlantsAndResyncReturnsToTableOrder)
{
    addPlant("P3", "a");
    addPlant("P1", "c");
    addPlant("P2", "b");
    addBoiler("P2", "B1");
    chain.open();
    EXPECT_EQ(column(chain.plants(), "Plant ID"), QStringList({"P3", "P1", "P2"}));
    chain.sortPlants("Name");
    EXPECT_EQ(column(chain.plants(), "Plant ID"), QStringList({"P3", "P2", "P1"}));
    chain.sortPlants("Plant ID");
    EXPECT_EQ(column(chain.plants(), "Plant ID"), QStringList({"P1", "P2", "P3"}));
    // The first plant of the new order is chosen.
    EXPECT_EQ(chain.plantId(), "P1");
    EXPECT_EQ(chain.boilers()->rowCount(), 0);
    chain.resync();
    EXPECT_EQ(column(chain.plants(), "Plant ID"), QStringList({"P3", "P1", "P2"}));
}

// Every view read again (a download, an import, a delete, Back from the live
// window) keeps what the user chose while it exists; what is gone makes way
// for the first row below what is left.
TEST_F(Chain, ReadingAgainKeepsTheChoiceWhileItExists)
{
    addPlant("P1");
    addPlant("P2");
    addPlant("P3");
    addBoiler("P2", "B1");
    addBoiler("P2", "B2");
    addBoiler("P3", "B1");
    const qint64 first = addGroup("P2", "B2", "2023-01-05T10:00:00");
    const qint64 chosen = addGroup("P2", "B2", "2023-02-05T10:00:00");
    struct Case {
        const char *name;
        const char *change; // written elsewhere before the views are read again
        void (SelectionChain::*readAgain)();
        const char *plant, *boiler;
        qint64 group; // 0: none
    };
    const Case cases[] = {
        {"nothing changed", "", &SelectionChain::resync, "P2", "B2", chosen},
        {"a plant added before it", "INSERT INTO tabPlants (\"Plant ID\") VALUES ('P0')",
         &SelectionChain::resync, "P2", "B2", chosen},
        {"its analysis deleted",
         "DELETE FROM tabGroups WHERE \"Plant ID\" = 'P2' AND \"Starting date\" LIKE '2023-02%'",
         &SelectionChain::resync, "P2", "B2", first},
        {"its boiler deleted",
         "DELETE FROM tabGenerators WHERE \"Plant ID\" = 'P2' AND \"Boiler ID\" = 'B2'",
         &SelectionChain::resync, "P2", "B1", -1},
        {"its plant deleted", "DELETE FROM tabPlants WHERE \"Plant ID\" = 'P2'",
         &SelectionChain::resync, "P1", "", -1},
        {"the window loaded again", "", &SelectionChain::open, "P2", "B2", chosen},
        {"the analyses read again", "", &SelectionChain::refreshGroups, "P2", "B2", chosen},
    };
    chain.open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gDB.begin();
        chain.choosePlant(chain.findPlant("P2"));
        chain.chooseBoiler(chain.findBoiler("B2"));
        chain.chooseGroup(chain.findGroup(chosen));
        if (*c.change)
            gDB.exec(QString::fromLatin1(c.change));
        (chain.*c.readAgain)();
        EXPECT_EQ(chain.plantId(), c.plant);
        EXPECT_EQ(chain.boilerId(), c.boiler);
        EXPECT_EQ(chain.groupId(), c.group);
        EXPECT_EQ(gPlantID, *c.boiler ? c.plant : "");
        EXPECT_EQ(gBoilerID, c.boiler);
        EXPECT_EQ(gGroupID, c.group);
        EXPECT_EQ(gPlantRow, chain.plantRow());
        gDB.rollback();
        chain.resync();
    }
}

TEST_F(Chain, FindFindsTheLastRowOfALongView)
{
    gDB.begin();
    for (int i = 0; i < 1000; ++i)
        addPlant(QString("P%1").arg(i, 4, 10, QChar('0')));
    gDB.commit();
    chain.open();
    EXPECT_EQ(chain.plants()->rowCount(), 1000); // read whole: no read stays open
    EXPECT_EQ(chain.findPlant("p0999"), 999);    // letter case as the database compares
    EXPECT_EQ(chain.findPlant("P1000"), -1);
}

// ---- the data view's writes ---------------------------------------------

class View : public BrowserDb {};

TEST_F(View, PendingEditsAreWrittenAsOneBatch)
{
    addPlant("P1", "old");
    addPlant("P2", "old");
    DataView view("tabPlants", {"Plant ID"});
    view.setRecordSource("SELECT * FROM tabPlants ORDER BY rowid");
    view.requery();
    const int name = view.fieldIndex("name");
    ASSERT_GE(name, 0);
    view.setData(view.index(0, name), "new 1");
    view.setData(view.index(1, name), "l'ancien \"nom\"; ok");
    EXPECT_TRUE(view.hasPending());
    EXPECT_EQ(view.field(1, "Name").toString(), "l'ancien \"nom\"; ok");
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants WHERE \"Plant ID\" = 'P1'").toString(), "old");

    view.submitAll();
    EXPECT_FALSE(view.hasPending());
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants WHERE \"Plant ID\" = 'P1'").toString(), "new 1");
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants WHERE \"Plant ID\" = 'P2'").toString(),
              "l'ancien \"nom\"; ok");
    // A key changed by an earlier write is found again by its new value.
    view.setData(view.index(0, view.fieldIndex("Plant ID")), "P9");
    view.submitAll();
    view.setData(view.index(0, name), "again");
    view.submitAll();
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants WHERE \"Plant ID\" = 'P9'").toString(), "again");
}

TEST_F(View, RefusedBatchWritesNothingAndKeepsTheEdits)
{
    addPlant("P1", "one");
    addPlant("P2", "two");
    DataView view("tabPlants", {"Plant ID"});
    view.setRecordSource("SELECT * FROM tabPlants ORDER BY rowid");
    view.requery();
    view.setData(view.index(0, view.fieldIndex("Name")), "changed");
    view.setData(view.index(1, view.fieldIndex("Plant ID")), "P1"); // taken
    EXPECT_THROW(view.submitAll(), platform::Error);
    EXPECT_TRUE(view.hasPending());
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants WHERE \"Plant ID\" = 'P1'").toString(), "one");
    view.revertAll();
    EXPECT_FALSE(view.hasPending());
    EXPECT_EQ(view.field(1, "Plant ID").toString(), "P2");
}

} // namespace
