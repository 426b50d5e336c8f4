// The download started from the browser's toolbar, as the program wires the
// windows: the main frame with the analysis selector inside, the transfer
// window registered by the program, the simulated analyser at the other end
// of the line.
#include "tests/transfer/link_fixture.h"

#include "browser/frmanalysissel.h"
#include "browser/selectorlinks.h"
#include "platform/settingsstore.h"
#include "program/registerwindows.h"
#include "ui/datagrid.h"
#include "ui/frmMDI.h"

#include <QAction>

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
