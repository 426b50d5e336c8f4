// This file defines the C library's calls that open and close a file, so it
// takes none of their declarations in the fortified form (which defines
// them inline itself).
#undef _FORTIFY_SOURCE
#include "tests/support/open_guard.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- what the engine has open ----------------------------------------------

// The files the engine has open: few at any time (each database with its
// log and shared memory, a journal for a moment, a copy being written).
struct EngineFile {
    // The descriptor finds the entry again on close; device and inode identify the file whatever
    // name it is opened by.
    int fd;
    dev_t dev;
    ino_t ino;
};
constexpr int kMostEngineFiles = 256;

// All of it is constant-initialized: calls come before any constructor of
// the program has run, and from every thread.
constexpr int kFlaggedFds = 1 << 16;
// One flag per descriptor number below 65536, so that close() can pass over descriptors that are
// not the engine's without taking the mutex.
std::atomic<bool> g_engineFd[kFlaggedFds];
std::mutex g_mutex;
// The list and its count are read and changed under g_mutex; the first g_fileCount entries are in
// use, in no particular order.
EngineFile g_files[kMostEngineFiles];
int g_fileCount = 0;
// A count of nested switch-ons, not a flag: the guard is on while it is above 0.
std::atomic<int> g_on{0};
// The engine's code in memory; 0 while not known.
std::atomic<std::uintptr_t> g_engineFirst{0};
// One past the last executable byte.
std::atomic<std::uintptr_t> g_engineEnd{0};

std::vector<std::string> &seenList()
{
    // Built on first use, because an open can come before the constructors of this file have run.
    // Callers hold g_mutex.
    static std::vector<std::string> seen;
    return seen;
}

// The process the state belongs to: a child made by fork (or vfork, which
// shares the memory) until it runs its program passes everything on.
pid_t ownProcess()
{
    // Kept from the first call on. A child inherits the value while its getpid() gives another
    // number, which is how the two are told apart.
    static const pid_t pid = getpid();
    return pid;
}
// Known before any child is made.
[[maybe_unused]] const pid_t g_ownProcessAtStart = ownProcess();

// Called by dl_iterate_phdr() for each loaded object; a return of 1 ends the walk, 0 goes on to
// the next.
int rememberEngineCode(dl_phdr_info *info, size_t, void *)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libsqlite3"))
        return 0;
    std::uintptr_t first = UINTPTR_MAX;
    std::uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
            continue;
        // Segment addresses are relative to where the library was loaded: loaded at 0x70000000, a
        // segment at 0x1000 of size 0x2000 covers 0x70001000 up to 0x70003000. Several executable
        // segments are joined into one range.
        first = std::min<std::uintptr_t>(first, info->dlpi_addr + segment.p_vaddr);
        end = std::max<std::uintptr_t>(end, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
    }
    if (end == 0)
        return 0;
    // The end is stored before the start, since a start other than 0 tells readers in other
    // threads that both are known.
    g_engineEnd.store(end);
    g_engineFirst.store(first);
    return 1;
}

// Whether a call comes from the engine's code (the SQLite library).
bool fromEngine(const void *caller)
{
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    if (const std::uintptr_t first = g_engineFirst.load()) // known: one comparison
        return address >= first && address < g_engineEnd.load();
    // Until the range is known the dynamic linker is asked which library holds the caller. The
    // engine may be loaded well after start-up, so its first call seen here fills in the range.
    Dl_info info{};
    if (!dladdr(caller, &info) || !info.dli_fname || !std::strstr(info.dli_fname, "libsqlite3"))
        return false;
    dl_iterate_phdr(rememberEngineCode, nullptr);
    return true;
}

std::string libraryOf(const void *caller)
{
    Dl_info info{};
    if (!dladdr(caller, &info) || !info.dli_fname)
        return "unknown code";
    // Keeps the file name alone: /usr/lib/libQt6Core.so.6 gives libQt6Core.so.6.
    const char *slash = std::strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

// Compares device and inode, so a link to the file counts as the file itself. The caller must hold
// g_mutex.
bool engineHas(const struct stat &st)
{
    for (int i = 0; i < g_fileCount; ++i)
        if (g_files[i].dev == st.st_dev && g_files[i].ino == st.st_ino)
            return true;
    return false;
}

// After a call that gave a descriptor: the engine's is remembered, any
// other checked while the guard is on.
void opened(int fd, const char *path, const void *caller)
{
    if (fd < 0)
        return;
    // The engine's opens are recorded even while the guard is off; otherwise a guard switched on
    // later would not know the databases already open.
    const bool engine = fromEngine(caller);
    if (!engine && g_on.load(std::memory_order_relaxed) <= 0)
        return;
    // The checks below make calls that may change errno, which the code that opened the file may
    // still read.
    const int saved = errno;
    struct stat st {};
    // Pipes, sockets, devices and folders are left out, and so is a child process, which after
    // vfork would write into its parent's list.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && getpid() == ownProcess()) {
        std::lock_guard<std::mutex> hold(g_mutex);
        if (engine) {
            if (fd < kFlaggedFds && g_fileCount < kMostEngineFiles) {
                // A file opened twice gets two entries, so closing one descriptor leaves it known
                // as open through the other.
                g_files[g_fileCount++] = EngineFile{fd, st.st_dev, st.st_ino};
                g_engineFd[fd].store(true);
            }
        } else if (engineHas(st)) {
            seenList().push_back(std::string(path ? path : "?") + " by " + libraryOf(caller));
        }
    }
    errno = saved;
}

void closing(int fd)
{
    // The flag is read without the lock to keep the common close cheap; the list itself is changed
    // under the lock below.
    if (fd < 0 || fd >= kFlaggedFds || !g_engineFd[fd].load(std::memory_order_relaxed)
        || getpid() != ownProcess())
        return;
    std::lock_guard<std::mutex> hold(g_mutex);
    g_engineFd[fd].store(false);
    for (int i = 0; i < g_fileCount; ++i)
        if (g_files[i].fd == fd) {
            // The last entry fills the gap: with descriptors 5, 7 and 9 in the list, closing 5
            // leaves 9 and 7.
            g_files[i] = g_files[--g_fileCount];
            break;
        }
}

template <typename Fn>
Fn next(const char *name)
{
    // RTLD_NEXT searches the objects after this program, which finds the C library's function. A
    // plain call by name would come back to the definition here and recurse without end.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// A mode argument exists just for calls that may create a file, and reading one that was not
// passed is undefined. O_TMPFILE shares bits with O_DIRECTORY, so the whole mask is compared, not
// a single bit.
bool takesMode(int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

using OpenFn = int (*)(const char *, int, ...);
using OpenAtFn = int (*)(int, const char *, int, ...);
using Open2Fn = int (*)(const char *, int);
using OpenAt2Fn = int (*)(int, const char *, int);
using CreatFn = int (*)(const char *, mode_t);
using FopenFn = FILE *(*)(const char *, const char *);
using CloseFn = int (*)(int);

} // namespace

// ---- the calls of the C library the test program stands in for -----------

#define CINDRAL_MODE_ARGUMENT(flags)                                                               \
    int mode = 0;                                                                                  \
    if (takesMode(flags)) {                                                                        \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        mode = va_arg(arguments, int);                                                             \
        va_end(arguments);                                                                         \
    }

extern "C" {

// The pattern of the functions below: look up the real call once, make it, then report the
// descriptor with the caller's address.
int open(const char *path, int flags, ...)
{
    CINDRAL_MODE_ARGUMENT(flags)
    static const OpenFn call = next<OpenFn>("open");
    const int fd = call(path, flags, mode);
    // The return address has to be taken here, in the function the outside code called; inside
    // opened() it would point into this file.
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

int open64(const char *path, int flags, ...)
{
    CINDRAL_MODE_ARGUMENT(flags)
    static const OpenFn call = next<OpenFn>("open64");
    const int fd = call(path, flags, mode);
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

int openat(int folder, const char *path, int flags, ...)
{
    CINDRAL_MODE_ARGUMENT(flags)
    static const OpenAtFn call = next<OpenAtFn>("openat");
    const int fd = call(folder, path, flags, mode);
    // A relative path is recorded as given, without its folder. The comparison with the engine's
    // files works on the descriptor, so it does not depend on the path.
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

int openat64(int folder, const char *path, int flags, ...)
{
    CINDRAL_MODE_ARGUMENT(flags)
    static const OpenAtFn call = next<OpenAtFn>("openat64");
    const int fd = call(folder, path, flags, mode);
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

// The C library's headers turn an open without a mode into this call in code built with
// _FORTIFY_SOURCE, so libraries built that way arrive here and not at open().
int __open_2(const char *path, int flags)
{
    static const Open2Fn call = next<Open2Fn>("__open_2");
    const int fd = call(path, flags);
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

int __open64_2(const char *path, int flags)
{
    static const Open2Fn call = next<Open2Fn>("__open64_2");
    const int fd = call(path, flags);
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

int __openat_2(int folder, const char *path, int flags)
{
    static const OpenAt2Fn call = next<OpenAt2Fn>("__openat_2");
    const int fd = call(folder, path, flags);
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

int __openat64_2(int folder, const char *path, int flags)
{
    static const OpenAt2Fn call = next<OpenAt2Fn>("__openat64_2");
    const int fd = call(folder, path, flags);
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

int creat(const char *path, mode_t mode)
{
    static const CreatFn call = next<CreatFn>("creat");
    const int fd = call(path, mode);
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

int creat64(const char *path, mode_t mode)
{
    static const CreatFn call = next<CreatFn>("creat64");
    const int fd = call(path, mode);
    opened(fd, path, __builtin_return_address(0));
    return fd;
}

FILE *fopen(const char *path, const char *how)
{
    static const FopenFn call = next<FopenFn>("fopen");
    FILE *file = call(path, how);
    // A stream carries a descriptor like the other calls give; a failed fopen() has none to
    // report.
    if (file)
        opened(fileno(file), path, __builtin_return_address(0));
    return file;
}

FILE *fopen64(const char *path, const char *how)
{
    static const FopenFn call = next<FopenFn>("fopen64");
    FILE *file = call(path, how);
    if (file)
        opened(fileno(file), path, __builtin_return_address(0));
    return file;
}

int close(int fd)
{
    static const CloseFn call = next<CloseFn>("close");
    // Forgotten before the descriptor goes: its number may come back at once.
    closing(fd);
    return call(fd);
}

} // extern "C"

#undef CINDRAL_MODE_ARGUMENT

// ---- the guard ---------------------------------------------------------------

namespace openguard {

void switchOn()
{
    // If the library is not loaded yet, the range stays unknown and fromEngine() finds it at the
    // engine's first call.
    if (!g_engineFirst.load())
        dl_iterate_phdr(rememberEngineCode, nullptr);
    // fetch_add() returns the count before the call, so leftovers are dropped when the guard goes
    // from off to on. A nested switch-on keeps what the outer one has seen.
    if (g_on.fetch_add(1) == 0)
        takeSeen();
}

void switchOff()
{
    g_on.fetch_sub(1);
}

bool isOn()
{
    return g_on.load() > 0;
}

QStringList takeSeen()
{
    std::vector<std::string> seen;
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        // The list is swapped out under the lock and turned into Qt strings after it, which keeps
        // the lock short.
        seen.swap(seenList());
    }
    QStringList texts;
    for (const std::string &s : seen)
        texts << QFile::decodeName(s.c_str());
    return texts;
}

bool engineHasOpen(const QString &path)
{
    struct stat st {};
    // stat() looks at the file without opening it, so asking leaves no descriptor behind. A path
    // that does not exist gives false.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    std::lock_guard<std::mutex> hold(g_mutex);
    return engineHas(st);
}

namespace {

QString seenText(const QStringList &seen)
{
    return QStringLiteral("files the database engine had open were opened by other code of "
                          "the program: ")
           + seen.join(QStringLiteral("; "));
}

class CaseCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { switchOn(); }
    void OnTestEnd(const testing::TestInfo &) override
    {
        // Taken from the same list an OpenGuard empties: opens that a test has already fetched
        // with seen() do not fail the case again here.
        const QStringList seen = takeSeen();
        switchOff();
        EXPECT_TRUE(seen.isEmpty()) << seenText(seen).toStdString();
    }
};

} // namespace

void installCaseCheck()
{
    // Without either setting no listener is added, and the guard is on just where a test makes an
    // OpenGuard.
    if (qEnvironmentVariable("CINDRAL_TEST_DESKTOP") != QLatin1String("x11")
        && qEnvironmentVariable("CINDRAL_TEST_OPEN_GUARD") != QLatin1String("1"))
        return;
    // GoogleTest owns the listener from here on. End events go to the last listener first, so a
    // failure is added before the default printer reports the case.
    testing::UnitTest::GetInstance()->listeners().Append(new CaseCheck);
}

} // namespace openguard

OpenGuard::OpenGuard()
{
    openguard::switchOn();
}

OpenGuard::~OpenGuard()
{
    // What is left is fetched while the guard still counts as on, so a switch-on from another
    // thread cannot clear it first.
    const QStringList left = seen();
    openguard::switchOff();
    EXPECT_TRUE(left.isEmpty()) << openguard::seenText(left).toStdString();
}

// Fetching also forgets, so a test that expects an open calls this before the object ends to keep
// the destructor from failing it.
QStringList OpenGuard::seen()
{
    return openguard::takeSeen();
}
