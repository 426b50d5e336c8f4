// Another program on a database file, as a process of its own: what a
// spreadsheet's database link, a backup tool or the command-line shell does
// to Gas.mdb while the program runs. POSIX record locks belong to a process,
// so only a process of its own sees (and can be kept out by) the locks the
// program's connections hold.
//
//   cindral-dbvisit read FILE SQL     opens FILE, prints the first column of
//                                     every row of SQL, closes it
//   cindral-dbvisit checkpoint FILE   copies the log into FILE (TRUNCATE),
//                                     prints "busy frames copied"
//   cindral-dbvisit holder FILE       prints the process that holds a read
//                                     lock on FILE as the engine takes it
//                                     for a connection, 0 for none; on a
//                                     shared memory file (-shm) the lock
//                                     every connection holds on it
//
// Exit code 0, or 1 with the reason on standard error.
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int fail(const std::string &what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    return 1;
}

int runSql(const char *file, const char *sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return fail(std::string("cannot open ") + file + ": " + why);
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string out;
    while (stmt && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char *text = sqlite3_column_text(stmt, i);
            out += i ? " " : "";
            out += text ? reinterpret_cast<const char *>(text) : "";
        }
        out += "\n";
    }
    const std::string why = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    // The close is what matters: the last connection to a file in
    // write-ahead-log mode copies the log into the file and removes it.
    sqlite3_close(db);
    if (rc != SQLITE_DONE)
        return fail(std::string(sql) + ": " + why);
    std::fputs(out.c_str(), stdout);
    return 0;
}

// The engine takes a connection's shared lock as a read lock on this range
// of the file (past the first GiB, where no page is ever read).
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;
// Every connection to a file in write-ahead-log mode holds a read lock on
// this byte of its shared memory file: a connection that can take it for
// writing takes itself for the only one, and starts the shared index anew.
constexpr off_t kConnectedByte = 128;

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size()
           && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int holder(const char *file)
{
    const bool sharedMemory = endsWith(file, "-shm");
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(std::string("cannot open ") + file + ": " + std::strerror(errno));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = sharedMemory ? kConnectedByte : kSharedFirst;
    lock.l_len = sharedMemory ? 1 : kSharedSize;
    const int rc = ::fcntl(fd, F_GETLK, &lock);
    ::close(fd);
    if (rc != 0)
        return fail(std::string("cannot test the locks of ") + file + ": " + std::strerror(errno));
    std::printf("%ld\n", lock.l_type == F_UNLCK ? 0L : static_cast<long>(lock.l_pid));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "read" && argc == 4)
        return runSql(argv[2], argv[3]);
    if (verb == "checkpoint" && argc == 3)
        return runSql(argv[2], "PRAGMA wal_checkpoint(TRUNCATE)");
    if (verb == "holder" && argc == 3)
        return holder(argv[2]);
    return fail("usage: cindral-dbvisit read FILE SQL | checkpoint FILE | holder FILE");
}
