// The download started from the browser's toolbar, as the program wires the
// windows: the main frame with the analysis selector inside, the transfer
// window registered by the program, the simulated analyser at the other end
// of the line.
#include "tests/transfer/link_fixture.h"

#include "analyser/decoded.h"
#include "analyser/records.h"
#include "browser/frmanalysissel.h"
#include "browser/frmselected.h"
#include "browser/selectorlinks.h"
#include "platform/settingsstore.h"
#include "program/registerwindows.h"
#include "ui/datagrid.h"
#include "ui/frmMDI.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class FromTheToolbar : public OverTheLink {
protected:
    void SetUp() override
    {
        OverTheLink::SetUp();
        // A user who has opened the selector before: no first-run fuels.
        platform::settings::write(QStringLiteral("Options"), QStringLiteral("AlreadyRun"),
                                  QStringLiteral("1"));
        // The program's windows in place of the stand-ins; the transfer
        // window keeps the fixture's port pause.
        Windows::unloadAllExcept(nullptr);
        Windows::unregisterAll();
        const auto transferWindow = [this] {
            auto *w = new frmadvance;
            w->setPortPause([this](qint64 ms) { pauses << ms; });
            return w;
        };
        RegisterProgramWindows();
        Windows::registerWindow(QStringLiteral("frmadvance"), WindowKind::TopLevel, transferWindow);
    }
    void TearDown() override
    {
        OverTheLink::TearDown();
        selectorLinks() = SelectorLinks();
    }
};

} // namespace

TEST_F(FromTheToolbar, TheDownloadButtonRunsTheDownloadWithTheFrameAsCaller)
{
    AnalyserImageBuilder b(11);
    const MeasureSpec m = measureAt(QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
    b.addTag(tagFor(QStringLiteral("Rossi"), QStringLiteral("Basement")), {m, m});
    store(b);

    auto *main = new frmMDI;
    main->show();
    auto *selector = qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")));
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->plantsGrid()->model()->rowCount(), 0);
    QAction *downloadButton = selector->button(QStringLiteral("btGetNewMeasures"));
    ASSERT_TRUE(downloadButton->isEnabled());

    downloadButton->trigger();
    finish();

    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("Receiving...Done")) << window()->detailsText().toStdString();
    EXPECT_EQ(tableCount("tabMeasures"), 2);
    // The browser shows the new plant; the frame waits for the transfer
    // window to close.
    EXPECT_EQ(selector->plantsGrid()->model()->rowCount(), 1);
    EXPECT_FALSE(main->isEnabled());
    button()->click();
    EXPECT_TRUE(main->isEnabled());
}

// The boilers for the next visit, as a technician prepares them: the
// Selected window opened and left behind the selector, the marks changed in
// the selector's boilers grid (B1 no longer, B2 now), Show Selected, an
// operator, Send. The window lists, and the analyser receives, exactly the
// boilers marked now.
TEST_F(FromTheToolbar, SelectedListsAndSendsTheBoilersMarkedNow)
{
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P')"));
    gDB.exec(
        QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                       "\"Select for download\") VALUES ('P', 'B1', 0, 1), ('P', 'B2', 0, 0)"));
    auto *main = new frmMDI;
    main->show();
    auto *selector =
        qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")));
    ASSERT_NE(selector, nullptr);
    auto selected = [] {
        return qobject_cast<frmSelected *>(Windows::loaded(QStringLiteral("frmSelected")));
    };
    auto listed = [&] {
        QStringList out;
        for (const DataRow &r : selected()->selectedRows())
            out << r.value(QStringLiteral("Boiler ID")).toString();
        return out;
    };
    selector->button(QStringLiteral("btShowSelected"))->trigger();
    ASSERT_NE(selected(), nullptr);
    EXPECT_EQ(listed(), QStringList({"B1"}));

    // Back in the selector, the marks changed in its boilers grid.
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(selector->parentWidget()));
    DataGrid *boilers = selector->boilersGrid();
    const int mark = boilers->columnOfField(QStringLiteral("Select for download"));
    for (const auto &[row, value] : {std::pair{0, 0}, std::pair{1, 1}}) {
        boilers->setCurrentIndex(boilers->model()->index(row, mark));
        boilers->model()->setData(boilers->model()->index(row, mark), value, Qt::EditRole);
    }
    selector->button(QStringLiteral("btShowSelected"))->trigger();
    EXPECT_EQ(listed(), QStringList({"B2"}));

    QTest::keyClicks(selected()->operatorBox(), QStringLiteral("Anna"));
    dialogs.expectMessage(platform::Answer::Yes,
                          QStringLiteral("Instrument data will be replaced with this selection"));
    selected()->button(QStringLiteral("Send"))->trigger();
    finish();
    ASSERT_NE(window(), nullptr);
    ASSERT_EQ(status(), QStringLiteral("Sending...Done")) << window()->detailsText().toStdString();
    QStringList received;
    const QByteArray tags = analyser.memory(sim::Tags);
    for (qint16 n = 0; n < kTagSlots; ++n)
        if (holdsTag(tags, n)) {
            const TagRecord t = decodeTag(tags, n, AnalyserFamily::First);
            received << t.plant + QLatin1Char('/') + t.boiler;
        }
    EXPECT_EQ(received, QStringList({"P/B2"}));
}
