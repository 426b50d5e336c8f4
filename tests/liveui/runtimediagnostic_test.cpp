// The live window's diagnostic and autozero buttons on the fake line and the
// manual clock: the diagnostic's result and its failure in the diagnostic
// text window, the buttons and the hourglass during its waits, and the
// switch and the window's closing ending it.
#include "live/graphoptions.h"
#include "live/service.h"
#include "liveui/frmnotepad.h"
#include "liveui/runtimediagnostic.h"
#include "liveui/runtimeoptions.h"
#include "runtime_fixture.h"
#include "tests/support/desktop.h"
#include "tests/support/event_wait.h"
#include "tools/sim/livesim.h"
#include "tools/sim/simline.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace live;

namespace {

class RuntimeDiagnosticTest : public RuntimeWindowTest {
protected:
    // The live window polling as master, idle, with an analyser on the line
    // that answers 20 ms after each request when `answering`.
    frmRuntime &openMaster()
    {
        frmRuntime &w = open();
        GraphOptions o;
        o.acqType = atPCMaster;
        w.options()->setOptions(o);
        w.EnableSettings(true);
        for (int i = 0; i < kRangeCount; ++i)
            analyser.setRangeValue(i, quint32(7 * i));
        port->onWrite = [this](const QByteArray &frame) {
            const quint16 command = quint16(quint8(frame[4]) << 8 | quint8(frame[3]));
            heard << command;
            if (!answering)
                return;
            if (command == 0x5A00)
                port->deliver(sim::dataFrame(0, 14, 0x5A, 0x00, QByteArray(1, char(14))), 20);
            else
                port->deliver(analyser.replyFrame(quint16(command | 0x8000)), 20);
        };
        return w;
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    bool runToEnd() { return clock->runUntil([&] { return !window->diagnostic()->busy(); }, 10000); }

    sim::LiveAnalyser analyser{14}; // frames only: never started
    QList<quint16> heard;
    bool answering = true;
};

TEST_F(RuntimeDiagnosticTest, ShowsTheResultOrTheFailureInTheTextWindow)
{
    frmRuntime &w = openMaster();
    EXPECT_TRUE(button("cmdDiagnostic")->isEnabled());
    EXPECT_FALSE(button("cmdSendAutozero")->isEnabled());

    button("cmdDiagnostic")->click();
    // While it waits: no second diagnostic, no autozero, the hourglass.
    EXPECT_TRUE(w.diagnostic()->busy());
    EXPECT_FALSE(button("cmdDiagnostic")->isEnabled());
    EXPECT_FALSE(button("cmdSendAutozero")->isEnabled());
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    ASSERT_TRUE(runToEnd());

    auto *pad = qobject_cast<frmNotePad *>(Windows::loaded(QStringLiteral("frmNotePad")));
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->noteText(), diagnosticText(w.engine().record().rangeTable));
    EXPECT_EQ(pad->noteText().count(QStringLiteral("\r\n")), 16);
    EXPECT_TRUE(pad->noteText().startsWith(QStringLiteral("- A0           0     - A1           7\r\n")));
    EXPECT_TRUE(button("cmdDiagnostic")->isEnabled());
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(w.switchIsOn());
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // The next diagnostic gets no answer: the same window says so.
    answering = false;
    pad->setWindowTitle(QStringLiteral("something else"));
    button("cmdDiagnostic")->click();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(Windows::loaded(QStringLiteral("frmNotePad")), pad);
    EXPECT_EQ(pad->windowTitle(), "Diagnostic");
    EXPECT_EQ(pad->txtNote()->toPlainText(), "Diagnostic Failed.");
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(port->isOpen());
}

TEST_F(RuntimeDiagnosticTest, TheSwitchOrTheWindowsClosingEndsTheWaits)
{
    for (const bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing ? "closing" : "switch");
        frmRuntime &w = openMaster();
        button("cmdDiagnostic")->click();
        ASSERT_TRUE(clock->runUntil([&] { return heard.contains(0x0E00); }, 5000));
        if (byClosing) {
            w.close();
        } else {
            child<QPushButton>("iSwitch")->click();
            EXPECT_FALSE(w.switchIsOn());
            EXPECT_FALSE(w.engine().isRunning());
            EXPECT_TRUE(button("cmdDiagnostic")->isEnabled());
        }
        EXPECT_FALSE(w.diagnostic()->busy());
        EXPECT_FALSE(port->isOpen());
        clock->run(5000);
        EXPECT_EQ(heard, (QList<quint16>{0x5A00, 0x0F00, 0x0E00})); // nothing after
        EXPECT_EQ(Windows::loaded(QStringLiteral("frmNotePad")), nullptr); // nothing shown
        heard.clear();
    }
}

} // namespace

namespace {

// On a desktop with a window manager.
class DiagnosticWindowOnX11 : public RuntimeDiagnosticTest {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        RuntimeDiagnosticTest::SetUp();
    }
};

} // namespace

// The diagnostic's window opens over the middle of the live window's, not
// in a corner of the screen, and stays in front of it; its Save As opens
// the file dialog in front of it, where the keys reach it.
TEST_F(DiagnosticWindowOnX11, OpensOverTheLiveWindowAndItsSaveAsInFrontOfIt)
{
    frmRuntime &w = openMaster();
    w.resize(900, 700);
    w.show();
    ASSERT_TRUE(desktop::makeActive(&w));
    desktop::click(button("cmdDiagnostic"));
    ASSERT_TRUE(runEventsUntil([&] { return w.diagnostic()->busy(); }, 10000));
    ASSERT_TRUE(runToEnd());
    QPointer<frmNotePad> pad = qobject_cast<frmNotePad *>(Windows::loaded("frmNotePad"));
    ASSERT_NE(pad, nullptr);
    // Shown and made the active window, as the diagnostic asks for it.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            return desktop::activeWindow() == desktop::windowOf(pad)
                   && QApplication::activeWindow() == pad;
        },
        10000));
    EXPECT_EQ(desktop::transientFor(pad), desktop::windowOf(&w));
    const QPoint offCentre =
        desktop::screenGeometry(pad).center() - desktop::screenGeometry(&w).center();
    EXPECT_LE(offCentre.manhattanLength(), 60) << "centred over the live window";
    // The user goes on in the live window: the diagnostic's stays in front.
    ASSERT_TRUE(desktop::makeActive(&w));
    EXPECT_TRUE(runEventsUntil([&] { return desktop::isAbove(pad, &w); }, 10000));

    bool inFront = false;
    desktop::DialogAnswerer answerer([&](QWidget *dialog) {
        const QList<desktop::XWindow> stack = desktop::stacking();
        inFront = desktop::transientFor(dialog) == desktop::windowOf(pad) && !stack.isEmpty()
                  && stack.last() == desktop::windowOf(dialog);
        desktop::typeKeys(QKeySequence(Qt::Key_Escape)); // cancelled: nothing written
    });
    auto *bar = pad->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    auto *saveAs = pad->findChild<QAction *>(QStringLiteral("btSaveAs"));
    ASSERT_TRUE(bar && saveAs);
    desktop::click(bar->widgetForAction(saveAs));
    ASSERT_TRUE(runEventsUntil([&] { return answerer.answered() == 1; }, 10000));
    EXPECT_TRUE(runEventsUntil([&] { return !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(inFront);
    EXPECT_TRUE(pad);
}

// The name of one of the program's database files typed into Save As: the
// refusal comes right after the file dialog has gone, while no window of
// the program is active yet. It belongs to the diagnostic's window all the
// same: in front of it (on top of every window), over its middle, where
// the keys reach it.
TEST_F(DiagnosticWindowOnX11, TheRefusalOfADatabaseFileNameStandsInFrontOfIt)
{
    frmRuntime &w = openMaster();
    w.resize(900, 700);
    w.show();
    ASSERT_TRUE(desktop::makeActive(&w));
    QPointer<frmNotePad> pad = frmNotePad::instance(&w);
    pad->setNoteText(QStringLiteral("- A0           0"));
    pad->show();
    ASSERT_TRUE(desktop::makeActive(pad));

    QString refusal;
    desktop::DialogAnswerer answerer([&](QWidget *dialog) {
        const bool active = desktop::waitUntilActive(dialog);
        if (answerer.answered() == 1) { // the file dialog: the name, Enter
            EXPECT_TRUE(active);
            desktop::typeText(QStringLiteral("Gas.mdb"));
            desktop::typeKeys(QKeySequence(Qt::Key_Return));
            return;
        }
        refusal = desktop::notInFrontOf(dialog, pad) + (active ? "" : " (not active)");
        desktop::typeKeys(QKeySequence(Qt::Key_Return));
    });
    auto *bar = pad->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    auto *saveAs = pad->findChild<QAction *>(QStringLiteral("btSaveAs"));
    ASSERT_TRUE(bar && saveAs);
    desktop::click(bar->widgetForAction(saveAs));
    ASSERT_TRUE(runEventsUntil([&] { return answerer.answered() == 2; }, 20000));
    EXPECT_TRUE(runEventsUntil([&] { return !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(refusal.toStdString(), "");
    EXPECT_TRUE(pad);
}

// Escape or Ctrl+W typed while the focus is in its text closes the
// diagnostic's window, as the keys close the program's other windows.
TEST_F(DiagnosticWindowOnX11, EscapeAndCtrlWCloseIt)
{
    frmRuntime &w = openMaster();
    w.show();
    ASSERT_TRUE(desktop::makeActive(&w));
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QPointer<frmNotePad> pad = frmNotePad::instance(&w);
        pad->setNoteText(QStringLiteral("- A0           0"));
        pad->show();
        ASSERT_TRUE(desktop::makeActive(pad));
        desktop::click(pad->txtNote()); // the user clicks into the text
        ASSERT_TRUE(runEventsUntil([&] { return pad->txtNote()->hasFocus(); }, 10000));
        desktop::typeKeys(QKeySequence(key));
        EXPECT_TRUE(runEventsUntil([&] { return !pad; }, 10000));
        if (pad)
            pad->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
