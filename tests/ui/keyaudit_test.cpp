// The key audit of the shared test main, seen from outside: each case runs
// one probe test in a process of its own and looks at how that run ends.
#include <QProcess>

#include <gtest/gtest.h>

struct AuditCase {
    const char *probe;
    bool fails;
    const char *listed; // a text the failure names
};

class KeyAuditRun : public ::testing::TestWithParam<AuditCase> {};

TEST_P(KeyAuditRun, FailsExactlyTheRunsThatUseUntranslatedKeys)
{
    const AuditCase c = GetParam();
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(KEYAUDIT_PROBE),
              {QStringLiteral("--gtest_filter=Probe.%1").arg(QString::fromUtf8(c.probe))});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString output = QString::fromUtf8(run.readAll());
    SCOPED_TRACE(output.toStdString());
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(output.contains(QStringLiteral("1 test from")));
    EXPECT_EQ(run.exitCode() != 0, c.fails);
    EXPECT_EQ(output.contains(QStringLiteral("[key audit]")), c.fails);
    if (c.listed) {
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.listed)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Probes, KeyAuditRun,
    ::testing::Values(
        AuditCase{"ShippedKey", false, nullptr},
        AuditCase{"UntranslatedKey", true, "\"probe_untranslated_key\" (English: \"Probe default\")"},
        AuditCase{"UntranslatedKeyThenManagerReplaced", true, "\"probe_untranslated_key\" (English: \"Probe default\")"},
        AuditCase{"UntranslatedKeyPaused", false, nullptr},
        AuditCase{"ErrorDescription", false, nullptr},
        AuditCase{"UntranslatedWindowCaption", true, "\"frmProbe!lblProbe\" (English: \"Probe caption\")"}),
    [](const auto &info) { return std::string(info.param.probe); });
