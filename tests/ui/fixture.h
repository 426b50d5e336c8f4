#pragma once

#include "core/app.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/instancelock.h"
#include "core/language.h"
#include "core/qttranslations.h"
#include "core/linksettings.h"
#include "core/notices.h"
#include "tests/support/db_helpers.h"
#include "tests/support/key_audit.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "ui/datagrid.h"
#include "ui/framecommands.h"
#include "ui/measuresview.h"
#include "ui/windows.h"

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
        clientTypeAtStart_ = gClientType;
    }

    void TearDown() override
    {
        // Windows left open by a test go before the database does.
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        frameCommands() = FrameCommands();
        gDB.close();
        ProgramInstanceLock().release();
        ForgetLinkSettings();
        setEndProgramHandler(nullptr);
        reinstateAuditLanguageManager(); // start-up replaced it
        if (gLM && gLM->LanguageIndex() != languageAtStart_)
            gLM->setLanguageIndex(languageAtStart_);
        gClientType = clientTypeAtStart_; // the options dialog and start-up set it
        InstallQtTranslations();
    }

    QString gasPath() const { return folder.file(QStringLiteral("Gas.mdb")); }

    TestFolder folder;
    ScriptedDialogs dialogs;

private:
    int languageAtStart_ = 0;
    quint8 clientTypeAtStart_ = 0;
};

// A stand-in for a window of a feature folder: it follows the notices the
// real window subscribes to, serves the frame as the measures window does,
// and records what reached it.
class FakeWindow : public QWidget, public MeasuresView {
    Q_OBJECT
public:
    explicit FakeWindow(const QString &name, QStringList *calls = nullptr) : calls_(calls)
    {
        setObjectName(name);
        Notices &n = notices();
        if (is("frmAnalysisSel") || is("frmSelected") || is("frmMeasures"))
            n.analysesChanged.subscribe(this, [this] {
                if (!is("frmMeasures") || isVisible())
                    record("resync");
            });
        if (is("frmSelected"))
            n.boilersDeleted.subscribe(this, [this] { record("resync"); });
        if (is("frmfuels"))
            n.fuelsChanged.subscribe(this, [this] { record("getfuelscount"); });
        n.viewFlagChanged.subscribe(this, [this](ViewFlag flag) {
            if (is("frmAnalysisSel") && flag == ViewFlag::EmissPar) {
                record("resync");
            } else if (is("frmMeasures") && flag != ViewFlag::EmissPar) {
                record("ShowGoups");
                record("ShowGoupsIta");
            }
        });
    }
    ~FakeWindow() override
    {
        if (calls_)
            *calls_ << objectName() + QStringLiteral(".unload");
    }

    Q_INVOKABLE void translate() {}

    // The measures window's side.
    void resync() override { record("resync"); }
    DataGrid *measuresGrid() const override
    {
        return findChild<DataGrid *>(QStringLiteral("GrdMeasures"));
    }
    int measuresRowCount() const override { return rows; }
    void setChartCommandEnabled(bool on) override { record(on ? "chart on" : "chart off"); }

    int rows = 0;

private:
    bool is(const char *name) const { return objectName() == QLatin1String(name); }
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
