/*
 * Pins the texts shown for numbers, coded values and stored fields by comparing formatter output
 * with literal strings. The tests share the EvalTest fixture, two suites by alias and the date
 * suite through a subclass. Two pieces of global state steer the results: gDecimalSep, which a
 * number test sets to a comma, and Qt's default QLocale, which the date test switches for each
 * case. Either must be set before the text is made, and the locale has to be put back because
 * later tests build dates from it.
 */
#include "evaluation/numbertext.h"
#include "evaluation/valuetext.h"
#include "tests/evaluation/eval_fixture.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

using NumberText = EvalTest;

TEST_F(NumberText, RoundsHalvesAwayFromZeroOnTheDigitsTheUserSees)
{
    struct Case {
        float value;
        int decimals;
        const char *text;
    };
    // The literals are already rounded to 32 bits before the call. 92.35f is about 92.3499985 and
    // would round down to 92.3 in binary; its seven-digit text is 92.35, a half, so one decimal
    // gives 92.4.
    const Case cases[] = {
        {2.5f, 0, "3"},
        {-2.5f, 0, "-3"},
        {0.125f, 2, "0.13"},
        {-0.125f, 2, "-0.13"},
        {3.5f, 0, "4"},
        {0.5f, 0, "1"},
        {0.49f, 0, "0"},
        {0.05f, 0, "0"},
        // binary 1.00499999523, shown 1.005: rounds up as the user expects
        {1.005f, 2, "1.01"},
        {92.35f, 1, "92.4"},
        {2.675f, 2, "2.68"},
        // a carry through every digit
        {999.95f, 1, "1000.0"},
        {9.96f, 1, "10.0"},
        {-9.96f, 1, "-10.0"},
        // rounds to zero: no sign
        {-0.04f, 1, "0.0"},
        {0.04f, 1, "0.0"},
        {-0.4f, 0, "0"},
        {1e-8f, 3, "0.000"},
        {0.0f, 2, "0.00"},
        {7.0f, 3, "7.000"},
        {12345678.0f, 0, "12345678"},
        {1.5e10f, 0, "15000000000"},
        {0.0036f, 4, "0.0036"},
        {0.00005f, 4, "0.0001"},
        // rounded once, on the seven digits of the float's text: the mean
        // 10942.3046875 reads 10942.30, not 10942.305 rounded again; a mean
        // of -0.005 (binary -0.00499999989) is a half
        {10942.3046875f, 2, "10942.30"},
        {10942.3046875f, 3, "10942.300"},
        {-0.005f, 2, "-0.01"},
        {0.005f, 2, "0.01"},
        {1234.565f, 2, "1234.57"},
        {99999.95f, 1, "100000.0"},
        {123456.7f, 0, "123457"},
        {1234567.5f, 0, "1234568"},
        {16777215.0f, 2, "16777215.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDecimal(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " with " << c.decimals;
}

TEST_F(NumberText, UsesTheUsersDecimalSeparatorAndGivesTheShownNumberBack)
{
    gDecimalSep = QStringLiteral(",");
    EXPECT_EQ(FormatDecimal(0.125f, 2), "0,13");
    EXPECT_EQ(FormatDecimal(-1234.5f, 0), "-1235") << "no separator without decimals";
    EXPECT_EQ(GeneralText(45.3f), "45,3");
    // 2.675f is about 2.67499995, yet the result is the double nearest to 2.68. EXPECT_DOUBLE_EQ
    // allows only 4 ULPs, so a result held as a float would fail here.
    EXPECT_DOUBLE_EQ(RoundShown(2.675f, 2), 2.68) << "the number itself has a point";
    EXPECT_DOUBLE_EQ(RoundShown(-0.05f, 1), -0.1);
    EXPECT_EQ(DecimalSeparator(), ",");
}

TEST_F(NumberText, GeneralTextIsTheShortestTextOfTheValue)
{
    EXPECT_EQ(GeneralText(45.3f), "45.3");
    // Widened, 45.3f is about 45.2999992, so the double overload has to notice that the value fits
    // a float exactly. The 0.1 on the next line doesn't fit one and keeps its text as a double.
    EXPECT_EQ(GeneralText(double(45.3f)), "45.3") << "a stored single is shown as that single";
    EXPECT_EQ(GeneralText(0.1), "0.1");
    EXPECT_EQ(GeneralText(123456.0f), "123456");
    EXPECT_EQ(GeneralText(0.0f), "0");
    EXPECT_EQ(GeneralText(-2.5), "-2.5");
    // The exponent form has a capital E, an explicit sign and at least two digits.
    EXPECT_EQ(GeneralText(1e20f), "1E+20");
    EXPECT_EQ(GeneralText(-0.000001f), "-1E-06");
    EXPECT_EQ(GeneralText(std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST_F(NumberText, ASingleWrittenWithSevenDigitsAndReadBack)
{
    EXPECT_DOUBLE_EQ(ShownSingle(19.999998f), 20.0) << "19.9999980926 has 20.00000 as its text";
    // Seven digits hold 19.99999 in full, so the double nearest to that decimal comes back. The
    // float merely widened is about 19.9999905 and would fail.
    EXPECT_DOUBLE_EQ(ShownSingle(19.99999f), 19.99999);
    EXPECT_DOUBLE_EQ(ShownSingle(-3.25f), -3.25);
}

TEST_F(NumberText, DecimalsFormatGivesTheNumberFormatOfACount)
{
    EXPECT_EQ(DecimalsFormat(0), "0");
    EXPECT_EQ(DecimalsFormat(2), "0.00");
    EXPECT_EQ(DecimalsFormat(3), "0.000");
}

using ValueText = EvalTest;

TEST_F(ValueText, AValueOrTheTextOfItsCode)
{
    // Arguments are value, code and decimals; with code 0 the number itself is shown.
    EXPECT_EQ(FormatMeasValue(12.345f, 0, 2), "12.35");
    EXPECT_EQ(FormatMeasValue(12.345f, 15, 2), "Not installed") << "the value is ignored";
    EXPECT_EQ(FormatMeasValue(0.0f, 7, 1), "--------");
    EXPECT_EQ(FormatMeasValue(0.0f, 99, 1), "Unknow Error");
    // Nothing that is no number is ever shown.
    EXPECT_EQ(FormatMeasValue(std::numeric_limits<float>::infinity(), 0, 1), "No measure");
    EXPECT_EQ(FormatMeasValue(std::numeric_limits<float>::quiet_NaN(), 0, 1), "No measure");
}

TEST_F(ValueText, TextsOfTheCodedFields)
{
    struct Case {
        // A quint8 streams as a character, hence the int cast in the failure message.
        quint8 code;
        const char *text;
    };
    // Codes 1 to 10 show the code less one, so 5 gives "4"; the cases on both sides of that range,
    // 0 and 11, give a dash.
    for (const Case &c : {Case{0, "-"}, Case{1, "0"}, Case{5, "4"}, Case{10, "9"}, Case{11, "-"},
                          Case{255, "-"}})
        EXPECT_EQ(CodeText(c.code), QString::fromLatin1(c.text)) << int(c.code);
    EXPECT_EQ(YesNoText(0), "No");
    EXPECT_EQ(YesNoText(1), "Yes");
    EXPECT_EQ(YesNoText(200), "Yes");
    EXPECT_EQ(LeakTestText(0), "Failed");
    EXPECT_EQ(LeakTestText(1), "OK");
    EXPECT_EQ(LeakTestText(2), "-----");
    EXPECT_EQ(CheckResultText(0), "-");
    EXPECT_EQ(CheckResultText(1), "Positive");
    EXPECT_EQ(CheckResultText(2), "Negative");
    EXPECT_EQ(CheckResultText(7), "Not checkable");
    EXPECT_EQ(AmbientProbeText(0), "Internal");
    EXPECT_EQ(AmbientProbeText(1), "External");
    EXPECT_EQ(AmbientProbeText(2), "Unknown");
    EXPECT_EQ(AmbientProbeText(3), QString());
}

// The user's locale decides the date; the test main's (English, United States)
// comes back after each case.
class DateText : public EvalTest {
protected:
    void TearDown() override
    {
        // Runs after a failed assertion too, so a changed locale can't leak into later tests.
        QLocale::setDefault(saved_);
        EvalTest::TearDown();
    }

private:
    // Default construction copies the current default locale, and the fixture is built before the
    // test body changes it.
    QLocale saved_;
};

TEST_F(DateText, TheUsersShortDateWithAFourDigitYearAndTheTimeWithSeconds)
{
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        const char *text;
    };
    // Day 2 and month 3 differ and are single digits, so each text reveals both field order and
    // zero padding.
    const Case cases[] = {
        {QLocale::English, QLocale::UnitedStates, "3/2/2024 09:05:07"},
        {QLocale::Italian, QLocale::Italy, "02/03/2024 09:05:07"},
        {QLocale::French, QLocale::France, "02/03/2024 09:05:07"},
        {QLocale::German, QLocale::Germany, "02.03.2024 09:05:07"},
        {QLocale::C, QLocale::AnyTerritory, "2 Mar 2024 09:05:07"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(c.language, c.territory));
        // Built after setDefault, so this case's locale applies even if it is read at
        // construction.
        const DateTimeText dates;
        EXPECT_EQ(dates.text(QVariant(QStringLiteral("2024-03-02T09:05:07"))),
                  QString::fromUtf8(c.text))
            << QLocale().name().toStdString();
        EXPECT_EQ(dates.text(QDate(2024, 3, 2), QTime(9, 5, 7)), QString::fromUtf8(c.text));
    }
    // Not a stored date: the text as it is.
    EXPECT_EQ(DateTimeText().text(QVariant(QStringLiteral("2024-13-02T09:05:07"))),
              "2024-13-02T09:05:07");
}

TEST_F(ValueText, StoredFieldsAsTheyStand)
{
    EXPECT_EQ(FieldText(QVariant(12)), "12");
    EXPECT_EQ(FieldText(QVariant(double(21.7f))), "21.7");
    EXPECT_EQ(FieldText(QVariant(QStringLiteral("Boiler room"))), "Boiler room");
    EXPECT_EQ(FieldText(QVariant()), QString());
    const QString date = FieldText(QVariant(QStringLiteral("2024-03-12T10:15:07")));
    // The pattern is fixed at month first, so this holds only while the default locale is the test
    // main's.
    EXPECT_EQ(date, QLocale().toString(QDate(2024, 3, 12), QStringLiteral("M/d/yyyy"))
                        + " 10:15:07");
}

} // namespace
