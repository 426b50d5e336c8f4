#pragma once

#include "core/app.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/instancelock.h"
#include "core/language.h"
#include "core/qttranslations.h"
#include "core/linksettings.h"
#include "core/windows.h"
#include "tests/support/db_helpers.h"
#include "tests/support/key_audit.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

// A complete program folder of its own for each test (the database, the
// parameter files and the pictures of the built program folder), scripted
// dialogs, and an end of the program that throws ProgramEnded. Everything
// the run left behind is undone afterwards.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
        for (const char *f : {"Gas.mdb", "Language.mdb", "Meas.ini", "Group.ini", "MeasHollin.ini",
                              "GroupHollin.ini", "Icone/Splash.JPG", "Icone/SplashIndustry.JPG"})
            folder.copyFromApp(QString::fromLatin1(f));
        // A language chosen already: tests of the first run remove it.
        folder.write("Config.ini", "[Language]\nLanguageIndex=0\n");
        ForgetLinkSettings();
        languageAtStart_ = gLM ? gLM->LanguageIndex() : 0;
    }

    void TearDown() override
    {
        // Windows left open by a test go before the database does.
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        gDB.close();
        ProgramInstanceLock().release();
        ForgetLinkSettings();
        setEndProgramHandler(nullptr);
        reinstateAuditLanguageManager(); // start-up replaced it
        if (gLM && gLM->LanguageIndex() != languageAtStart_)
            gLM->setLanguageIndex(languageAtStart_);
        InstallQtTranslations();
    }

    QString gasPath() const { return folder.file(QStringLiteral("Gas.mdb")); }

    TestFolder folder;
    ScriptedDialogs dialogs;

private:
    int languageAtStart_ = 0;
};

// A stand-in for a window of another subsystem: records the operations the
// core calls on it by name.
class FakeWindow : public QWidget {
    Q_OBJECT
public:
    explicit FakeWindow(const QString &name, QStringList *calls = nullptr)
        : calls_(calls)
    {
        setObjectName(name);
    }
    ~FakeWindow() override
    {
        if (calls_)
            *calls_ << objectName() + QStringLiteral(".unload");
    }

    Q_INVOKABLE void resync() { record("resync"); }
    Q_INVOKABLE void clearTree() { record("clearTree"); }
    Q_INVOKABLE void getfuelscount() { record("getfuelscount"); }
    Q_INVOKABLE void ShowGoups() { record("ShowGoups"); }
    Q_INVOKABLE void ShowGoupsIta() { record("ShowGoupsIta"); }
    Q_INVOKABLE void ImportClients() { record("ImportClients"); }
    Q_INVOKABLE void ExportAllClientToCSV() { record("ExportAllClientToCSV"); }
    Q_INVOKABLE void ExportClientToCSV() { record("ExportClientToCSV"); }
    Q_INVOKABLE void refreshGroupsView() { record("refreshGroupsView"); }
    Q_INVOKABLE void setclock(QWidget *caller)
    {
        record(QStringLiteral("setclock(%1)").arg(caller ? caller->objectName() : QString()));
    }
    Q_INVOKABLE int measuresRowCount() { return rows; }
    Q_INVOKABLE void setChartCommandEnabled(bool on)
    {
        record(on ? "chart on" : "chart off");
    }

    int rows = 0;

private:
    void record(const QString &what)
    {
        if (calls_)
            *calls_ << objectName() + QLatin1Char('.') + what;
    }
    QStringList *calls_;
};

// Registers a fake window under its name.
inline void registerFake(const QString &name, QStringList *calls,
                         WindowKind kind = WindowKind::MdiChild)
{
    Windows::registerWindow(name, kind, [name, calls] { return new FakeWindow(name, calls); });
}
