/*
 * Checks that the texts Qt itself puts on standard buttons follow the language of the shared
 * language manager. The order matters: the index is set on gLM, InstallQtTranslations acts on it,
 * and only then is the button box made whose texts are read.
 */
#include "core/language.h"
#include "core/qttranslations.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Switches the run's language manager (the shipped translations) to a
// language; English and Qt's built-in texts come back afterwards.
class QtTexts : public ::testing::Test {
protected:
    // The manager and the installed translation outlive the test, and the index has to be set
    // before the install call.
    void TearDown() override
    {
        gLM->setLanguageIndex(0);
        InstallQtTranslations();
    }
};

TEST_F(QtTexts, StandardButtonsSpeakTheChosenLanguage)
{
    struct Case {
        int language;
        bool installed;
        const char *yes;
        const char *cancel;
    };
    // English comes last, so that it also proves that the French texts are taken out again;
    // nothing is installed for it and the call returns false.
    const Case cases[] = {
        {1, true, "&Sì", "Annulla"},
        {2, true, "&Oui", "Annuler"},
        {0, false, "&Yes", "Cancel"},
    };
    ASSERT_NE(gLM, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        gLM->setLanguageIndex(c.language);
        EXPECT_EQ(InstallQtTranslations(), c.installed);
        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QString::fromUtf8(c.yes));
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel));
    }
}

} // namespace
