// mkdb [--wal] OUTPUT SCRIPT...
// Creates the database OUTPUT afresh and runs the SQL scripts into it, in one
// transaction. Used by the build to make the program's shipped databases.
// --wal leaves the file in write-ahead-log mode (the measurement database,
// which the program writes from more than one connection).
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

static std::string readAll(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int main(int argc, char **argv)
{
    bool wal = false;
    if (argc > 1 && std::string(argv[1]) == "--wal") {
        wal = true;
        ++argv;
        --argc;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkdb [--wal] OUTPUT SCRIPT...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    std::remove(tmp.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "mkdb: cannot create %s\n", tmp.c_str());
        return 1;
    }
    std::string script = "PRAGMA foreign_keys = ON; BEGIN;\n";
    for (int i = 2; i < argc; ++i) {
        const std::string text = readAll(argv[i]);
        if (text.empty()) {
            std::fprintf(stderr, "mkdb: cannot read %s\n", argv[i]);
            sqlite3_close(db);
            return 1;
        }
        script += text;
        script += "\n";
    }
    script += "COMMIT;\n";
    if (wal)
        script += "PRAGMA journal_mode = WAL;\n";
    char *error = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "mkdb: %s\n", error ? error : "failed");
        sqlite3_free(error);
        sqlite3_close(db);
        std::remove(tmp.c_str());
        return 1;
    }
    sqlite3_close(db);
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "mkdb: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
