// The download of analyses end to end: the transfer window with its control
// on a pseudo-terminal, the simulated analyser at the other end, Gas.mdb and
// LastFile.csv in a program folder of the test's own.
#include "tests/transfer/link_fixture.h"

#include "quilink/qlkerrors.h"

#include <QCursor>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QScreen>

#include <cstring>
#include <iterator>

namespace {

// Drives whole transfers against the simulated analyser. A test typically builds a memory image,
// hands it over with store(), lets download() run to its end, and then compares the window's
// texts, the rows in Gas.mdb and the lines of LastFile.csv. The image has to be stored before the
// transfer starts, and an expected message box is announced before the download that raises it.
// The moment below dates nearly all the measures; its evening hour makes the 12-hour form visible,
// as 21:05 becomes "9:5:0 PM" in LastFile.csv.
const QDateTime kMarch7(QDate(2024, 3, 7), QTime(21, 5));

// Gives the bit pattern of a stored measure, because an error-coded value is an ordinary finite
// float whose code sits in its bits. Comparing decimals could hide a changed low byte.
quint32 bitsOf(const QVariant &stored)
{
    // A float widened to the database's double comes back unchanged when narrowed, so the
    // analyser's bits survive the round trip.
    const float f = float(stored.toDouble());
    quint32 b;
    // Copying the bytes is the defined way to read a float as an integer; a pointer cast would
    // break the aliasing rules.
    std::memcpy(&b, &f, 4);
    return b;
}

// The first line of LastFile.csv, written even when nothing is downloaded. It has 20 columns and
// its spellings are compared letter by letter. A second-family line fills all 20, a first-family
// line stops after 17.
QString heading()
{
    return QStringLiteral("Tag,NumMeas,Date,Gas1,Gas2,Gas3,Gas4,Gas5,Gas6,Gas7,Gas8,Gas9,"
                          "Allarme Portata,TPeltier,TSensore,Aux1,Aux2,Draght,Tgas,Tamb\r\n");
}

} // namespace

// Fixes the complete exchange for an analyser with no tags: which requests go out, in what order,
// and what the windows do afterwards. No image is stored, so the fixture's analyser answers as it
// stands, with type 10.
TEST_F(OverTheLink, AnEmptyAnalyserDownloadsNothingAndTheFrameWaitsForTheClose)
{
    download();

    EXPECT_EQ(status(), QStringLiteral("Receiving...Done"));
    EXPECT_EQ(window()->stateText(), QString());
    EXPECT_EQ(button()->text(), QStringLiteral("&Close"));
    EXPECT_EQ(bar(), 100);
    EXPECT_EQ(window()->detailsText(), QStringLiteral("Analyses stored: 0, measures stored: 0"));
    EXPECT_EQ(pauses, QList<qint64>{1000}); // after the opening that succeeded
    for (const char *table : {"tabPlants", "tabGenerators", "tabGroups", "tabMeasures"})
        EXPECT_EQ(tableCount(table), 0) << table;
    // The file is created with its heading alone, so an empty download still leaves a well-formed
    // LastFile.csv.
    EXPECT_EQ(lastFile(), heading());

    // Identification, remote, the whole tag sector, the measure sector up to
    // its first free slot (384), 10 cells, 2 decimals, 2 unit texts, the NO2
    // share, local.
    const QList<sim::Request> all = analyser.requests();
    // The terms follow the order of the exchange. Each mode switch counts two, the write and the
    // reading of its status. Measure reads take 32 bytes, so offset 384 falls in block 384 / 32 =
    // 12 counted from 0, the 13th. The configuration makes 10 + 2 + 2 + 1 = 15. It is an assertion
    // because the indexed checks below rely on the length.
    ASSERT_EQ(all.size(), 1 + 2 + 512 + 13 + 15 + 2);
    EXPECT_EQ(all.first().command(), 0x5A00);
    // The identification goes out with type 255; the requests after it carry the type it found,
    // 10.
    EXPECT_EQ(all.first().typeId, 255);
    EXPECT_EQ(all.at(1).command(), 0xDF02);
    EXPECT_EQ(all.at(1).data, QByteArray::fromHex("01"));
    EXPECT_EQ(all.at(1).typeId, 10);
    // The switch back to local mode is last but one, since the reading of its write status closes
    // the exchange.
    EXPECT_EQ(all.at(all.size() - 2).command(), 0xDF02);
    EXPECT_EQ(all.at(all.size() - 2).data, QByteArray::fromHex("00"));
    EXPECT_FALSE(analyser.isRemote());
    EXPECT_EQ(gInstrument->Instrument_ID(), 10);

    // The browser and the shown measures window are brought up to date.
    EXPECT_EQ(calls, (QStringList{"frmAnalysisSel.resync", "frmMeasures.resync"}));

    // The main frame stays disabled with its hourglass until the window closes.
    EXPECT_TRUE(window()->isVisible());
    // The end of the transfer does not free the frame; closing the transfer window does, which is
    // why the click comes between the two pairs of checks.
    EXPECT_FALSE(frame.isEnabled());
    EXPECT_EQ(frame.cursor().shape(), Qt::WaitCursor);
    button()->click();
    EXPECT_TRUE(frame.isEnabled());
    EXPECT_EQ(frame.cursor().shape(), Qt::ArrowCursor);
    // Deferred deletions wait for an event loop, and none runs here. Without this delivery the
    // closed window could still be found as loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows::loaded(QStringLiteral("frmadvance")), nullptr);
}

// Runs the same download three times, closing the window by a different key and from a different
// control each time. The image does not change, so each run replaces the analyses of the one
// before and the totals stay at 2 analyses and 3 + 2 = 5 measures.
TEST_F(OverTheLink, AfterADownloadTheDetailsNameWhatWasStoredAndEnterOrEscapeCloseTheWindow)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P-1"), QStringLiteral("B-1")),
             {measureAt(kMarch7), measureAt(kMarch7.addSecs(60)), measureAt(kMarch7.addSecs(120))});
    b.addTag(tagFor(QStringLiteral("P-2"), QStringLiteral("B-2")),
             {measureAt(kMarch7.addDays(1)), measureAt(kMarch7.addDays(1).addSecs(60))});
    store(b);
    // The details show dates in the user's locale, so the expected text is built through QLocale;
    // a fixed string would pass only on some machines.
    const QString started1 = QLocale().toString(kMarch7, QLocale::ShortFormat);
    const QString started2 = QLocale().toString(kMarch7.addDays(1), QLocale::ShortFormat);
    // The key, and the control that has the focus when it is pressed.
    const struct {
        Qt::Key key;
        const char *focus;
    } cases[] = {{Qt::Key_Return, "cmdabort"}, {Qt::Key_Enter, "cmdDetails"}, {Qt::Key_Escape, "txtDetails"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.focus);
        download();
        ASSERT_EQ(status(), QStringLiteral("Receiving...Done")) << window()->detailsText().toStdString();
        EXPECT_EQ(window()->detailsText().split(QStringLiteral("\r\n")),
                  (QStringList{QStringLiteral("Analyses stored: 2, measures stored: 5"),
                               QStringLiteral("Plant P-1, boiler B-1, started %1, measures: 3").arg(started1),
                               QStringLiteral("Plant P-2, boiler B-2, started %1, measures: 2").arg(started2)}));
        EXPECT_EQ(window()->heightTwips(), 2325); // the pane stays as the user left it

        // A QPointer turns null when its window is deleted, so the deletion can be checked after
        // the key without touching a dangling pointer.
        QPointer<frmadvance> shown = window();
        // A widget gets the keyboard focus only inside the active window. The assertion below
        // makes sure the key really goes to the control named in the case.
        QApplication::setActiveWindow(shown);
        auto *focused = shown->findChild<QWidget *>(QLatin1String(c.focus));
        focused->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focused);
        QTest::keyClick(focused, c.key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.isNull());
        EXPECT_TRUE(frame.isEnabled());
    }
}

// Enter and Escape close the window once a transfer is over, but must not abort one that is
// running; only a click on the button does that.
TEST_F(OverTheLink, WhileATransferRunsEnterAndEscapeLeaveTheWindowAlone)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(kMarch7)});
    store(b);
    analyser.setWireBaud(9600); // the tag sector alone takes some twenty seconds
    // Started directly instead of through download(), which would return only at the end of the
    // transfer, too late to press a key during it.
    DownloadAnalyses(&frame);
    // Identification and the switch to remote mode take three requests, so more than 20 means the
    // tag sector is being read and the window shows phase 1.
    ASSERT_TRUE(runEventsUntil([&] { return analyser.requestCount() > 20; }, 10000));
    QApplication::setActiveWindow(window());
    button()->setFocus();
    // The focus is on the button that would abort, the control where a stray Enter would do the
    // most harm.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deferred deletions have just been delivered, so a window closed by one of the keys would
    // be gone by now.
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("Receiving (Phase 1)...In progress"));
    // The abort is only asked for here; finish() waits for the transfer to wind up, and an aborted
    // download ends as a failed one.
    button()->click(); // Abort
    finish();
    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
}

// Adds the analyser type as a parameter to the fixture. The fixture is already a test class, so
// only the parameter interface is mixed in.
class OneTagOfEachFamily : public OverTheLink, public ::testing::WithParamInterface<int> {};

// Follows one tag, its three chained measures and the analyser's configuration into tabGroups,
// tabGenerators, tabMeasures and LastFile.csv, once for each family. The families differ in the
// number of cells and in how the auxiliary inputs are described.
TEST_P(OneTagOfEachFamily, TagChainAndConfigurationReachTheDatabase)
{
    const quint8 type = quint8(GetParam());
    const bool second = type == 12;
    AnalyserImageBuilder b(type);
    TagSpec t = tagFor(QStringLiteral("P-1"), QStringLiteral("B-1"));
    t.param218 = 5;
    t.param221 = 2.25f;
    // Stored in slots 2, 0, 1: the chain, not the slot order, is the order.
    MeasureSpec m1 = fullMeasure(kMarch7, 0, 2);
    // The last argument is the slot. The chain runs through slots 2, 0 and 1, so an import that
    // walked the slots in order would store this measure first.
    MeasureSpec m2 = fullMeasure(kMarch7.addSecs(60), 0, 0);
    // The gas array counts from 0, so index 1 is the column "Gas 2". The code 5 comes back below
    // as the low byte of 0x6F80FF05.
    m2.gas[1] = analyserError(5); // "Overrange" in place of Gas 2
    MeasureSpec m3 = fullMeasure(kMarch7.addSecs(120), 0, 1);
    b.addTag(t, {m1, m2, m3});
    // A first-family analyser has six cells.
    for (int cell = 1; cell <= (second ? 10 : 6); ++cell)
        b.setCellCode(cell, quint8(cell + 20));
    // The share is held in tenths: 55 here is read back as 5.5.
    b.setNo2Share(55);
    // A second-family analyser describes each auxiliary input by a record of type, scale, unit
    // code, zero and gain; a first-family one gives just a unit text. Both inputs get the same
    // record, so the checks below can look at either one.
    if (second) {
        b.setTrhAux(1);
        AuxConfig a;
        a.inputType = 3;
        a.scaleStart = -1;
        a.scaleEnd = 99.5f;
        a.unitCode = 6;
        a.zero = 0.5f;
        a.gain = 1.25f;
        b.setAuxConfig(0, a);
        b.setAuxConfig(1, a);
    } else {
        b.setAuxUnit(0, QStringLiteral("mbar"));
        b.setAuxUnit(1, QString::fromUtf8("°C"));
    }
    b.setAuxDecimals(0, 2);
    // Not every number of decimals is stored as it is: 2 arrives as 2, but this 8 arrives as 3.
    b.setAuxDecimals(1, 8);
    store(b);
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done")) << window()->detailsText().toStdString();

    const QList<QVariantMap> boilers = dbRows(QStringLiteral("SELECT * FROM tabGenerators"));
    ASSERT_EQ(boilers.size(), 1);
    EXPECT_EQ(boilers[0].value(QStringLiteral("InstrumentID")).toInt(), type);
    const QList<QVariantMap> groups = dbRows(QStringLiteral("SELECT * FROM tabGroups"));
    ASSERT_EQ(groups.size(), 1);
    const QVariantMap &g = groups[0];
    EXPECT_EQ(g.value(QStringLiteral("Plant ID")).toString(), QStringLiteral("P-1"));
    EXPECT_EQ(fromDbDate(g.value(QStringLiteral("Starting date"))).toString(Qt::ISODate),
              QStringLiteral("2024-03-07T21:05:00"));
    for (int cell = 1; cell <= 10; ++cell) {
        // With six cells, columns 7 to 10 repeat the codes of cells 5 and 6 in turn: 25, 26, 25,
        // 26. A second-family analyser fills all ten with its own codes, 21 to 30.
        const int expected = second || cell <= 6 ? cell + 20 : (cell % 2 ? 25 : 26);
        EXPECT_EQ(g.value(QStringLiteral("Cell code %1").arg(cell)).toInt(), expected) << cell;
    }
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("Perc NO2 into NOx")).toDouble(), 5.5);
    EXPECT_EQ(g.value(QStringLiteral("Auxdec 1")).toInt(), 2);
    EXPECT_EQ(g.value(QStringLiteral("Auxdec 2")).toInt(), 3);
    EXPECT_EQ(g.value(QStringLiteral("param:218")).toInt(), 5);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("param:221")).toDouble(), 2.25);
    if (second) {
        // The unit code 6 is stored as its text, padded with blanks to eight characters.
        EXPECT_EQ(g.value(QStringLiteral("Auxeng 1")).toString(), QStringLiteral("CO      "));
        EXPECT_EQ(g.value(QStringLiteral("Aux1_Tipo_ingresso")).toInt(), 3);
        EXPECT_DOUBLE_EQ(g.value(QStringLiteral("Aux2_Fondo_scala")).toDouble(), 99.5);
        EXPECT_EQ(g.value(QStringLiteral("Aux1_um")).toInt(), 6);
        EXPECT_DOUBLE_EQ(g.value(QStringLiteral("Zero_aux_2")).toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(g.value(QStringLiteral("Gain_aux_1")).toDouble(), 1.25);
    } else {
        EXPECT_EQ(g.value(QStringLiteral("Auxeng 1")).toString(), QStringLiteral("mbar"));
        EXPECT_EQ(g.value(QStringLiteral("Auxeng 2")).toString(), QString::fromUtf8("°C"));
    }

    // Sorting by param:254 gives the order of the chain, while param:250 keeps the slot each
    // measure came from. Hence the expected slots 2, 0, 1.
    const QList<QVariantMap> measures = dbRows(
        QStringLiteral("SELECT * FROM tabMeasures ORDER BY \"param:254\""));
    ASSERT_EQ(measures.size(), 3);
    QList<int> numbers;
    for (const QVariantMap &m : measures) {
        numbers << m.value(QStringLiteral("param:250")).toInt();
        EXPECT_EQ(m.value(QStringLiteral("Group ID")), g.value(QStringLiteral("Group ID")));
    }
    EXPECT_EQ(numbers, (QList<int>{2, 0, 1}));
    // The error-coded value is stored as the analyser coded it.
    EXPECT_EQ(bitsOf(measures[1].value(QStringLiteral("Gas 2"))), 0x6F80FF05u);
    // The neighbouring measure keeps its plain value, so the error code has touched only the
    // measure it belongs to.
    EXPECT_DOUBLE_EQ(measures[0].value(QStringLiteral("Gas 2")).toDouble(), 3.25);

    const QStringList lines = lastFile().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5); // heading, three measures, the empty rest after the last CR LF
    // The second measure of the chain, from slot 0. Date and time parts have no leading zeros, and
    // the error-coded gas is written as the number its bits make, 7.984476E+28, not as a word.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("P-1,0,3/7/24 9:6:0 PM,20.5,7.984476E+28,100,")))
        << lines[2].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Families, OneTagOfEachFamily, ::testing::Values(11, 12),
                         [](const auto &info) {
                             // The suffix becomes part of the test's name, so it may hold only
                             // letters, digits and underscores.
                             return info.param == 12 ? std::string("Second") : std::string("First");
                         });

// IDs with characters that mean something to SQL must be stored as text and found again as the
// same text. The second download proves the finding: a failed lookup would add a plant, boiler or
// analysis and the counts would grow.
TEST_F(OverTheLink, PlantCodesWithApostrophesQuotesAndAccentsArriveExactly)
{
    const QStringList plants = {QStringLiteral("O'Brien"), QStringLiteral("Say \"hi\""),
                                QString::fromUtf8("Caffè Müller"),
                                QStringLiteral("x'); DROP TABLE"), QStringLiteral("50% _off_")};
    AnalyserImageBuilder b(11);
    int minute = 0;
    // The boiler ID is cut from the plant code and gets an apostrophe too: "x'); DROP TABLE" gives
    // "x'); DRO'b". The running minute gives each analysis a date of its own.
    for (const QString &p : plants)
        b.addTag(tagFor(p, p.left(8) + QStringLiteral("'b")), {fullMeasure(kMarch7.addSecs(60 * minute++))});
    store(b);
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done")) << window()->detailsText().toStdString();
    // A second download finds every one of them again.
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done")) << window()->detailsText().toStdString();

    QStringList stored;
    for (const QVariantMap &r : dbRows(QStringLiteral("SELECT \"Plant ID\" FROM tabPlants")))
        stored << r.value(QStringLiteral("Plant ID")).toString();
    // The query asks for no order, so both lists are sorted before they are compared.
    stored.sort();
    QStringList expected = plants;
    expected.sort();
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(tableCount("tabGenerators"), plants.size());
    EXPECT_EQ(tableCount("tabGroups"), plants.size());
    for (const QString &p : plants) {
        SCOPED_TRACE(p.toStdString());
        // The values are bound, not pasted into the text, so this query cannot miss a row through
        // quoting of its own.
        EXPECT_EQ(dbRows(QStringLiteral("SELECT * FROM tabGroups WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ?"),
                       {p, p.left(8) + QStringLiteral("'b")})
                      .size(),
                  1);
    }
}

// Two tags are refused for different reasons and in different places: the incompatible instrument
// raises a message box, the broken chain is written in the details. Neither stops the tag that is
// in order, and the download still ends as done.
TEST_F(OverTheLink, RefusedTagsAreReportedAndTheOtherTagsImported)
{
    // A boiler bound to a second-family analyser.
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P1')"));
    // The boiler belongs to type 12 while the image comes from type 11, which is what makes tag P1
    // unacceptable.
    gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", InstrumentID) "
                            "VALUES ('P1', 'B1', 12)"));
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P1"), QStringLiteral("B1")), {fullMeasure(kMarch7)});
    b.addTag(tagFor(QStringLiteral("P2"), QStringLiteral("B2")), {fullMeasure(kMarch7)});
    // A tag whose chain comes back to its first measure.
    b.addTag(tagFor(QStringLiteral("P3"), QStringLiteral("B3")), {fullMeasure(kMarch7, 0, 2), fullMeasure(kMarch7, 0, 3)});
    // P3 has its measures in slots 2 and 3. Linking 3 back to 2 makes the walk go 2, 3, 2, and the
    // second visit to 2 is what the details report.
    b.setNextMeasure(3, 2);
    store(b);
    dialogs.expectMessage(platform::Answer::Ok,
                          QStringLiteral("Error during importation of Tag -P1- .  Tag already exist "
                                         "and it is used by an incompatible instrument."));
    download();

    EXPECT_EQ(status(), QStringLiteral("Receiving...Done"));
    EXPECT_EQ(dbRows(QStringLiteral("SELECT \"Plant ID\" FROM tabGroups")),
              (QList<QVariantMap>{{{QStringLiteral("Plant ID"), QStringLiteral("P2")}}}));
    // The refusal must leave the boiler bound to the type it had.
    EXPECT_EQ(gDB.value(QStringLiteral("SELECT InstrumentID FROM tabGenerators WHERE \"Plant ID\" = 'P1'"))
                  .toInt(),
              12);
    EXPECT_EQ(tableCount("tabPlants"), 2); // P1 as it was, P2
    // The broken chain is named in the details, which open by themselves,
    // before what was stored.
    const QStringList details = window()->detailsText().split(QStringLiteral("\r\n"));
    // One line for the refusal, one for the totals and one for the single analysis stored. P1 has
    // no line here because its message box has already told the user.
    ASSERT_EQ(details.size(), 3);
    EXPECT_EQ(details[0],
              QStringLiteral("Tag 2 (plant P3, boiler B3) not imported, its chain of measures is "
                             "broken: measure 2 comes again (the chain loops)."));
    EXPECT_EQ(details[1], QStringLiteral("Analyses stored: 1, measures stored: 1"));
    EXPECT_TRUE(details[2].startsWith(QStringLiteral("Plant P2, boiler B2, started "))) << details[2].toStdString();
    EXPECT_EQ(window()->heightTwips(), 4845);
}

// Checks which IDs are accepted. A plant ID may not be empty, blank or hold control characters; a
// boiler ID may be empty, but not made of blanks. A refused tag leaves no trace in the tables or
// in LastFile.csv.
TEST_F(OverTheLink, ATagWithAPlantOrBoilerIdTheProgramRefusesIsNamedAndNothingOfItIsStored)
{
    const QString blanks(16, QLatin1Char(' '));
    // Seven control characters, the tab, line feed and carriage return among them. In the details
    // each is replaced by one U+FFFD, so an ID can neither break a line nor vanish from the
    // message.
    const QString control = QStringLiteral("A\x01\x07\x1b\tB\n\r\x7f");
    const QString shown = QStringLiteral("A\uFFFD\uFFFD\uFFFD\uFFFDB\uFFFD\uFFFD\uFFFD");
    // The position in this table is the tag number that appears in the refusals, and with one
    // measure for each tag also the measure's slot. Moving or inserting a row changes the expected
    // texts and the numbers 3 and 6 checked at the end.
    const struct {
        QString plant, boiler;
        QString refusal; // empty: stored
    } tags[] = {
        {QString(), QStringLiteral("B"),
         QStringLiteral(
             "Tag 0 (plant , boiler B) not imported, its plant ID is refused: The ID is empty")},
        {blanks, QStringLiteral("B"),
         QStringLiteral("Tag 1 (plant %1, boiler B) not imported, its plant ID is refused: The ID "
                        "is empty")
             .arg(blanks)},
        {control, QStringLiteral("B"),
         QStringLiteral("Tag 2 (plant %1, boiler B) not imported, its plant ID is refused: The ID "
                        "holds a control character")
             .arg(shown)},
        // As typed into the add dialog, an empty boiler ID is a valid one.
        {QStringLiteral("P"), QString(), QString()},
        {QStringLiteral("P"), blanks,
         QStringLiteral("Tag 4 (plant P, boiler %1) not imported, its boiler ID is refused: The "
                        "Boiler ID cannot be made of blanks only.")
             .arg(blanks)},
        {QStringLiteral("P"), QStringLiteral("K\x01\x02"),
         QStringLiteral("Tag 5 (plant P, boiler K\uFFFD\uFFFD) not imported, its boiler ID is "
                        "refused: The ID holds a control character")},
        {QStringLiteral("Good"), QStringLiteral("B"), QString()},
    };
    AnalyserImageBuilder b(11);
    int minute = 0;
    for (const auto &t : tags)
        b.addTag(tagFor(t.plant, t.boiler), {fullMeasure(kMarch7.addSecs(60 * minute++))});
    store(b);
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done"))
        << window()->detailsText().toStdString();

    // The refusals are listed in tag order, ahead of the totals.
    QStringList expected;
    for (const auto &t : tags)
        if (!t.refusal.isEmpty())
            expected << t.refusal;
    const QStringList details = window()->detailsText().split(QStringLiteral("\r\n"));
    EXPECT_EQ(details.mid(0, expected.size()), expected);
    // value() gives an empty string past the end of the list, so a missing line fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(details.value(expected.size()),
              QStringLiteral("Analyses stored: 2, measures stored: 2"));
    EXPECT_EQ(window()->heightTwips(), 4845); // the refusals open the details

    QStringList boilers;
    for (const QVariantMap &r : dbRows(QStringLiteral(
             "SELECT \"Plant ID\" || '/' || \"Boiler ID\" AS k FROM tabGenerators ORDER BY 1")))
        boilers << r.value(QStringLiteral("k")).toString();
    // "P/" is plant P with the empty boiler ID. P is stored through that tag alone; its two other
    // tags are refused for their boilers.
    EXPECT_EQ(boilers, (QStringList{"Good/B", "P/"}));
    EXPECT_EQ(tableCount("tabPlants"), 2);
    EXPECT_EQ(tableCount("tabGroups"), 2);
    EXPECT_EQ(tableCount("tabMeasures"), 2);
    // LastFile.csv: the heading and a whole line for each stored measure.
    const QStringList lines = lastFile().split(QStringLiteral("\r\n"));
    // Heading, two measures and the empty piece after the last line end.
    ASSERT_EQ(lines.size(), 4);
    // The stored measures keep their slot numbers, 3 and 6; the refused ones are not closed up.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("P,3,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Good,6,"))) << lines[2].toStdString();
    // The split has used up the proper line ends, so a lone CR or LF left over would mean that an
    // ID had broken a line.
    for (const QString &l : lines)
        EXPECT_FALSE(l.contains(QLatin1Char('\n')) || l.contains(QLatin1Char('\r')));
}

// SQLite by itself ignores case for ASCII letters only, so È and è would count as different and
// the tags would add a second plant. The import must recognise the stored IDs and keep their
// spelling.
TEST_F(OverTheLink, PlantAndBoilerIdsThatDifferOnlyInTheCaseOfAccentedLettersNameOneBoiler)
{
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES (?)"),
             {QString::fromUtf8("L'Aquila Caffè")});
    gDB.exec(
        QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\") VALUES (?, ?)"),
        {QString::fromUtf8("L'Aquila Caffè"), QString::fromUtf8("Chaudière")});
    AnalyserImageBuilder b(11);
    // Two tags of the boiler and date: both analyses are kept, under the
    // stored spelling.
    b.addTag(tagFor(QString::fromUtf8("L'AQUILA CAFFÈ"), QString::fromUtf8("CHAUDIÈRE")),
             {fullMeasure(kMarch7), fullMeasure(kMarch7.addSecs(60))});
    // The same boiler and starting date as the tag before, within one download. Here the second
    // analysis stands beside the first, whereas a later download replaces what an earlier one
    // stored for that date.
    b.addTag(tagFor(QString::fromUtf8("l'aquila caffÈ"), QString::fromUtf8("chaudiÈre")),
             {fullMeasure(kMarch7)});
    store(b);
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done"))
        << window()->detailsText().toStdString();

    EXPECT_EQ(tableCount("tabPlants"), 1);
    EXPECT_EQ(tableCount("tabGenerators"), 1);
    const QList<QVariantMap> groups = dbRows(QStringLiteral("SELECT * FROM tabGroups"));
    ASSERT_EQ(groups.size(), 2);
    for (const QVariantMap &group : groups) {
        EXPECT_EQ(group.value(QStringLiteral("Plant ID")).toString(),
                  QString::fromUtf8("L'Aquila Caffè"));
        EXPECT_EQ(group.value(QStringLiteral("Boiler ID")).toString(),
                  QString::fromUtf8("Chaudière"));
    }
    // Two measures from the first tag and one from the second; none was lost to the shared date.
    EXPECT_EQ(tableCount("tabMeasures"), 3);
    const QStringList details = window()->detailsText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(details.size(), 3);
    EXPECT_EQ(details[0], QStringLiteral("Analyses stored: 2, measures stored: 3"));
}

// "BÄR" and "Bär", and their boilers "Öl" and "öl", are IDs stored twice (a
// file of an older version may hold such pairs); both stay. A tag spelled
// as one of them goes to it; any other spelling goes to the one stored
// first, as every other path finds it. Nothing new is added.
TEST_F(OverTheLink, ATagFindsOneOfTwoPlantsOrBoilersOfTheSameIdByOneRule)
{
    const QString first = QString::fromUtf8("BÄR");
    const QString second = QString::fromUtf8("Bär");
    for (const QString &plant : {first, second}) {
        gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES (?)"), {plant});
        for (const char *boiler : {"Öl", "öl"})
            gDB.exec(QStringLiteral(
                         "INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\") VALUES (?, ?)"),
                     {plant, QString::fromUtf8(boiler)});
    }
    // In the third case neither spelling is stored, so the analysis goes to "BÄR" and its "Öl",
    // both inserted first. In the fourth the plant matches "Bär" exactly, but "öL" matches no
    // boiler exactly and falls to that plant's first one, "Öl".
    const struct {
        const char *plant, *boiler;             // the tag's
        const char *storedPlant, *storedBoiler; // where its analysis goes
    } cases[] = {
        {"Bär", "öl", "Bär", "öl"},
        {"BÄR", "Öl", "BÄR", "Öl"},
        {"bär", "ÖL", "BÄR", "Öl"},
        {"Bär", "öL", "Bär", "Öl"},
    };
    AnalyserImageBuilder b(11);
    // The minutes rise with the cases, so sorting the groups by starting date below brings them
    // back in the order of the table.
    int minute = 0;
    for (const auto &c : cases)
        b.addTag(tagFor(QString::fromUtf8(c.plant), QString::fromUtf8(c.boiler)),
                 {fullMeasure(kMarch7.addSecs(60 * minute++))});
    store(b);
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done"))
        << window()->detailsText().toStdString();

    EXPECT_EQ(tableCount("tabPlants"), 2);
    EXPECT_EQ(tableCount("tabGenerators"), 4);
    const QList<QVariantMap> groups =
        dbRows(QStringLiteral("SELECT * FROM tabGroups ORDER BY \"Starting date\""));
    // The loop indexes both lists together, so their lengths must agree before it starts.
    ASSERT_EQ(groups.size(), int(std::size(cases)));
    for (int i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(cases[i].plant + std::string("/") + cases[i].boiler);
        EXPECT_EQ(groups[i].value(QStringLiteral("Plant ID")).toString(),
                  QString::fromUtf8(cases[i].storedPlant));
        EXPECT_EQ(groups[i].value(QStringLiteral("Boiler ID")).toString(),
                  QString::fromUtf8(cases[i].storedBoiler));
    }
}

// A repeated download of the same plant, boiler and date replaces the whole analysis and does not
// merge measures: two are stored first, one afterwards, and one remains.
TEST_F(OverTheLink, ASecondDownloadReplacesTheAnalysisOfTheSameDate)
{
    const QDateTime in2031(QDate(2031, 11, 30), QTime(23, 59));
    AnalyserImageBuilder b(14);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {fullMeasure(in2031), fullMeasure(in2031)});
    store(b);
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done"));
    // Kept to show later that the analysis was stored as a new group and not written over the old
    // row.
    const int firstGroup = gDB.value(QStringLiteral("SELECT \"Group ID\" FROM tabGroups")).toInt();

    AnalyserImageBuilder again(14);
    MeasureSpec changed = fullMeasure(in2031);
    // A value the first image did not have, so the remaining measure can be told from the old
    // ones.
    changed.gas[0] = 7.5f;
    again.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {changed});
    store(again);
    download();
    ASSERT_EQ(status(), QStringLiteral("Receiving...Done"));

    const QList<QVariantMap> groups = dbRows(QStringLiteral("SELECT \"Group ID\" FROM tabGroups"));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_NE(groups[0].value(QStringLiteral("Group ID")).toInt(), firstGroup);
    const QList<QVariantMap> measures = dbRows(QStringLiteral("SELECT * FROM tabMeasures"));
    ASSERT_EQ(measures.size(), 1);
    EXPECT_DOUBLE_EQ(measures[0].value(QStringLiteral("Gas 1")).toDouble(), 7.5);
    // The measure must hang on the new group; one still pointing to the old number would be an
    // orphan.
    EXPECT_EQ(measures[0].value(QStringLiteral("Group ID")), groups[0].value(QStringLiteral("Group ID")));
}

// Compares LastFile.csv as a whole for one image of each family, including the scaling and the
// number of columns.
TEST_F(OverTheLink, LastFileOfSmallKnownImagesLineByLine)
{
    struct Case {
        const char *name;
        quint8 type;
        // Fills the builder for the case; the expected lines leave out the heading, which is
        // checked apart.
        std::function<void(AnalyserImageBuilder &)> fill;
        QStringList lines;
    };
    const Case cases[] = {
        {"first family",
         11,
         [](AnalyserImageBuilder &b) {
             TagSpec t = tagFor(QStringLiteral("P-7"), QStringLiteral("B"));
             // The two measures are built alike but for their time, yet the fifth gas reads 2.25
             // on the first line and 4.5 on the second. The 2.25 is the value given to the tag
             // here.
             t.param221 = 2.25f;
             b.addTag(t, {fullMeasure(kMarch7), fullMeasure(kMarch7.addSecs(60))});
         },
         {QStringLiteral("P-7,0,3/7/24 9:5:0 PM,20.5,3.25,100,0.5,2.25,12.75,1.5,2.5,3.5,180.5,21.25,-0.5,23.5,-1.2"),
          QStringLiteral("P-7,1,3/7/24 9:6:0 PM,20.5,3.25,100,0.5,4.5,12.75,1.5,2.5,3.5,180.5,21.25,-0.5,23.5,-1.2")}},
        {"second family, auxiliary values by selector 1",
         13,
         [](AnalyserImageBuilder &b) {
             // Each field has a value of its own, so a swapped column shows. Some are held in
             // tenths: 215 is written as 21.5, -5 as -0.5, 100 as 10 and 5 as 0.5. The -3, the 7,
             // the -8 and the 0.5 of param80 are written as they are.
             MeasureSpec m;
             m.when = kMarch7;
             m.seconds = 30;
             m.gas = {1, 2, 3, 4, 5, 6, 7, 8, 9};
             m.param247 = -3;
             m.param248 = 215;
             m.param246 = -5;
             m.aux1 = 7;
             m.aux2 = -8;
             m.param80 = 0.5f;
             m.param60 = 100;
             m.param61 = 5;
             b.addTag(tagFor(QStringLiteral("Q"), QStringLiteral("B")), {m});
             b.setTrhAux(1);
         },
         {QStringLiteral("Q,0,3/7/24 9:5:30 PM,1,2,3,4,5,6,7,8,9,-3,21.5,-0.5,7,-8,0.5,10,0.5")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnalyserImageBuilder b(c.type);
        c.fill(b);
        store(b);
        download();
        ASSERT_EQ(status(), QStringLiteral("Receiving...Done")) << window()->detailsText().toStdString();
        const QStringList lines = lastFile().split(QStringLiteral("\r\n"));
        // The heading and the empty piece after the last line end make the two extra. The second
        // case would also fail here if the lines of the first were still in the file.
        ASSERT_EQ(lines.size(), c.lines.size() + 2);
        EXPECT_EQ(lines.first() + QStringLiteral("\r\n"), heading());
        for (int i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines[i + 1], c.lines[i]) << "line " << i + 2;
        EXPECT_EQ(lines.last(), QString());
    }
}

// The transfer window is centred on the frame, but staying wholly on the screen comes first. The
// setting of the clock serves as the transfer because it needs no image.
TEST_F(OverTheLink, TheWindowOpensOverTheMiddleOfTheFrameAndWhollyOnTheScreen)
{
    const QRect screen = frame.screen()->availableGeometry();
    // Two frames meant to lie within the screen and two that hang over opposite corners. The last
    // one shows only 50 by 50 pixels at the top left.
    const QRect frames[] = {
        QRect(screen.topLeft() + QPoint(10, 20), QSize(500, 300)),
        QRect(screen.center() - QPoint(200, 150), QSize(400, 300)),
        // Mostly off the bottom right corner: the window stays on the screen.
        QRect(screen.bottomRight() - QPoint(100, 80), QSize(400, 300)),
        QRect(screen.topLeft() - QPoint(350, 250), QSize(400, 300)),
    };
    for (const QRect &r : frames) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(r.x()).arg(r.y()).toStdString());
        frame.setGeometry(r);
        frame.show();
        SetAnalyserClock(&frame);
        finish();
        ASSERT_EQ(status(), QStringLiteral("Setting clock...Done"));
        const QRect shown = window()->frameGeometry();
        EXPECT_TRUE(screen.contains(shown));
        // A window centred on a frame that is mostly off the screen would leave the screen too, so
        // the centre is compared only for frames wholly on it.
        if (screen.contains(r)) {
            // Halving odd sizes can shift a centre by a pixel in each direction, hence the
            // tolerance of 2.
            EXPECT_LE((shown.center() - frame.frameGeometry().center()).manhattanLength(), 2);
        }
        // The window must be closed and really deleted before the next round, so that a new one is
        // placed over the frame's new position.
        button()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
