/*
 * Checks how a command line is split into arguments and how the switch for key collecting is found
 * in it. Splitting is tested directly on strings. The switch depends on the command line of the
 * running process, so those cases start a probe program with chosen arguments and read the lines
 * it prints. The last test looks at this test program's own command line.
 */
#include "langman/parameters.h"
#include "tests/support/test_folder.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

struct SplitCase {
    const char *name;
    QString text;
    int maxArgs;
    QStringList expected; // element 0 included
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, SplitsAtBlanksAndTabsUpToTheLimit)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(Parameters::SplitCommandLine(c.text, c.maxArgs), c.expected);
}

namespace {

// Builds "w1 w2 ... wn", to fill a given number of places before the argument under test; 3 gives
// "w1 w2 w3".
QString ordinary(int n)
{
    QStringList words;
    for (int i = 1; i <= n; ++i)
        words << QStringLiteral("w%1").arg(i);
    return words.join(QLatin1Char(' '));
}

// A split line begins with an empty element 0 and has its arguments from index 1, so "a b" gives
// "", "a", "b".
QStringList withEmptyFirst(const QStringList &args)
{
    return QStringList{QString()} + args;
}

} // namespace

// The limit counts arguments without element 0, so a limit of 10 allows eleven elements. The tenth
// argument is still taken and the eleventh is dropped without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(
        SplitCase{"empty", "", 10, {QString()}},
        SplitCase{"blanksAndTabs", "a b\tc", 10, withEmptyFirst({"a", "b", "c"})},
        SplitCase{"repeatedSeparators", "  a \t  b  ", 10, withEmptyFirst({"a", "b"})},
        SplitCase{"limitStopsTheWalk", "a b c d", 2, withEmptyFirst({"a", "b"})},
        SplitCase{"tenthArgumentTaken", ordinary(9) + " /VQLM:C", 10,
                  withEmptyFirst(ordinary(9).split(' ') + QStringList{"/VQLM:C"})},
        SplitCase{"eleventhArgumentDropped", ordinary(10) + " /VQLM:C", 10,
                  withEmptyFirst(ordinary(10).split(' '))}),
    [](const auto &info) { return std::string(info.param.name); });

struct ProbeCase {
    const char *name;
    QStringList args;
    bool makeDB;
};

class BuildModeSwitch : public ::testing::TestWithParam<ProbeCase> {};

// The switch is read from the real command line of the process that creates
// the manager.
TEST_P(BuildModeSwitch, FollowsTheHostCommandLine)
{
    const ProbeCase &c = GetParam();
    TestFolder folder;
    QProcess probe;
    // Starts from the environment of this process, so that the probe keeps the settings it needs
    // to run, and adds the path.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The folder "missing" is not created, so there is no database at this path when the probe
    // starts.
    const QString db = folder.file(QStringLiteral("missing/Language.mdb"));
    env.insert(QStringLiteral("VQLM_PROBE_DB"), db);
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(CMDLINE_PROBE), c.args);
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0);
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    SCOPED_TRACE(out.toStdString());
    EXPECT_TRUE(out.contains(QStringLiteral("makedb=%1\n").arg(c.makeDB ? 1 : 0)));
    // Arguments beyond the tenth are cut here as well. The empty element 0 shows as a leading bar:
    // debug, /VQLM:C and x are printed as "|debug|/VQLM:C|x".
    EXPECT_TRUE(out.contains(QStringLiteral("args=%1\n").arg(withEmptyFirst(c.args.mid(0, 10)).join(QLatin1Char('|')))));
    // The missing database is reported once and never created, not even in
    // key-collecting mode.
    EXPECT_TRUE(out.contains(QStringLiteral("boxes=1\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("created=0\n")));
}

// The switch must be a whole argument, in this letter case, among the first ten.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildModeSwitch,
    ::testing::Values(
        ProbeCase{"none", {}, false},
        ProbeCase{"alone", {"/VQLM:C"}, true},
        ProbeCase{"amongOthers", {"debug", "/VQLM:C", "x"}, true},
        ProbeCase{"lowerCase", {"/vqlm:c"}, false},
        ProbeCase{"partOfAnArgument", {"/VQLM:CX"}, false},
        ProbeCase{"asTenthArgument", ordinary(9).split(' ') + QStringList{"/VQLM:C"}, true},
        ProbeCase{"afterTenArguments", ordinary(10).split(' ') + QStringList{"/VQLM:C"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CommandLine, IsSplitOncePerProcess)
{
    const QStringList first = Parameters::GetCommandLine();
    EXPECT_TRUE(first.value(0).isEmpty());
    // The limit of a later call has no effect; the list made by the first call comes back.
    EXPECT_EQ(Parameters::GetCommandLine(1), first);
    EXPECT_FALSE(Parameters::IsParameter(QStringLiteral("/VQLM:C")));
}
