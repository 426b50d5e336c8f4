/*
 * Checks how chart ranges per parameter are listed, validated, stored and edited, and how the
 * chart picks them up. A parameter file is parsed into a table, the table yields the rows of the
 * editor grid, and a saved row goes to the settings store, where the next parse finds it again.
 * The tests therefore share three things: the settings, the global measure table and the default
 * locale. Messages expected from a dialog are queued before the call that raises them.
 */
#include "platform/settingsstore.h"
#include "reports/chartranges.h"
#include "reports/frmchartrange.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/key_audit.h"

#include <QLocale>
#include <QTableWidget>

namespace {

// Settings section the ranges are read back from. Its keys are the parameter name followed by
// "!Max" or "!Min", such as "Tgas!Max".
const QString kSection = QStringLiteral("Parameter Range");

// Gives an empty string for a key that was not stored, which is how the tests tell an untouched
// range from a stored one.
QString stored(const QString &key)
{
    return platform::settings::read(kSection, key, QString());
}

ParamTable tableOf(const QStringList &entries)
{
    ParamTable table;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void. After a failed parse the caller still gets whatever the table holds.
    EXPECT_TRUE(ParseParamEntries(entries, true, table));
    return table;
}

QStringList namesOf(const QVector<RangeRow> &rows)
{
    QStringList names;
    for (const RangeRow &r : rows)
        names << r.name;
    return names;
}

class ChartRanges : public ReportsTest {
protected:
    // The table, its count and the file name are globals that the reload test changes, so they are
    // kept here and put back in TearDown.
    void SetUp() override
    {
        ReportsTest::SetUp();
        oldMeasParams_ = gMeasParams;
        oldCount_ = gMeasParamCount;
        oldFile_ = gMeasIniFile;
    }
    void TearDown() override
    {
        gMeasParams = oldMeasParams_;
        gMeasParamCount = oldCount_;
        gMeasIniFile = oldFile_;
        // The default locale belongs to the whole process. Left Italian by one test, it would make
        // later tests write and parse numbers with a decimal comma.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ReportsTest::TearDown();
    }

    // A parameter file of a few parameters as MeasHollin.ini.
    void smallFile()
    {
        // CO stands twice, differing in the last field, and "EoA 1" has no range to list, so these
        // five lines below Date give three editor rows.
        folder.write("MeasHollin.ini", "[Parameters]\nDate=254,R,-,1,0\nO2=1,G,%,1.43,0\n"
                                       "CO=2,G,G,1.25,0\nCO=2,G,G,1.25,1\nTamb=61,D,T,1,0\n"
                                       "EoA 1=129,C,-,1,0\n");
    }

    // Column 0 holds the name, 1 the top and 2 the bottom of the range. Rows are looked up by
    // name, so the tests don't depend on their order.
    void setCell(frmChartRange &editor, const QString &name, int column, const QString &text)
    {
        const int row = editor.rowOf(name);
        // Stops at an unknown name before a null item is used. The assertion leaves only this
        // helper; the calling test goes on.
        ASSERT_GE(row, 0) << name.toStdString();
        editor.grid()->item(row, column)->setText(text);
    }

private:
    ParamTable oldMeasParams_;
    qint16 oldCount_ = 0;
    QString oldFile_;
};

TEST_F(ChartRanges, WhichParametersAreListed)
{
    const QStringList entries{"O2=1,G,%,1.43,0", "CO=2,G,G,1.25,1", "EoA 1=129,C,-,1,0",
                              "Losses=133,C,%,1,0", "Draugth=80,D,P,1,0"};
    // Built-in ranges only: not the referred CO, not "EoA 1" (automatic
    // top), not "Losses" (no range of its own).
    QVector<RangeRow> rows = RangeRowsOf(tableOf(entries));
    ASSERT_EQ(namesOf(rows), (QStringList{"O2", "Draugth"}));
    EXPECT_EQ(rows.at(0).max, 25);
    EXPECT_EQ(rows.at(0).min, 0);
    EXPECT_EQ(rows.at(1).min, -150);

    // A row set to automatic stays listed; a stored range lists a
    // parameter without a built-in one.
    StoreRange(QStringLiteral("O2"), -1000, 0);
    StoreRange(QStringLiteral("Losses"), 50, 0);
    rows = RangeRowsOf(tableOf(entries));
    // Rows follow the order of the file entries, not that of storing: "Losses" comes between the
    // other two.
    ASSERT_EQ(namesOf(rows), (QStringList{"O2", "Losses", "Draugth"}));
    EXPECT_EQ(rows.at(0).max, -1000);
    EXPECT_EQ(rows.at(1).max, 50);
}

TEST_F(ChartRanges, TheDeliveredFileListsItsParametersWithRanges)
{
    QVector<RangeRow> rows;
    copy("MeasHollin.ini");
    ASSERT_TRUE(LoadRangeRows(RangeParameterFile(), rows));
    // The order counts as well as the names. A parameter gaining or losing its range in the
    // delivered file or the built-in ranges must be followed here.
    EXPECT_EQ(namesOf(rows),
              (QStringList{"O2", "CO", "CO%", "H2", "NO", "NO2", "SO2", "CxHy", "COIr%", "CO2Ir",
                           "HCIr", "COIr", "NOx", "Tgas", "Tamb", "Draugth", "Vgas", "CO2",
                           "Eff. nett", "Eff. gross", "Eff. cond", "Tdiff"}));
}

TEST_F(ChartRanges, ALongParameterFileIsReadWhole)
{
    // Codes the program has no name for: the file's names stand.
    KeyAuditPause noAudit;
    QByteArray text = "[Parameters]\n";
    // Codes 81 to 127 give 47 lines, 3000 bytes with the heading and Vgas. Vgas starts at offset
    // 2983, so a read that stopped at 2147 bytes would lose the one parameter that has a range.
    for (int code = 81; code < 128; ++code)
        text += "A parameter the chart knows no range of, number " + QByteArray::number(code) + "="
                + QByteArray::number(code) + ",C,-,1,0\n";
    text += "Vgas=248,D,S,1,0\n";
    ASSERT_GT(text.size(), 2147);
    folder.write("MeasHollin.ini", text);
    QVector<RangeRow> rows;
    ASSERT_TRUE(LoadRangeRows(RangeParameterFile(), rows));
    EXPECT_EQ(namesOf(rows), QStringList{"Vgas"});
}

TEST_F(ChartRanges, RangeChecks)
{
    // The value -1000 at either end means automatic and is exempt from the order check: "-1000"
    // over "5" is accepted although the top is the lower number. Spaces around a number are
    // allowed, an empty text is not a number.
    const struct {
        const char *max, *min;
        RangeCheck check;
    } cases[] = {
        {"25", "0", RangeCheck::Ok},
        {"25", "25", RangeCheck::Ok},        // equal ends are accepted
        {"0", "25", RangeCheck::MinAboveMax},
        {"-1000", "5", RangeCheck::Ok},      // automatic
        {"5", "-1000", RangeCheck::Ok},
        {"high", "0", RangeCheck::NotNumber},
        {"25", "", RangeCheck::NotNumber},
        {" 99.9 ", "-10", RangeCheck::Ok},
    };
    for (const auto &c : cases) {
        double max = 0;
        double min = 0;
        EXPECT_EQ(CheckRange(QString::fromLatin1(c.max), QString::fromLatin1(c.min), max, min), c.check)
            << c.max << " / " << c.min;
    }
}

TEST_F(ChartRanges, StoredInTheUsersNotationAndReadBackByTheParameterLoader)
{
    // Set before storing, since the text is written in the default locale: 1234.5 becomes "1234,5"
    // without a thousands separator. Both values are exact in binary, so the parsed doubles can be
    // compared for equality.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    StoreRange(QStringLiteral("Tgas"), 1234.5, -0.25);
    EXPECT_EQ(stored("Tgas!Max"), QStringLiteral("1234,5"));
    EXPECT_EQ(stored("Tgas!Min"), QStringLiteral("-0,25"));
    const ParamTable table = tableOf({"Tgas=60,D,T,1,0"});
    EXPECT_EQ(table.at(0).RangeMax, 1234.5);
    EXPECT_EQ(table.at(0).RangeMin, -0.25);
}

TEST_F(ChartRanges, TheEditorStoresRightRowsAndStaysOpenOnAWrongOne)
{
    smallFile();
    frmChartRange editor;
    ASSERT_TRUE(editor.load());
    ASSERT_EQ(editor.grid()->rowCount(), 3); // O2, CO, Tamb
    EXPECT_EQ(editor.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Parameter"));
    EXPECT_EQ(editor.grid()->item(editor.rowOf("Tamb"), 2)->text(), QStringLiteral("-10"));

    setCell(editor, "O2", 2, "30"); // bottom above the top of 25
    setCell(editor, "CO", 1, "5000");
    setCell(editor, "Tamb", 1, "many");
    // One message for each wrong row, O2 and Tamb. The good CO row between them is stored all the
    // same.
    dialogs.expectMessage(platform::Answer::Ok, "You have setted a wrong range.");
    dialogs.expectMessage(platform::Answer::Ok, "You have setted a wrong range.");
    EXPECT_FALSE(editor.cmdSave_Click());
    EXPECT_EQ(editor.outcome(), frmChartRange::Outcome::Open);
    EXPECT_EQ(editor.grid()->currentRow(), editor.rowOf("Tamb")); // the last wrong row
    EXPECT_EQ(stored("CO!Max"), QStringLiteral("5000"));
    // Only the top of CO was edited, but a stored row writes both ends.
    EXPECT_EQ(stored("CO!Min"), QStringLiteral("0"));
    EXPECT_TRUE(stored("O2!Min").isEmpty());
    EXPECT_TRUE(stored("Tamb!Max").isEmpty());

    // Bottom 25 now equals the built-in top of 25, which is a valid range.
    setCell(editor, "O2", 2, "25");
    setCell(editor, "Tamb", 1, "40");
    EXPECT_TRUE(editor.cmdSave_Click());
    EXPECT_EQ(editor.outcome(), frmChartRange::Outcome::Saved);
    EXPECT_EQ(stored("O2!Min"), QStringLiteral("25"));
    EXPECT_EQ(stored("Tamb!Max"), QStringLiteral("40"));
}

TEST_F(ChartRanges, CancelAndTheCloseBoxStoreNothing)
{
    smallFile();
    {
        frmChartRange editor;
        ASSERT_TRUE(editor.load());
        setCell(editor, "O2", 1, "10");
        editor.cmdCancel_Click();
        EXPECT_EQ(editor.outcome(), frmChartRange::Outcome::Cancelled);
    }
    {
        frmChartRange editor;
        ASSERT_TRUE(editor.load());
        editor.show();
        setCell(editor, "O2", 1, "10");
        editor.close();
        EXPECT_EQ(editor.outcome(), frmChartRange::Outcome::Closed);
    }
    // Both editors changed the same cell, so this one check covers the cancel button and the close
    // box.
    EXPECT_TRUE(stored("O2!Max").isEmpty());
}

TEST_F(ChartRanges, AMissingParameterFileIsAMessage)
{
    frmChartRange editor;
    dialogs.expectMessage(platform::Answer::Ok, "File MeasHollin.ini missing or invalid");
    EXPECT_FALSE(editor.load());
    EXPECT_EQ(dialogs.messages().last().icon, platform::Icon::Critical);
    // The command opens no editor, and the program goes on.
    dialogs.expectMessage(platform::Answer::Ok, "File MeasHollin.ini missing or invalid");
    // The command loads the file itself, hence the second queued message. Open is the outcome of
    // an editor that was neither saved, cancelled nor closed.
    EXPECT_EQ(ShowChartRanges(), frmChartRange::Outcome::Open);
}

TEST_F(ChartRanges, TheChartTakesTheNewRangesAfterASave)
{
    smallFile();
    gMeasIniFile = QStringLiteral("MeasHollin.ini");
    StoreRange(QStringLiteral("O2"), 10, 2);
    // The range must be in the settings before this call, as the reload reads it from there into
    // the global table.
    ASSERT_TRUE(ReloadMeasureRanges());
    const int o2 = ParamIndexOf(1, gMeasParams);
    ASSERT_GE(o2, 0);
    EXPECT_EQ(gMeasParams.at(o2).RangeMax, 10);
    EXPECT_EQ(gMeasParams.at(o2).RangeMin, 2);

    // The family's file is gone: a message, the table stays.
    gMeasIniFile = QStringLiteral("Meas.ini");
    dialogs.expectMessage(platform::Answer::Ok, "File Meas.ini missing or invalid");
    EXPECT_FALSE(ReloadMeasureRanges());
    // The index is still valid because a failed reload leaves the table untouched.
    EXPECT_EQ(gMeasParams.at(o2).RangeMax, 10);
}

} // namespace
