// The build's rule for Gas.mdb and the shipped chart settings, run in a
// scratch build of its own: the program folder gets the file when it has
// none, and one that is there (the user's data) is never replaced or written,
// whatever the build changes.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content, bool append = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate)))
        return false;
    return f.write(content) == content.size();
}

// Which file a path names now: a file written again under the same name is
// another one.
ino_t fileIdentity(const QString &path)
{
    struct stat s {};
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_ino : 0;
}

// Runs statements on a database file, as the program would; the rows of the
// first column of the last statement's result.
QStringList onDatabase(const QString &path, const QStringList &statements)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rule"));
        db.setDatabaseName(path);
        if (!db.open())
            return {QStringLiteral("cannot open ") + path};
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                return {q.lastError().text()};
            rows.clear();
            while (q.next())
                rows << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rule"));
    return rows;
}

// A small project that makes Gas.mdb with the build's own rule, from a copy
// of the schema and of the database tool.
class DatabaseRule : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        QDir().mkpath(source());
        ASSERT_TRUE(QFile::copy(QStringLiteral(CINDRAL_SOURCE_DIR "/data/gas_schema.sql.in"), schema()));
        QFile::setPermissions(schema(), QFile::permissions(schema()) | QFileDevice::WriteOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(CINDRAL_MKDB), tool()));
        ASSERT_TRUE(writeFile(shippedChartFile(), "shipped 1"));
        writeProject(QStringLiteral("1.0.0"));
        ASSERT_TRUE(run({QStringLiteral("-S"), source(), QStringLiteral("-B"), build(),
                         QStringLiteral("-G"), QStringLiteral(CINDRAL_CMAKE_GENERATOR),
                         QStringLiteral("-DCMAKE_MAKE_PROGRAM=" CINDRAL_MAKE_PROGRAM)}));
    }

    QString source() const { return scratch.filePath(QStringLiteral("source")); }
    QString build() const { return scratch.filePath(QStringLiteral("build")); }
    QString schema() const { return source() + QStringLiteral("/gas_schema.sql.in"); }
    QString tool() const { return source() + QStringLiteral("/mkdb"); }
    QString userDatabase() const { return build() + QStringLiteral("/app/Gas.mdb"); }
    QString freshDatabase() const { return build() + QStringLiteral("/data/Gas.mdb"); }
    QString shippedChartFile() const { return source() + QStringLiteral("/standard.cfg"); }
    QString userChartFile() const { return build() + QStringLiteral("/app/Resource/standard.cfg"); }

    void writeProject(const QString &version)
    {
        const QByteArray text =
            "cmake_minimum_required(VERSION 3.25)\n"
            "project(DatabaseRule VERSION " + version.toUtf8() + " LANGUAGES NONE)\n"
            "add_executable(mkdb IMPORTED)\n"
            "set_target_properties(mkdb PROPERTIES IMPORTED_LOCATION ${CMAKE_SOURCE_DIR}/mkdb)\n"
            "include(\"" CINDRAL_SOURCE_DIR "/data/UserFiles.cmake\")\n"
            "cindral_gas_database(gas_database\n"
            "  SCHEMA ${CMAKE_SOURCE_DIR}/gas_schema.sql.in\n"
            "  FRESH ${CMAKE_BINARY_DIR}/data/Gas.mdb\n"
            "  PROGRAM_FOLDER ${CMAKE_BINARY_DIR}/app\n"
            "  MAKER mkdb)\n"
            "cindral_user_file(chart_file\n"
            "  SOURCE ${CMAKE_SOURCE_DIR}/standard.cfg\n"
            "  COPY ${CMAKE_BINARY_DIR}/data/standard.cfg\n"
            "  PROGRAM_FILE ${CMAKE_BINARY_DIR}/app/Resource/standard.cfg)\n";
        ASSERT_TRUE(writeFile(source() + QStringLiteral("/CMakeLists.txt"), text));
    }

    bool run(const QStringList &arguments)
    {
        QProcess cmake;
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(CINDRAL_CMAKE_COMMAND), arguments);
        const bool done = cmake.waitForFinished(110000);
        const QByteArray output = cmake.readAll();
        EXPECT_TRUE(done && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0)
            << arguments.join(QLatin1Char(' ')).toStdString() << "\n" << output.toStdString();
        return done && cmake.exitCode() == 0;
    }
    bool buildAll() { return run({QStringLiteral("--build"), build()}); }

    QTemporaryDir scratch;
};

} // namespace

// Plant added in the program, then the sources change and the project is
// built again: the plant stays, the database file is not even rewritten.
TEST_F(DatabaseRule, ABuildKeepsTheUsersDatabaseWhateverChanged)
{
    ASSERT_TRUE(buildAll());
    ASSERT_TRUE(QFileInfo::exists(userDatabase()));
    EXPECT_EQ(onDatabase(userDatabase(), {QStringLiteral("SELECT \"Database version\" FROM tabVersion")}),
              QStringList{"1.0.0"});
    onDatabase(userDatabase(), {QStringLiteral("INSERT INTO tabPlants (\"Plant ID\", \"Name\") "
                                               "VALUES ('P1', 'Rossi')")});
    const QByteArray stored = contentOf(userDatabase());
    const ino_t storedFile = fileIdentity(userDatabase());

    enum Fresh { MadeAgain, Kept, Either };
    const struct {
        const char *change;
        std::function<void()> make;
        Fresh fresh; // what becomes of the database the build made
    } steps[] = {
        {"a comment line added to the schema",
         [this] { ASSERT_TRUE(writeFile(schema(), "\n-- a note\n", true)); },
         MadeAgain},
        {"a new version of the program",
         [this] { writeProject(QStringLiteral("1.0.1")); }, MadeAgain},
        {"the database tool built again",
         [this] {
             QFile f(tool());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
         },
         MadeAgain},
        {"nothing", [] {}, Kept},
        {"the build cleaned",
         [this] {
             ASSERT_TRUE(run({QStringLiteral("--build"), build(), QStringLiteral("--target"),
                              QStringLiteral("clean")}));
         },
         Either},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.change);
        const ino_t freshBefore = fileIdentity(freshDatabase());
        s.make();
        ASSERT_TRUE(buildAll());
        if (s.fresh != Either) {
            EXPECT_EQ(fileIdentity(freshDatabase()) != freshBefore, s.fresh == MadeAgain);
        }
        EXPECT_TRUE(contentOf(userDatabase()) == stored) << "the user's database was changed";
        EXPECT_EQ(fileIdentity(userDatabase()), storedFile);
        EXPECT_FALSE(QFileInfo::exists(userDatabase() + QStringLiteral("-wal")));
    }
    EXPECT_EQ(onDatabase(freshDatabase(), {QStringLiteral("SELECT \"Database version\" FROM tabVersion")}),
              QStringList{"1.0.1"});
    EXPECT_EQ(onDatabase(userDatabase(), {QStringLiteral("SELECT \"Plant ID\" FROM tabPlants")}),
              QStringList{"P1"});
}

// Whatever stands under the name is the user's: the build leaves it.
TEST_F(DatabaseRule, AnythingNamedGasMdbIsLeftAsItIs)
{
    ASSERT_TRUE(buildAll());
    QDir().mkpath(build() + QStringLiteral("/elsewhere"));
    const struct {
        const char *what;
        std::function<void(const QString &)> put;
    } cases[] = {
        {"a file that is no database", [](const QString &p) { ASSERT_TRUE(writeFile(p, "not a database")); }},
        {"an empty file", [](const QString &p) { ASSERT_TRUE(writeFile(p, QByteArray())); }},
        {"a link to a disk not mounted now",
         [this](const QString &p) {
             ASSERT_TRUE(QFile::link(build() + QStringLiteral("/elsewhere/gone/Gas.mdb"), p));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(userDatabase()));
        c.put(userDatabase());
        const QByteArray before = contentOf(userDatabase());
        const QString linkTarget = QFileInfo(userDatabase()).symLinkTarget();
        ASSERT_TRUE(writeFile(schema(), "\n-- changed\n", true));
        ASSERT_TRUE(buildAll());
        EXPECT_TRUE(contentOf(userDatabase()) == before);
        EXPECT_EQ(QFileInfo(userDatabase()).symLinkTarget(), linkTarget);
        EXPECT_FALSE(QFileInfo::exists(build() + QStringLiteral("/elsewhere/gone/Gas.mdb")));
    }
}

// A program folder without a database gets one as the schema makes it.
TEST_F(DatabaseRule, AFolderWithoutDatabaseGetsAFreshOne)
{
    ASSERT_TRUE(buildAll());
    onDatabase(userDatabase(), {QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P1')")});
    writeProject(QStringLiteral("2.0.0"));
    ASSERT_TRUE(buildAll());
    ASSERT_TRUE(QFile::remove(userDatabase()));
    ASSERT_TRUE(buildAll());
    EXPECT_TRUE(contentOf(userDatabase()) == contentOf(freshDatabase()));
    EXPECT_EQ(onDatabase(userDatabase(), {QStringLiteral("SELECT \"Database version\" FROM tabVersion")}),
              QStringList{"2.0.0"});
    EXPECT_EQ(onDatabase(userDatabase(), {QStringLiteral("SELECT COUNT(*) FROM tabPlants")}),
              QStringList{"0"});
    EXPECT_EQ(QDir(build() + QStringLiteral("/app")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Gas.mdb"});
}

// The shipped chart settings: the user may save over them, and a new shipped
// file never replaces what was saved; a folder without the file gets the
// newest.
TEST_F(DatabaseRule, AChartFileTheUserSavedOverIsKept)
{
    ASSERT_TRUE(buildAll());
    EXPECT_EQ(contentOf(userChartFile()), QByteArray("shipped 1"));
    ASSERT_TRUE(writeFile(userChartFile(), "the user's own"));
    ASSERT_TRUE(writeFile(shippedChartFile(), "shipped 2"));
    ASSERT_TRUE(buildAll());
    EXPECT_EQ(contentOf(userChartFile()), QByteArray("the user's own"));
    ASSERT_TRUE(QFile::remove(userChartFile()));
    ASSERT_TRUE(buildAll());
    EXPECT_EQ(contentOf(userChartFile()), QByteArray("shipped 2"));
}
