// The boilers due for a visit: the month arithmetic, the marking, and the
// "Select To Do Analysis" dialog.
#include "browser/dueboilers.h"
#include "browser/frmselectout.h"
#include "core/notices.h"
#include "tests/browser/browser_fixture.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Tests the reminder from its arithmetic outward. DueFrom and MonthsOfText are called directly;
// then the Due fixture fills a database with analysis dates on or near the limits, and
// MarkBoilersDue runs against a fixed moment, so results do not depend on the day of the run. Its
// marks are read back from the "Select for download" column of tabGenerators. The last test drives
// frmselectout over the same rows. Dates come from this helper, whose time is noon unless given.
QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

} // namespace

// The day of the month is kept unless the target month is too short, and then becomes its last
// day: 31 August 2023 plus 6 months is 29 February 2024, not a day in March.
TEST(DueBoilers, MonthsAreAddedByTheCalendarAndEndAtTheMonthsLastDay)
{
    struct Case {
        QDateTime latest;
        int months;
        QDateTime due;
    };
    const Case cases[] = {
        {at(2023, 8, 31), 6, at(2024, 2, 29)},         // into a leap February
        {at(2022, 8, 31), 6, at(2023, 2, 28)},         // into a common February
        {at(2024, 1, 31), 1, at(2024, 2, 29)},
        {at(2024, 2, 29), 12, at(2025, 2, 28)},        // from a leap day
        {at(2024, 2, 29), 48, at(2028, 2, 29)},
        {at(2023, 10, 31), 2, at(2023, 12, 31)},
        {at(2023, 5, 31), 4, at(2023, 9, 30)},
        {at(2022, 11, 15, 8, 30), 24, at(2024, 11, 15, 8, 30)}, // the time of day stays
        {at(2023, 12, 31, 23, 59, 59), 2, at(2024, 2, 29, 23, 59, 59)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DueFrom(c.latest, c.months), c.due) << c.latest.toString(Qt::ISODate).toStdString();
}

TEST(DueBoilers, TheBoxTextIsAWholeNumberOrNothing)
{
    EXPECT_EQ(MonthsOfText(QStringLiteral("24")), 24);
    EXPECT_EQ(MonthsOfText(QStringLiteral("02")), 2);
    EXPECT_EQ(MonthsOfText(QStringLiteral(" 5 ")), 5);
    EXPECT_EQ(MonthsOfText(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(MonthsOfText(QString()), std::nullopt);
    // Digits followed by other text are refused whole; the leading 6 is not taken.
    EXPECT_EQ(MonthsOfText(QStringLiteral("6 months")), std::nullopt);
}

class Due : public BrowserDb {
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        // Boilers and the dates of their analyses; the latest one counts.
        addPlant(QStringLiteral("P"));
        // Plant and boiler IDs here hold both kinds of quote, so SQL that pasted them in unescaped
        // would fail.
        addPlant(QStringLiteral("L'\"Osteria\""));
        addBoiler(QStringLiteral("P"), QStringLiteral("exactly 24"));
        addBoiler(QStringLiteral("P"), QStringLiteral("23 months"));
        addBoiler(QStringLiteral("P"), QStringLiteral("older, then newer"));
        addBoiler(QStringLiteral("P"), QStringLiteral("no analysis"));
        addBoiler(QStringLiteral("L'\"Osteria\""), QStringLiteral("B'\"1\""));
        addGroup(QStringLiteral("P"), QStringLiteral("exactly 24"), QStringLiteral("2022-03-15T10:00:00"));
        addGroup(QStringLiteral("P"), QStringLiteral("23 months"), QStringLiteral("2022-04-15T10:00:00"));
        addGroup(QStringLiteral("P"), QStringLiteral("older, then newer"), QStringLiteral("2020-01-01T10:00:00"));
        // The 2020 date alone would make this boiler due at 24 months; this one moves that to 1
        // June 2025.
        addGroup(QStringLiteral("P"), QStringLiteral("older, then newer"), QStringLiteral("2023-06-01T10:00:00"));
        addGroup(QStringLiteral("L'\"Osteria\""), QStringLiteral("B'\"1\""), QStringLiteral("2021-01-01T00:00:00"));
    }

    QStringList marked()
    {
        QStringList out;
        QSqlQuery q = gDB.exec(QStringLiteral("SELECT \"Boiler ID\" FROM tabGenerators WHERE "
                                              "\"Select for download\" = 1 ORDER BY \"Boiler ID\""));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Exactly 24 calendar months after the analysis of "exactly 24", which puts that boiler right
    // on the limit.
    const QDateTime now = at(2024, 3, 15, 10, 0);
};

TEST_F(Due, BoilersAnalysedAtLeastTheMonthsAgoAreMarkedAndMarksStay)
{
    struct Case {
        std::optional<int> months;
        QStringList marked;
    };
    // With 9 months, 2023-06-01 becomes due on 2024-03-01, two weeks before now, so the third
    // boiler joins. No number of months marks nothing.
    const Case cases[] = {
        {24, {"B'\"1\"", "exactly 24"}},
        {std::nullopt, {}},
        {9, {"B'\"1\"", "exactly 24", "older, then newer", "23 months"}},
    };
    // Marks already set stay; none is cleared.
    gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"Select for download\" = 1 "
                            "WHERE \"Boiler ID\" = 'no analysis'"));
    for (const Case &c : cases) {
        // Clears what the previous case marked, but spares the mark set by hand, which must
        // survive each call.
        gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"Select for download\" = 0 "
                                "WHERE \"Boiler ID\" <> 'no analysis'"));
        const DueMarking result = MarkBoilersDue(c.months, now);
        EXPECT_TRUE(result.anyAnalysis);
        // The count leaves out "no analysis", although its mark is still set.
        EXPECT_EQ(result.marked, c.marked.size());
        QStringList expected = c.marked;
        expected << QStringLiteral("no analysis");
        // marked() reads in ID order, while the cases list their boilers in another.
        expected.sort();
        EXPECT_EQ(marked(), expected) << (c.months ? *c.months : -1);
    }
}

TEST_F(Due, OneSecondBeforeTheDueMomentIsNotDue)
{
    EXPECT_EQ(MarkBoilersDue(24, at(2024, 3, 15, 9, 59, 59)).marked, 1); // only the 2021 one
    // The 2021 boiler still carries its mark from the call above and is counted again: the result
    // is the number due, not the number newly marked.
    EXPECT_EQ(MarkBoilersDue(24, at(2024, 3, 15, 10, 0, 0)).marked, 2);
}

TEST_F(Due, TheDialogMarksRefreshesTheOtherWindowsAndCloses)
{
    int refreshed = 0;
    QObject owner;
    notices().analysesChanged.subscribe(&owner, [&] { ++refreshed; });
    struct Case {
        const char *typed;
        bool analyses;
        bool closes;
        int refreshes;
    };
    // Text that is no number closes the dialog as a valid choice does, but sends no notice.
    const Case cases[] = {
        {nullptr, true, true, 1}, // "24", preselected
        {"abc", true, true, 0},
        {"24", false, false, 0}, // no analysis at all: the dialog stays
    };
    for (const Case &c : cases) {
        refreshed = 0;
        // The analyses stay deleted for the rest of the test, so this case has to come last.
        if (!c.analyses)
            gDB.exec(QStringLiteral("DELETE FROM tabGroups"));
        auto *dialog = new frmselectout;
        dialog->setClock([this] { return now; });
        EXPECT_EQ(dialog->monthBox()->currentText(), QStringLiteral("24"));
        EXPECT_EQ(dialog->monthBox()->count(), 12);
        if (c.typed)
            dialog->monthBox()->setEditText(QString::fromLatin1(c.typed));
        dialog->show();
        dialog->cmdOK_Click();
        // Read after the dialog may have closed, so closing must not destroy it; the loop deletes
        // it itself.
        EXPECT_EQ(dialog->isVisible(), !c.closes) << (c.typed ? c.typed : "24");
        EXPECT_EQ(refreshed, c.refreshes) << (c.typed ? c.typed : "24");
        delete dialog;
    }
}
