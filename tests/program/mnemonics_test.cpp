// The Alt keys of every window and menu of the program, in each of its
// languages: within one window (a window in the main frame together with
// the frame's menu bar) or one menu, no two entries take the same key, or
// the key would go to either of them in turn.
#include "browser/browsertransfers.h"
#include "browser/frmaddmodifyplants.h"
#include "browser/frmimportstatus.h"
#include "browser/frmselectout.h"
#include "browser/selectorlinks.h"
#include "core/app.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/handover.h"
#include "core/language.h"
#include "core/linksettings.h"
#include "core/params.h"
#include "langman/languagemanager.h"
#include "liveui/frmnotepad.h"
#include "liveui/frmruntimecolumns.h"
#include "measures/frmcolumns.h"
#include "measures/frmmeasures.h"
#include "measures/frmumsettings.h"
#include "measures/measureshooks.h"
#include "program/registerwindows.h"
#include "reports/frmchartrange.h"
#include "reports/frmprintpreview.h"
#include "reports/frmprintsingle.h"
#include "reports/frmsnap.h"
#include "reports/registerreports.h"
#include "tests/support/event_wait.h"
#include "tests/support/saved_tables.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "transfer/frmadvance.h"
#include "ui/formutils.h"
#include "ui/framecommands.h"
#include "ui/frmAbout.h"
#include "ui/frmMDI.h"
#include "ui/frmconfig.h"
#include "ui/windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One entry that takes an Alt key, with the pages it stands on: a page of a
// stack of pages (a tab's page) is shown only while its stack shows it.
struct Entry {
    QString text;
    QString name;
    QKeySequence key;
    QList<QPair<const QWidget *, int>> pages;
};

// Whether two entries can be shown at the same time: on the same page of
// every stack they both stand in.
bool shownTogether(const Entry &a, const Entry &b)
{
    for (const auto &p : a.pages)
        for (const auto &q : b.pages)
            if (p.first == q.first && p.second != q.second)
                return false;
    return true;
}

// The pages a widget of a window stands on, or false when it is hidden
// (not only by a stack of pages) and so takes no key.
bool pagesOf(const QWidget *widget, const QWidget *window,
             QList<QPair<const QWidget *, int>> *pages)
{
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget());
        if (stack)
            *pages << qMakePair(static_cast<const QWidget *>(stack),
                                stack->indexOf(const_cast<QWidget *>(w)));
        else if (w->isHidden())
            return false;
    }
    return true;
}

void add(QList<Entry> &entries, const QString &text, const QString &name,
         const QList<QPair<const QWidget *, int>> &pages)
{
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (!key.isEmpty())
        entries << Entry{text, name, key, pages};
}

// The entries of a menu bar, or of a menu as it shows now.
QList<Entry> actionEntries(const QWidget *menu)
{
    QList<Entry> entries;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            add(entries, a->text(), a->objectName(), {});
    return entries;
}

// The entries of a window that take an Alt key, as Qt gives them one: the
// buttons, the labels of a field, the group boxes, the tabs and the menu bar
// of the window; not those of child windows of an MDI area, which have
// their own.
QList<Entry> entriesOf(const QWidget *window)
{
    QList<Entry> entries;
    for (const QWidget *w : window->findChildren<const QWidget *>()) {
        // A widget of another window: a dialog of this one, a child window.
        bool ofAnother = false;
        for (const QWidget *p = w; p && p != window; p = p->parentWidget())
            if (p->isWindow() || qobject_cast<const QMdiSubWindow *>(p))
                ofAnother = true;
        QList<QPair<const QWidget *, int>> pages;
        if (ofAnother || !pagesOf(w, window, &pages))
            continue;
        const QString name = w->objectName();
        if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            add(entries, b->text(), name, pages);
        else if (const auto *l = qobject_cast<const QLabel *>(w); l && l->buddy())
            add(entries, l->text(), name, pages);
        else if (const auto *g = qobject_cast<const QGroupBox *>(w))
            add(entries, g->title(), name, pages);
        else if (const auto *t = qobject_cast<const QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    add(entries, t->tabText(i), name + QStringLiteral(" tab %1").arg(i), pages);
        } else if (const auto *bar = qobject_cast<const QMenuBar *>(w)) {
            entries << actionEntries(bar);
        }
    }
    return entries;
}

// The entries that take a key another entry shown with them takes.
QStringList clashes(const QString &where, const QList<Entry> &entries)
{
    QStringList out;
    for (int i = 0; i < entries.size(); ++i)
        for (int j = i + 1; j < entries.size(); ++j)
            if (entries[i].key == entries[j].key && shownTogether(entries[i], entries[j]))
                out << QStringLiteral("%1: %2 for \"%3\" (%4) and \"%5\" (%6)")
                           .arg(where, entries[i].key.toString(), entries[i].text, entries[i].name,
                                entries[j].text, entries[j].name);
    return out;
}

class EveryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
        for (const char *f :
             {"Gas.mdb", "Meas.ini", "Group.ini", "MeasHollin.ini", "GroupHollin.ini", "Fuels.mdb",
              "Resource/standard.cfg", "Icone/whitepaper.bmp"})
            folder.copyFromApp(QString::fromLatin1(f));
        ForgetLinkSettings();
        gDB.open(folder.file(QStringLiteral("Gas.mdb")));
        LoadGroupParameters();
        LoadMeasParameters();
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES ('P1', 'Plant one')");
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                 "\"InstrumentID\") VALUES ('P1', 'B1', 0, 12)");
        gDB.exec("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Starting date\") "
                 "VALUES ('P1', 'B1', '2024-01-15T10:00:00')");
        gDB.exec("INSERT INTO tabFuels VALUES (0, 'Natural gas', 1, 0.66, 0.009, 0.9, 11.7, "
                 "0.238, 0.9, 0, 19, 9.59, 1, 1)");
        saved_.plant = gPlantID;
        saved_.boiler = gBoilerID;
        language_ = gLM ? gLM->LanguageIndex() : 0;
        RegisterProgramWindows();
    }
    void TearDown() override
    {
        standalone.clear();
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        frameCommands() = FrameCommands();
        selectorLinks() = SelectorLinks();
        measuresHooks() = MeasuresHooks();
        browserTransfers() = BrowserTransfers();
        gDB.close();
        tables_.restore();
        SetHandOverBoiler(saved_.plant, saved_.boiler);
        gErr = ErrRecord();
        if (gLM)
            gLM->setLanguageIndex(language_);
        ForgetLinkSettings();
        setEndProgramHandler(nullptr);
    }

    // A window of its own the test shows (the program shows it modal).
    template <typename W>
    W *keep(W *window)
    {
        standalone.push_back(std::unique_ptr<QWidget>(window));
        window->show();
        return window;
    }

    TestFolder folder;
    ScriptedDialogs dialogs;
    std::vector<std::unique_ptr<QWidget>> standalone;

private:
    SavedParameterTables tables_;
    struct {
        QString plant, boiler;
    } saved_;
    int language_ = 0;
};

} // namespace

TEST_F(EveryWindow, NoTwoEntriesOfAWindowOrAMenuTakeTheSameAltKeyInAnyLanguage)
{
    // The main frame with every window it holds.
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_NE(Windows::loaded(QStringLiteral("frmAnalysisSel")), nullptr);
    for (const char *name : {"frmSelected", "frmfuels", "frmMeasures", "frmRuntime"})
        ASSERT_NE(Windows::show(QString::fromLatin1(name)), nullptr) << name;
    ASSERT_NE(Windows::show(kChartWindow), nullptr);
    auto *measures = qobject_cast<frmMeasures *>(Windows::loaded(QStringLiteral("frmMeasures")));
    QWidget *live = Windows::loaded(QStringLiteral("frmRuntime"));
    ASSERT_TRUE(measures && live);

    // The windows of their own, each way it shows.
    for (qint16 mode : {0, 1, 2}) {
        frmconfig::definemode(mode);
        keep(new frmconfig)->setProperty("mode", mode);
    }
    for (quint8 mode : {0, 1}) {
        auto *adder = new frmAddModifyPlants;
        adder->SetModify(mode);
        adder->load();
        keep(adder);
    }
    keep(new frmAbout);
    keep(new frmImportStatus);
    keep(new frmselectout);
    keep(new frmUMSettings);
    keep(new frmcolumns(measures));
    keep(new frmChartRange)->load();
    keep(new frmPrintSingle({QStringLiteral("Printer")}, {QStringLiteral("line")}));
    keep(new frmPrintPreview(GridPrintContent(), std::make_unique<QPrinter>()));
    keep(new frmRuntimeColumns(live));
    keep(new frmadvance);
    keep(new frmSnap);
    keep(frmNotePad::instance(live));
    QApplication::processEvents();

    QStringList found;
    for (int language : {0, 1, 2}) {
        gLM->setLanguageIndex(language);
        TranslateAllForms();
        QApplication::processEvents();
        const QString lang = QStringList{"EN", "IT", "FR"}.at(language);
        // The frame's menu bar, with each window in the frame.
        const QList<Entry> bar = actionEntries(frame->menuBar());
        found << clashes(lang + QStringLiteral(" frmMDI menu bar"), bar);
        for (QMdiSubWindow *sub : frame->mdiArea()->subWindowList())
            found << clashes(lang + QLatin1Char(' ') + sub->widget()->objectName(),
                             bar + entriesOf(sub->widget()));
        // Each window of its own.
        for (const auto &w : standalone) {
            const QVariant mode = w->property("mode");
            found << clashes(
                lang + QLatin1Char(' ') + w->objectName()
                    + (mode.isValid() ? QStringLiteral(" %1").arg(mode.toInt()) : QString()),
                entriesOf(w.get()));
        }
        // Every menu, as it shows (the frame's fill themselves as they open).
        QList<QMenu *> menus = frame->findChildren<QMenu *>();
        for (const auto &w : standalone)
            menus << w->findChildren<QMenu *>();
        for (QMdiSubWindow *sub : frame->mdiArea()->subWindowList())
            menus << sub->widget()->findChildren<QMenu *>();
        for (QMenu *menu : menus) {
            Q_EMIT menu->aboutToShow();
            found << clashes(lang + QStringLiteral(" menu ") + menu->objectName() + QLatin1Char(' ')
                                 + menu->title(),
                             actionEntries(menu));
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
