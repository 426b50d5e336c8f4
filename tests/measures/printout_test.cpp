// What the measures window's print-out and export state beside the values,
// through the program's own commands: the reference oxygen the values are
// referred to, and on every printed page the whole header and the columns
// that tell which measure a row is.
#include "core/appstate.h"
#include "core/database.h"
#include "core/settings.h"
#include "platform/settingsstore.h"
#include "program/registerwindows.h"
#include "reports/frmprintpreview.h"
#include "tests/measures/measures_fixture.h"
#include "tests/reports/print_double.h"
#include "tests/support/event_wait.h"
#include "ui/datagrid.h"
#include "ui/framecommands.h"
#include "ui/numberfield.h"
#include "ui/windows.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The pages of a PDF as pdftotext reads them.
QStringList pdfPages(const QString &path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(30000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    QStringList pages;
    for (int page = 1; m.hasMatch() && page <= m.captured(1).toInt(); ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
        text.waitForFinished(30000);
        pages << QString::fromUtf8(text.readAllStandardOutput());
    }
    return pages;
}

// The measures window with the program's commands (print, page set-up,
// export), printers that write PDF files.
class Printouts : public MeasuresTest {
protected:
    void SetUp() override
    {
        MeasuresTest::SetUp();
        commands_ = frameCommands();
        printSettings_ = gGridPrintSettings;
        gGridPrintSettings = QVariant();
        RegisterProgramWindows();
    }
    void TearDown() override
    {
        window.reset();
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        frameCommands() = commands_;
        gGridPrintSettings = printSettings_;
        MeasuresTest::TearDown();
    }

    // The grid printed as the user does it: Print, then Print in the
    // preview; the text of each page.
    QStringList printed(frmMeasures &w)
    {
        QFile::remove(printers.pdfOf(QStringLiteral("current")));
        w.buttonClick("Print");
        auto *preview = w.findChild<frmPrintPreview *>();
        if (!preview || !runEventsUntil([&] { return preview->pageCount() > 0; }, 30000)) {
            ADD_FAILURE() << "no print preview";
            return {};
        }
        // A few pages print at once.
        preview->printAll();
        preview->close();
        return pdfPages(printers.pdfOf(QStringLiteral("current")));
    }

    ScriptedPrinters printers{folder.path()};

private:
    FrameCommands commands_;
    QVariant printSettings_;
};

// The settings store may hold a reference oxygen from 0 to 100 %; values
// are referred to at most 20 %, and the field, the export and the
// print-out say so. A text that is no number counts as nothing stored.
TEST_F(Printouts, AStoredReferenceOxygenAboveTwentyIsTheTwentyTheValuesUse)
{
    struct Case {
        const char *stored;
        const char *field;    // both fields
        const char *referred; // CO 150 ppm at 3 % O2 referred to it
        const char *csv;
        const char *print;
    };
    const Case cases[] = {
        {"21", "20.0", "8", " 20 ", "20.0"},
        {"25", "20.0", "8", " 20 ", "20.0"},
        {"100", "20.0", "8", " 20 ", "20.0"},
        {"ten", "0.0", "175", " 0 ", "0.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        for (const char *key : {"refO2forCO", "refO2forOthers"})
            platform::settings::write("Options", key, c.stored);
        window.reset();
        frmMeasures &w = open();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(referenceField(w, i)->text(), c.field) << i;
        EXPECT_EQ(gridTexts(w.measuresGrid(), 5).first(), c.referred);

        const QStringList lines = exportedCsv(w).split("\r\n");
        EXPECT_EQ(lines.value(6), QStringLiteral("\"%Ref. O2 for CO\";") + c.csv);
        EXPECT_EQ(lines.value(7), QStringLiteral("\"%Ref. O2 for others\";") + c.csv);

        const QString pages = printed(w).join(' ').simplified();
        EXPECT_TRUE(pages.contains(QStringLiteral("%Ref. O2 for CO : ") + c.print))
            << pages.toStdString();
        EXPECT_TRUE(pages.contains(QStringLiteral("%Ref. O2 for others : ") + c.print));
    }
}

// On a narrow page the header goes on over several lines and the columns
// over several pages: every page states the whole header and begins with
// the measure's N. and date, so that each page can be matched to its rows.
TEST_F(Printouts, EveryPageStatesTheWholeHeaderAndWhichMeasureEachRowIs)
{
    gDB.exec("UPDATE tabGroups SET \"Starting date\" = '2024-03-12T10:15:00'");
    frmMeasures &w = open();
    printers.onPageSetup = [](QPrinter &printer) { printer.setPageSize(QPageSize(QPageSize::A6)); };
    w.menuClick("SetupPrinter");
    const QStringList pages = printed(w);
    ASSERT_GE(pages.size(), 2) << "the columns go on over further pages";
    const QStringList header{"Client : P1",
                             "Boiler ID : B1",
                             "Analysis : " + dateText(QDate(2024, 3, 12), "10:15:00"),
                             "Fuel : Fuel 0",
                             "%Ref. O2 for CO : 0.0",
                             "%Ref. O2 for others : 0.0"};
    QString all;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1 << "\n" << pages.at(p).toStdString());
        const QString page = pages.at(p).simplified();
        for (const QString &item : header)
            EXPECT_TRUE(page.contains(item)) << item.toStdString();
        const QString headings = pages.at(p).split('\n').filter("Date").value(0);
        EXPECT_TRUE(headings.simplified().startsWith("N. Date")) << headings.toStdString();
        for (int measure : {7, 8, 9})
            EXPECT_TRUE(page.contains(fixtureDate(measure))) << measure;
        all += page + ' ';
    }
    // Every shown column is printed somewhere.
    for (const QString &caption : visibleCaptions(w.measuresGrid()))
        EXPECT_TRUE(all.contains(caption.simplified())) << caption.toStdString();
}

} // namespace
