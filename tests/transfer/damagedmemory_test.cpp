// Downloads from an analyser whose memory is damaged, end to end through the
// transfer window and the simulated analyser on a pseudo-terminal: chains of
// measures that meet, a measure slot marked free among used ones, and two
// tags of one boiler and one minute. No analysis is stored with measures
// that may be another's, none is lost to a damage that does not touch it,
// and every tag left out is named in the details.
#include "tests/transfer/link_fixture.h"

#include "analyser/records.h"

namespace {

const QDateTime kMarch7(QDate(2024, 3, 7), QTime(21, 5));

// Measures at the given slots, a minute apart from `start` on.
QList<MeasureSpec> measuresAt(const QList<int> &places, const QDateTime &start)
{
    QList<MeasureSpec> out;
    for (int i = 0; i < places.size(); ++i)
        out << fullMeasure(start.addSecs(60 * i), 0, places[i]);
    return out;
}

// A tag of plant `plant` in tag slot `slot`.
TagSpec tagIn(int slot, const QString &plant)
{
    TagSpec t = tagFor(plant, QStringLiteral("B"));
    t.slot = slot;
    return t;
}

void setFirstMeasure(AnalyserImageBuilder &b, int tagSlot, quint16 first)
{
    b.poke(KelvraGen::Tags, TagAddress(qint16(tagSlot)) + TagField::FirstMeasure,
           QByteArray(1, char(first & 0xFF)) + QByteArray(1, char(first >> 8)));
}

} // namespace

class DamagedMemory : public OverTheLink {
protected:
    // The download through the transfer window; its details, line by line.
    QStringList downloadDetails()
    {
        download();
        EXPECT_EQ(status(), QStringLiteral("Receiving...Done"))
            << window()->detailsText().toStdString();
        return window()->detailsText().split(QStringLiteral("\r\n"));
    }
    // The plant of every stored analysis with the slots of its measures.
    QStringList storedAnalyses()
    {
        QStringList out;
        for (const QVariantMap &g : dbRows(QStringLiteral(
                 "SELECT \"Group ID\", \"Plant ID\" FROM tabGroups ORDER BY \"Group ID\""))) {
            QStringList places;
            for (const QVariantMap &m :
                 dbRows(QStringLiteral("SELECT \"param:250\" FROM tabMeasures WHERE \"Group ID\" "
                                       "= ? ORDER BY \"param:254\", rowid"),
                        {g.value(QStringLiteral("Group ID"))}))
                places << m.value(QStringLiteral("param:250")).toString();
            out << g.value(QStringLiteral("Plant ID")).toString() + QLatin1Char(':')
                       + places.join(QLatin1Char(' '));
        }
        return out;
    }
    void closeWindow()
    {
        button()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A damaged chain D runs into the intact chain I of another tag: neither is
// stored, whichever of the two tag slots holds D, each is named with the
// tag whose chain meets it, and a third analysis that nothing touches is
// stored whole.
TEST_F(DamagedMemory, ChainsThatMeetAreBothRefusedWhicheverSlotHoldsTheDamagedOne)
{
    // I: measure slots 0-3; D: 4-6; the untouched analysis: 7-8.
    struct Case {
        const char *name;
        std::function<void(AnalyserImageBuilder &, int damagedTag)> damage;
        int meetsAt;
    };
    const Case cases[] = {
        {"the last record of D wiped, pointing to slot 0, the first measure of I",
         [](AnalyserImageBuilder &b, int) {
             b.poke(KelvraGen::Measures, MeasureAddress(6), QByteArray(kMeasureRecordSize, '\0'));
         },
         0},
        {"a pointer of D moved into the middle of I",
         [](AnalyserImageBuilder &b, int) { b.setNextMeasure(5, 1); }, 1},
        {"the last record of D pointing at the last record of I",
         [](AnalyserImageBuilder &b, int) { b.setNextMeasure(6, 3); }, 3},
        {"the first measure of D in the middle of I",
         [](AnalyserImageBuilder &b, int damagedTag) { setFirstMeasure(b, damagedTag, 2); }, 2},
        {"the first measure of D on the first measure of I",
         [](AnalyserImageBuilder &b, int damagedTag) { setFirstMeasure(b, damagedTag, 0); }, 0},
    };
    for (const Case &c : cases) {
        for (const int damagedTag : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (damagedTag == 0 ? ", D first" : ", D second"));
            gDB.exec(QStringLiteral("DELETE FROM tabPlants"));
            const int intactTag = 1 - damagedTag;
            AnalyserImageBuilder b(11);
            b.addTag(tagIn(damagedTag, QStringLiteral("D")), measuresAt({4, 5, 6}, kMarch7));
            b.addTag(tagIn(intactTag, QStringLiteral("I")),
                     measuresAt({0, 1, 2, 3}, kMarch7.addDays(1)));
            b.addTag(tagIn(2, QStringLiteral("Apart")), measuresAt({7, 8}, kMarch7.addDays(2)));
            c.damage(b, damagedTag);
            store(b);
            const QStringList details = downloadDetails();

            EXPECT_EQ(storedAnalyses(), QStringList{QStringLiteral("Apart:7 8")});
            auto refusal = [&](int tag, const char *plant, int other) {
                return QStringLiteral("Tag %1 (plant %2, boiler B) not imported, its chain of "
                                      "measures is broken: measure %3 is also reached by the "
                                      "chain of tag %4, and the program cannot tell to which "
                                      "of the two it belongs.")
                    .arg(tag)
                    .arg(QLatin1String(plant))
                    .arg(c.meetsAt)
                    .arg(other);
            };
            QStringList expected;
            expected << (damagedTag == 0 ? refusal(0, "D", 1) : refusal(0, "I", 1))
                     << (damagedTag == 0 ? refusal(1, "I", 0) : refusal(1, "D", 0))
                     << QStringLiteral("Analyses stored: 1, measures stored: 2");
            EXPECT_EQ(details.mid(0, 3), expected);
            ASSERT_EQ(details.size(), 4);
            EXPECT_TRUE(details[3].startsWith(QStringLiteral("Plant Apart, boiler B, started ")))
                << details[3].toStdString();
            const QStringList lines = lastFile().split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), 4); // the heading, two measures, the end
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Apart,7,")));
            EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Apart,8,")));
            closeWindow();
        }
    }
}

// A measure slot marked free among used ones ends the read of the measure
// sector: the analyses whose measures lie past it are read and stored all
// the same, and a chain that runs into a free slot is refused naming it.
TEST_F(DamagedMemory, AnalysesPastASlotMarkedFreeAreStoredAndAFreeSlotIsNamed)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagIn(0, QStringLiteral("Before")), measuresAt({0, 1}, kMarch7));
    // Slot 2 stays free, as an analyser leaves a slot it cleared.
    b.addTag(tagIn(1, QStringLiteral("After")), measuresAt({3, 5, 4}, kMarch7.addDays(1)));
    b.addTag(tagIn(2, QStringLiteral("Into free")), measuresAt({6}, kMarch7.addDays(2)));
    b.setNextMeasure(6, 8); // slot 8 is free
    store(b);
    const QStringList details = downloadDetails();

    EXPECT_EQ(storedAnalyses(),
              (QStringList{QStringLiteral("Before:0 1"), QStringLiteral("After:3 5 4")}));
    ASSERT_EQ(details.size(), 4);
    EXPECT_EQ(details[0],
              QStringLiteral("Tag 2 (plant Into free, boiler B) not imported, its chain of "
                             "measures is broken: measure 8 is marked as a free slot."));
    EXPECT_EQ(details[1], QStringLiteral("Analyses stored: 2, measures stored: 5"));

    // The sector up to the block of the free slot, then the records the
    // chains reach past it, each once: slots 3, 5, 4, 6 and the free 8.
    QList<qint64> past;
    const qint64 mark = MeasureAddress(2) + 32;
    for (const sim::Request &r : requestsOf(0x5C00))
        if (r.data.size() == 7 && quint8(r.data[0]) == 3) {
            const qint64 start = quint8(r.data[1]) | quint8(r.data[2]) << 8;
            if (start >= mark)
                past << start;
        }
    QList<qint64> expected;
    for (const int slot : {3, 5, 4, 6, 8})
        expected << MeasureAddress(slot) << MeasureAddress(slot) + 32;
    EXPECT_EQ(past, expected);
}

// Two tags of one boiler whose analyses began in the same minute: both are
// stored and both are told, nothing of the first is replaced by the second.
TEST_F(DamagedMemory, TwoTagsOfOneBoilerAndOneMinuteAreBothStored)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), measuresAt({0, 1}, kMarch7));
    b.addTag(tagFor(QStringLiteral("p"), QStringLiteral("b")),
             {fullMeasure(kMarch7.addSecs(20), 0, 2)});
    store(b);
    const QStringList details = downloadDetails();

    EXPECT_EQ(storedAnalyses(), (QStringList{QStringLiteral("P:0 1"), QStringLiteral("P:2")}));
    ASSERT_EQ(details.size(), 3);
    EXPECT_EQ(details[0], QStringLiteral("Analyses stored: 2, measures stored: 3"));
    EXPECT_TRUE(details[1].startsWith(QStringLiteral("Plant P, boiler B, started ")));
    EXPECT_TRUE(details[1].endsWith(QStringLiteral("measures: 2")));
    EXPECT_TRUE(details[2].startsWith(QStringLiteral("Plant p, boiler b, started ")));
    EXPECT_TRUE(details[2].endsWith(QStringLiteral("measures: 1")));
}
