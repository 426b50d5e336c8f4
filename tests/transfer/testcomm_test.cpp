// The USB serial-port finder on lists of serial devices given by the test.
#include "browser/selectorlinks.h"
#include "core/language.h"
#include "langman/languagemanager.h"
#include "program/registerwindows.h"
#include "tests/support/desktop.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "transfer/testcomm.h"
#include "ui/framecommands.h"
#include "ui/frmMDI.h"
#include "ui/windows.h"

#include <QFile>
#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class Finder : public ::testing::Test {
protected:
    // Kept so that TearDown can put it back: a test switches the language of gLM, which is shared
    // beyond this fixture.
    void SetUp() override { language = gLM ? gLM->LanguageIndex() : 0; }
    void TearDown() override
    {
        if (gLM)
            gLM->setLanguageIndex(language);
    }

    // A finder that sees `before` with the analyser unplugged and `after`
    // once it is plugged in; it records when it looked and how long it paused.
    clsTestComm finder(const QStringList &before, const QStringList &after)
    {
        // One list for each look, used up in order; a third look would see no devices. The
        // callbacks below capture this, so the finder must not outlive the fixture.
        lists = {before, after};
        return clsTestComm(
            [this] {
                // Notes how many boxes and pauses came before this look, which lets a test check
                // the order of box, pause and look.
                listedAfter << QStringLiteral("%1 boxes, %2 pauses")
                                   .arg(dialogs.messages().size())
                                   .arg(pauses.size());
                return lists.isEmpty() ? QStringList() : lists.takeFirst();
            },
            [this](qint64 ms) { pauses << ms; });
    }

    // Runs the finder's dialogue answering OK three times; the last box's text.
    QString run(clsTestComm &f)
    {
        // Cleared because a test runs several finders on one fixture. The device lists stay, since
        // finder() has just filled them.
        dialogs.clear();
        listedAfter.clear();
        pauses.clear();
        for (int i = 0; i < 3; ++i)
            dialogs.expectMessage(platform::Answer::Ok);
        f.TestComm();
        // With fewer than three boxes value(2) is an empty string, so the caller's comparison
        // fails instead of an index going out of range.
        return dialogs.texts().value(2);
    }

    TestFolder folder;
    ScriptedDialogs dialogs;
    QList<QStringList> lists;
    QStringList listedAfter;
    QList<qint64> pauses;
    int language = 0;
};

TEST_F(Finder, TheDeviceThatAppearedIsReportedByItsComNumber)
{
    // A device reached through a link of [Ports], as /dev/serial/by-id gives them.
    const QString adapter = folder.write(QStringLiteral("ttyFAKE0"), QByteArray());
    const QString link = folder.file(QStringLiteral("usb-FTDI-port0"));
    // Config.ini names the link while the device list names its target, so COM2 can be found only
    // by resolving the link.
    ASSERT_TRUE(QFile::link(adapter, link));
    folder.write(QStringLiteral("Config.ini"),
                 QStringLiteral("[Ports]\n2=%1\n12=/dev/ttyUSB8\n").arg(link).toUtf8());
    const QString config = folder.file(QStringLiteral("Config.ini"));
    // In the cases below /dev/ttyS0 counts as COM1, /dev/ttyUSB1 as COM4 and /dev/ttyUSB3 as COM6.
    // The same step would put /dev/ttyUSB7 at 10, above the highest number offered.
    const QString s0 = "/dev/ttyS0", usb0 = "/dev/ttyUSB0", usb1 = "/dev/ttyUSB1";

    // The order of the lists does not matter and a device that vanished is not reported. Of two
    // new devices one is named: /dev/ttyUSB1 wins as COM4 although /dev/ttyACM2, which has no
    // number, is listed first.
    struct Case {
        const char *name;
        QStringList before, after;
        QString said;
    } cases[] = {
        {"one new adapter", {s0, usb0}, {usb1, s0, usb0}, "USB Comm port found on COM4"},
        {"nothing new", {s0, usb0}, {usb0, s0}, "No USB serial port detected."},
        {"a device went away", {s0, usb0, usb1}, {s0, usb0}, "No USB serial port detected."},
        {"two new: the lower number", {s0}, {s0, "/dev/ttyACM2", usb1}, "USB Comm port found on COM4"},
        {"no device before", {}, {"/dev/ttyUSB3"}, "USB Comm port found on COM6"},
        {"no device at all", {}, {}, "No USB serial port detected."},
        {"a number of Config.ini", {s0}, {adapter, s0}, "USB Comm port found on COM2"},
        // COM1 and COM2 are taken: the line offers COM3.
        {"no number from 1 to 9", {s0, adapter}, {s0, adapter, "/dev/ttyUSB7"},
         QStringLiteral("USB serial port found on /dev/ttyUSB7. It has no COM number from 1 to 9: "
                        "add the line 3=/dev/ttyUSB7 to section [Ports] of %1, then choose COM3 "
                        "in Settings > Serial.").arg(config)},
        {"a number above 9 only", {}, {"/dev/ttyUSB8"},
         QStringLiteral("USB serial port found on /dev/ttyUSB8. It has no COM number from 1 to 9: "
                        "add the line 1=/dev/ttyUSB8 to section [Ports] of %1, then choose COM1 "
                        "in Settings > Serial.").arg(config)},
        {"two without a number: natural order", {}, {"/dev/ttyUSB10", "/dev/ttyUSB9"},
         QStringLiteral("USB serial port found on /dev/ttyUSB9. It has no COM number from 1 to 9: "
                        "add the line 1=/dev/ttyUSB9 to section [Ports] of %1, then choose COM1 "
                        "in Settings > Serial.").arg(config)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsTestComm f = finder(c.before, c.after);
        EXPECT_EQ(run(f), c.said);
        EXPECT_EQ(dialogs.texts().mid(0, 2),
                  QStringList({"Please disconnect Instruments from PC then press OK.",
                               "Please reconnect Instrument to PC then press OK."}));
        for (const platform::MessageRequest &m : dialogs.messages()) {
            EXPECT_EQ(m.buttons, platform::Buttons::Ok);
            EXPECT_EQ(m.icon, platform::Icon::None);
            EXPECT_TRUE(m.title.isEmpty());
        }
        // Each list is taken after its OK and a pause for the system to settle.
        EXPECT_EQ(listedAfter, QStringList({"1 boxes, 1 pauses", "2 boxes, 2 pauses"}));
        // Each case asks for two pauses of 2000 ms, 40 seconds over the ten cases, but the
        // callback merely records them, so the test does not wait.
        EXPECT_EQ(pauses, QList<qint64>({2000, 2000}));
    }
}

TEST_F(Finder, DevicesAreListedByComNumberThenInNaturalOrder)
{
    // /dev/ttyS1 is given twice and expected once. /dev/ttyUSB9 comes before /dev/ttyUSB10, which
    // a plain text sort would turn round. The second list is empty because GetPortAvailable is
    // asked directly, without the dialogue.
    clsTestComm f = finder({"/dev/ttyUSB10", "/dev/ttyS1", "/dev/ttyUSB9", "/dev/ttyACM0",
                            "/dev/ttyUSB0", "/dev/ttyS1", "/dev/ttyAMA0"},
                           {});
    EXPECT_EQ(f.GetPortAvailable(),
              QStringList({"/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyAMA0",
                           "/dev/ttyUSB9", "/dev/ttyUSB10"}));
}

TEST_F(Finder, TextsAreInTheLanguageOfTheManagerItWasGiven)
{
    ASSERT_NE(gLM, nullptr);
    struct Case {
        int language; // -1: no manager
        QString first, found;
    } cases[] = {
        {-1, "Please disconnect Instruments from PC then press OK.", "USB Comm port found on COM3"},
        {1, "Scollegare gli strumenti dal PC, quindi premere OK.", "Porta seriale USB trovata su COM3"},
        {2, "Veuillez déconnecter les instruments du PC, puis appuyez sur OK.",
         "Port série USB trouvé sur COM3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        clsTestComm f = finder({}, {"/dev/ttyUSB0"});
        if (c.language >= 0) {
            gLM->setLanguageIndex(c.language);
            f.Setlm(gLM);
        } else {
            // The program is set to Italian but the finder gets no manager, so English texts show
            // that it does not fall back on gLM.
            gLM->setLanguageIndex(1); // the program's language does not matter
        }
        EXPECT_EQ(run(f), c.found);
        EXPECT_EQ(dialogs.texts().first(), c.first);
    }
}

// On a desktop with a window manager: ? > Find USB serial adapter chosen
// in the main frame. Each of its boxes comes right after the one before
// has closed (answered with Enter), while the desktop has not made the
// frame active again, and belongs to the frame all the same.
class FinderOnX11 : public Finder {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        Finder::SetUp();
    }
    void TearDown() override
    {
        // TearDown runs even after a skip in SetUp. Finder::SetUp was then not called, so the
        // language was not read and putting it back would set index 0.
        if (!desktop::onX11())
            return;
        delete frame.data();
        // The command installed by the test captures the fixture, which is about to go.
        frameCommands() = FrameCommands();
        Finder::TearDown();
    }
    QPointer<frmMDI> frame;
};

TEST_F(FinderOnX11, EveryBoxStandsInFrontOfTheFrame)
{
    // Takes the place of the menu's command, with the same list before and after, so the dialogue
    // runs to its third box without a real adapter.
    frameCommands().findSerialAdapter = [this] {
        clsTestComm f = finder({"/dev/ttyS0"}, {"/dev/ttyS0"});
        f.TestComm();
    };
    frame = new frmMDI;
    frame->resize(900, 650);
    frame->show();
    ASSERT_TRUE(desktop::makeActive(frame));
    QStringList shown;
    QStringList misplaced;
    // Must exist before trigger() below: that call returns once the three boxes have been closed,
    // and they are closed from in here.
    desktop::DialogAnswerer answerer([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        shown << (box ? box->text() : QString());
        // The box is given time to become active before its place in front of the frame is judged.
        const bool active = desktop::waitUntilActive(dialog);
        const QString why = desktop::notInFrontOf(dialog, frame);
        if (!why.isEmpty() || !active)
            misplaced << shown.last() + QStringLiteral(": ") + why
                             + (active ? "" : " (not active)");
        // Sent for a misplaced box as well, so that the dialogue goes on and the failure is
        // reported at the end.
        desktop::typeKeys(QKeySequence(Qt::Key_Return));
    });
    frame->menuItem(QStringLiteral("mnuTestComm"))->trigger();
    EXPECT_EQ(shown, QStringList({"Please disconnect Instruments from PC then press OK.",
                                  "Please reconnect Instrument to PC then press OK.",
                                  "No USB serial port detected."}));
    EXPECT_EQ(misplaced.join("\n").toStdString(), "");
}

TEST(FinderCommand, TheProgramRegistersTheFinderForTheFramesMenu)
{
    RegisterProgramWindows();
    EXPECT_TRUE(bool(frameCommands().findSerialAdapter));
    // These registrations outlast the test, so they are emptied for whatever runs next in the same
    // process.
    Windows::unregisterAll();
    frameCommands() = FrameCommands();
    selectorLinks() = SelectorLinks();
}

} // namespace
