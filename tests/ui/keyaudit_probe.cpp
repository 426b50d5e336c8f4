// Test cases that the key audit test runs one at a time in a process of their
// own, to see which runs the audit fails. Not registered with ctest.
#include "core/errors.h"
#include "core/language.h"
#include "core/translate.h"
#include "platform/error.h"
#include "tests/support/key_audit.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "ui/formutils.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class frmProbe : public QWidget {
    Q_OBJECT
public:
    frmProbe()
    {
        setObjectName(QStringLiteral("frmProbe"));
        auto *label = new QLabel(QStringLiteral("Probe caption"), this);
        label->setObjectName(QStringLiteral("lblProbe"));
    }
    Q_INVOKABLE void translate() {}
};

} // namespace

TEST(Probe, ShippedKey)
{
    EXPECT_EQ(T("err_GenericError", "Undefined Error"), "Undefined Error");
}

TEST(Probe, UntranslatedKey)
{
    T("probe_untranslated_key", "Probe default");
}

// As a start-up test does: the program's own manager replaces the audit one.
TEST(Probe, UntranslatedKeyThenManagerReplaced)
{
    T("probe_untranslated_key", "Probe default");
    TestFolder folder;
    folder.copyFromApp("Language.mdb");
    OpenLanguageManager();
    gLM->setMakeDB(false);
    T("probe_after_replacement", "Not audited");
}

TEST(Probe, UntranslatedKeyPaused)
{
    KeyAuditPause noAudit;
    T("probe_untranslated_key", "Probe default");
}

TEST(Probe, ErrorDescription)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(platform::Answer::Ok, "no such table: tabProbe");
    gErr = GetErrorInfo(std::make_exception_ptr(platform::Error(kErrDatabase, "no such table: tabProbe")),
                        "Public Sub Probe()");
    sendErrorMessagge(QString());
}

TEST(Probe, UntranslatedWindowCaption)
{
    frmProbe window;
    TranslateForm(&window);
}

#include "keyaudit_probe.moc"
