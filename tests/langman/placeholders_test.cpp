/*
 * Checks the filling of numbered placeholders in a text, and the reduction of "%%" to "%", with a
 * table of templates and arguments. Each case runs with and without the optional output for the
 * unreduced text, which must not change the result.
 */
#include "langman/placeholders.h"

#include <gtest/gtest.h>

struct FillCase {
    const char *name;
    const char *text;
    QVariantList args;
    const char *filled;
    const char *unreduced; // the same text before "%%" is reduced
};

class Placeholders : public ::testing::TestWithParam<FillCase> {};

TEST_P(Placeholders, AreFilledInOnePassOverTheTemplate)
{
    const FillCase &c = GetParam();
    QString unreduced;
    EXPECT_EQ(FillPlaceholders(QString::fromUtf8(c.text), c.args, &unreduced).toStdString(), c.filled);
    EXPECT_EQ(unreduced.toStdString(), c.unreduced);
    EXPECT_EQ(FillPlaceholders(QString::fromUtf8(c.text), c.args).toStdString(), c.filled);
}

// One pass means that inserted text is not looked at again: an argument "%2%" stays as it is, and
// so does "100%%", while "100%%" in the template becomes "100%". In "%1%%%" the first three
// characters are the placeholder and the remaining "%%" is reduced, so 50 gives "50%". "%10%" is
// read as the tenth argument, not as the first followed by a 0. Numbers start at 1 without leading
// zeros, and a placeholder with no argument stays visible.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placeholders,
    ::testing::Values(
        FillCase{"oneArgument", "File %1% missing or invalid", {"Meas.ini"},
                 "File Meas.ini missing or invalid", "File Meas.ini missing or invalid"},
        FillCase{"noArgument", "File %1% missing or invalid", {},
                 "File %1% missing or invalid", "File %1% missing or invalid"},
        FillCase{"placeholderBeyondTheArguments", "%1% and %2%", {"a"}, "a and %2%", "a and %2%"},
        FillCase{"everyOccurrence", "%1%, %2%, %1%", {"x", "y"}, "x, y, x", "x, y, x"},
        FillCase{"argumentHoldingAPlaceholder", "%1% then %2%", {"%2%", "b"}, "%2% then b", "%2% then b"},
        FillCase{"argumentHoldingPercents", "Value %1%", {"100%%"}, "Value 100%%", "Value 100%%"},
        FillCase{"doublePercentReduced", "Efficiency 100%%", {}, "Efficiency 100%", "Efficiency 100%%"},
        FillCase{"percentAfterPlaceholder", "%1%%% of %2%", {"50", "all"}, "50% of all", "50%% of all"},
        FillCase{"notPlaceholders", "%0% %01% %1 %x% 5%", {"a"}, "%0% %01% %1 %x% 5%", "%0% %01% %1 %x% 5%"},
        FillCase{"tenthArgument", "%10%/%1%", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"},
                 "ten/1", "ten/1"},
        FillCase{"nullArgumentIsEmpty", "[%1%]", {QVariant()}, "[]", "[]"},
        FillCase{"numbers", "Maximum %1%, got %2%", {8, 2.5}, "Maximum 8, got 2.5", "Maximum 8, got 2.5"}),
    [](const auto &info) { return std::string(info.param.name); });
