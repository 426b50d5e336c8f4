/*
 * Tests the services that the windows share: the registry that makes, shows and unloads them, the
 * notices that reach them, the frame that hosts child windows, and the lock that admits one
 * instance per program folder. Fake windows append each call they record to a common list, so a
 * test checks what was called and in which order. The lock tests use the program folder of the
 * fixture and, in one case, a forked process.
 */
#include "core/instancelock.h"
#include "core/notices.h"
#include "platform/error.h"
#include "tests/ui/fixture.h"
#include "ui/measuresview.h"
#include "ui/windows.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The base class sets up the program folder in which gasPath() lies, so its SetUp has to run
// before the database is opened.
class Services : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        gDB.open(gasPath());
    }
    // Filled by the fake windows, which get its address, in the form "window.call".
    QStringList calls;
};

} // namespace

// No window is registered here. Looking one up gives null or a count of 0, and the notices and the
// menu update, which return nothing to check, must simply come back.
TEST_F(Services, CallsOnWindowsThatAreNotThereDoNothing)
{
    EXPECT_EQ(Windows::load("frmMeasures"), nullptr);
    EXPECT_EQ(LoadedMeasuresView(), nullptr);
    notices().analysesChanged.notify();
    notices().viewFlagChanged.notify(ViewFlag::GroupsX);
    UpdateGraphMenu();
    EXPECT_EQ(CountMarkedColumns(), 0);
    EXPECT_EQ(MeasuresGrid(), nullptr);
}

TEST_F(Services, RegisteredWindowsAreMadeOnceAndFollowTheNoticesWhileLoaded)
{
    int made = 0;
    Windows::registerWindow("frmMeasures", WindowKind::TopLevel, [this, &made] {
        ++made;
        return new FakeWindow("frmMeasures", &calls);
    });
    // A notice must not bring a window into being: the count of windows made is still 1 after the
    // load below.
    notices().analysesChanged.notify(); // registered, not loaded
    QWidget *w = Windows::load("frmMeasures");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Windows::load("frmMeasures"), w);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(LoadedMeasuresView(), dynamic_cast<MeasuresView *>(w));
    // A changed view flag reaches the window even while it is hidden, and accounts for the first
    // two calls in the list below.
    notices().viewFlagChanged.notify(ViewFlag::GroupsX);

    notices().analysesChanged.notify(); // loaded but hidden: no resync
    Windows::show("frmMeasures");
    // analysesChanged is sent three times in all, before loading, while hidden and while shown,
    // but only this last one leads to a resync.
    notices().analysesChanged.notify();
    EXPECT_EQ(calls, (QStringList{"frmMeasures.ShowGoups", "frmMeasures.ShowGoupsIta",
                                  "frmMeasures.resync"}));

    // Unloading is the last call the window records; the notice sent afterwards must add nothing.
    Windows::unload(w);
    EXPECT_EQ(Windows::loaded("frmMeasures"), nullptr);
    EXPECT_EQ(calls.last(), "frmMeasures.unload");
    notices().analysesChanged.notify(); // the subscription went with the window
    EXPECT_EQ(calls.last(), "frmMeasures.unload");
}

TEST_F(Services, ChildWindowsGoIntoTheFrameThatHostsThem)
{
    QMdiArea area;
    // The host gets the child and returns the MDI frame put around it. Only frmfuels goes through
    // it; frmadvance is registered as top level and stays a window of its own.
    Windows::setMdiHost([&area](QWidget *child) -> QWidget * { return area.addSubWindow(child); });
    registerFake("frmfuels", &calls);
    registerFake("frmadvance", &calls, WindowKind::TopLevel);
    Windows::show("frmfuels");
    Windows::show("frmadvance");
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().first()->widget()->objectName(), "frmfuels");
    EXPECT_TRUE(Windows::loaded("frmadvance")->isWindow());
    Windows::unloadAllExcept(nullptr);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    // The window shown last is unloaded first.
    EXPECT_EQ(calls, (QStringList{"frmadvance.unload", "frmfuels.unload"}));
    // The host function refers to the local area, so it has to be taken out before the area is
    // destroyed.
    Windows::setMdiHost(nullptr);
}

// ---- one instance per program folder --------------------------------------------

TEST_F(Services, InstanceLockIsHeldOncePerProgramFolder)
{
    // Two lock objects in the same process stand for two instances: they must exclude each other,
    // while the holder may ask again.
    InstanceLock first;
    InstanceLock second;
    ASSERT_TRUE(first.acquire(folder.path()));
    EXPECT_TRUE(first.acquire(folder.path())); // again by its holder, as after a restore
    EXPECT_FALSE(second.acquire(folder.path()));
    EXPECT_FALSE(second.acquire(folder.path() + "/")); // the same folder written otherwise

    QDir().mkpath(folder.file("other"));
    EXPECT_TRUE(second.acquire(folder.file("other"))); // another installation
    // One object holds one folder here, so the other folder is given up before the first is tried
    // again.
    second.release();

    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_TRUE(second.acquire(folder.path()));
}

// A process that held the folder and ended, however (it does not tidy up):
// the next start takes the lock.
TEST_F(Services, LockOfAProcessThatNoLongerRunsIsTakenOver)
{
    // Encoded before the fork, so that the child needs nothing but plain system calls.
    const QByteArray path = QFile::encodeName(folder.path());
    const pid_t other = fork();
    if (other == 0) {
        // The other process: the folder's lock taken, and the end at once.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
        // _exit skips the destructors and exit handlers that the child inherited from the test
        // process. The lock is never released explicitly; the system drops it when the process
        // ends and its descriptor closes. The exit code tells the parent whether the lock was
        // obtained.
        _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    ASSERT_GT(other, 0);
    int status = 0;
    // The child has to be gone before the lock is tried, otherwise it could still be holding it.
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process held no lock";
    InstanceLock mine;
    EXPECT_TRUE(mine.acquire(folder.path()));
}
