// The layers of the sources, read from the files as they are: which folder
// includes which, what each folder's README says it may include, include
// cycles between folders and between units (a header with its .cpp), the Qt
// modules of the folders that have no window, and the headers each README
// names.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

// The layer order, lowest first. A folder may include only folders of a
// lower layer, and of those only the ones its README names after "May
// include:". Folders of one layer never include each other.
struct Layer {
    const char *folder;
    int level;
};
// clang-format off
const Layer kLayers[] = {
    {"platform", 0},
    {"quilink", 1}, {"langman", 1},
    {"analyser", 2},
    {"core", 3},
    {"evaluation", 4},
    {"live", 5},
    {"ui", 6},
    {"transfer", 7}, {"browser", 7}, {"measures", 7}, {"reports", 7}, {"liveui", 7},
    {"program", 8},
    {"tools", 9},
};
// clang-format on
// Folders above every layer: they may include what they test or measure,
// and nothing of the layers includes them.
const char *const kTopFolders[] = {"tests", "bench"};
constexpr int kTopLevel = 10;

QString sourceRoot()
{
    return QStringLiteral(CINDRAL_SOURCE_DIR);
}

int levelOf(const QString &folder)
{
    for (const Layer &l : kLayers)
        if (folder == QLatin1String(l.folder))
            return l.level;
    for (const char *top : kTopFolders)
        if (folder == QLatin1String(top))
            return kTopLevel;
    return -1;
}

QString topFolder(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, 0);
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

struct Include {
    QString written; // as the #include line writes it
    QString path;    // the file in the source tree it names; empty when none
    bool angled = false;
    int line = 0;
};

struct SourceFile {
    QString path; // relative to the source root: "core/database.cpp"
    QVector<Include> includes;
};

// A quoted include is looked up beside the including file first, then from
// the source root, as the compiler does with the project's include path.
QString resolve(const QString &root, const QString &file, const QString &written)
{
    const QString besides = QDir::cleanPath(QFileInfo(file).path() + QLatin1Char('/') + written);
    if (QFileInfo(root + QLatin1Char('/') + besides).isFile())
        return besides;
    const QString fromRoot = QDir::cleanPath(written);
    if (QFileInfo(root + QLatin1Char('/') + fromRoot).isFile())
        return fromRoot;
    return QString();
}

QVector<SourceFile> scanSources()
{
    static const QRegularExpression includeLine(
        QStringLiteral(R"(^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">])"),
        QRegularExpression::MultilineOption);
    const QString root = sourceRoot();
    QStringList folders;
    for (const Layer &l : kLayers)
        folders << QString::fromLatin1(l.folder);
    for (const char *top : kTopFolders)
        folders << QString::fromLatin1(top);

    QVector<SourceFile> files;
    for (const QString &folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder,
                        {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            SourceFile f;
            f.path = QDir(root).relativeFilePath(it.next());
            const QString text = readText(root + QLatin1Char('/') + f.path);
            auto m = includeLine.globalMatch(text);
            while (m.hasNext()) {
                const QRegularExpressionMatch match = m.next();
                Include inc;
                inc.written = match.captured(2).trimmed();
                inc.angled = match.captured(1) == QLatin1String("<");
                inc.line = int(text.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
                if (!inc.angled)
                    inc.path = resolve(root, f.path, inc.written);
                f.includes << inc;
            }
            files << f;
        }
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile &a, const SourceFile &b) { return a.path < b.path; });
    return files;
}

const QVector<SourceFile> &sources()
{
    static const QVector<SourceFile> files = scanSources();
    return files;
}

QString where(const SourceFile &f, const Include &inc)
{
    return f.path + QLatin1Char(':') + QString::number(inc.line) + QStringLiteral(" includes ")
           + (inc.angled ? QLatin1Char('<') : QLatin1Char('"')) + inc.written
           + (inc.angled ? QLatin1Char('>') : QLatin1Char('"'));
}

// The folder an include of a layer's file reaches: the top folder of the file
// it names, or of the path as written when the file is made by the build
// ("core/schemascript.cpp"); empty for a file of the build beside the
// includer (moc output).
QString reachedFolder(const Include &inc)
{
    if (!inc.path.isEmpty())
        return topFolder(inc.path);
    if (inc.written.contains(QLatin1Char('/')))
        return topFolder(inc.written);
    return QString();
}

// The README that states the rules of a file's folder: the nearest one up to
// the top folder that says what the folder may include.
struct Readme {
    QString path; // relative to the source root; empty when none
    bool statesIncludes = false;
    QStringList mayInclude; // the folders named after "May include:"
};

Readme readmeOf(const QString &folder)
{
    Readme r;
    const QString path = folder + QStringLiteral("/README.md");
    if (!QFileInfo(sourceRoot() + QLatin1Char('/') + path).isFile())
        return r;
    r.path = path;
    const QString text = readText(sourceRoot() + QLatin1Char('/') + path);
    const int at = int(text.indexOf(QLatin1String("May include:")));
    if (at < 0)
        return r;
    r.statesIncludes = true;
    // The sentence after the mark: up to its full stop.
    static const QRegularExpression stop(QStringLiteral(R"(\.(\s|$))"));
    const int start = at + int(qstrlen("May include:"));
    const int end = int(text.indexOf(stop, start));
    const QString sentence = text.mid(start, end < 0 ? -1 : end - start);
    static const QRegularExpression named(QStringLiteral("`([a-z]+)/`"));
    auto m = named.globalMatch(sentence);
    while (m.hasNext())
        r.mayInclude << m.next().captured(1);
    return r;
}

// The folders from a file's own up to its top folder, nearest first.
QStringList foldersUp(const QString &file)
{
    QStringList up;
    QString dir = QFileInfo(file).path();
    while (!dir.isEmpty() && dir != QLatin1String(".")) {
        up << dir;
        const int slash = int(dir.lastIndexOf(QLatin1Char('/')));
        dir = slash < 0 ? QString() : dir.left(slash);
    }
    return up;
}

Readme rulesOf(const QString &file)
{
    for (const QString &dir : foldersUp(file)) {
        const Readme r = readmeOf(dir);
        if (r.statesIncludes)
            return r;
    }
    return Readme();
}

bool isLayer(const QString &folder)
{
    const int level = levelOf(folder);
    return level >= 0 && level < kTopLevel;
}

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

TEST(Layers, TheScanSeesTheSources)
{
    ASSERT_TRUE(QFileInfo(sourceRoot() + QStringLiteral("/CMakeLists.txt")).isFile())
        << sourceRoot().toStdString();
    QSet<QString> seen;
    for (const SourceFile &f : sources())
        seen.insert(topFolder(f.path));
    for (const Layer &l : kLayers)
        EXPECT_TRUE(seen.contains(QString::fromLatin1(l.folder))) << l.folder;
    const auto database = std::find_if(sources().begin(), sources().end(), [](const SourceFile &f) {
        return f.path == QLatin1String("core/database.cpp");
    });
    ASSERT_NE(database, sources().end());
    EXPECT_TRUE(
        std::any_of(database->includes.begin(), database->includes.end(), [](const Include &inc) {
            return inc.path == QLatin1String("core/database.h");
        }));
}

// Every folder's README says what the folder may include, and names only
// folders of lower layers; a README of a folder inside a layer (one of the
// tools) holds it to the level of its layer.
TEST(Layers, EveryReadmeMayIncludeOnlyLowerLayers)
{
    QStringList faults;
    QSet<QString> readmes;
    for (const Layer &l : kLayers)
        readmes.insert(QString::fromLatin1(l.folder));
    for (const SourceFile &f : sources())
        if (isLayer(topFolder(f.path)))
            for (const QString &dir : foldersUp(f.path))
                if (readmeOf(dir).statesIncludes)
                    readmes.insert(dir);
    for (const QString &dir : readmes) {
        const Readme r = readmeOf(dir);
        if (r.path.isEmpty()) {
            faults << dir + QStringLiteral("/ has no README.md");
            continue;
        }
        if (!r.statesIncludes) {
            faults << r.path
                          + QStringLiteral(
                              " does not say what the folder may include (\"May include:\")");
            continue;
        }
        const int level = levelOf(topFolder(dir));
        for (const QString &allowed : r.mayInclude) {
            const int below = levelOf(allowed);
            if (below < 0 || below >= level)
                faults << r.path + QStringLiteral(" allows `") + allowed
                              + QStringLiteral("/`, which is not a lower layer");
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << joined(faults).toStdString();
}

TEST(Layers, EveryIncludeBetweenFoldersIsOneTheReadmeAllows)
{
    QStringList faults;
    for (const SourceFile &f : sources()) {
        const QString own = topFolder(f.path);
        if (!isLayer(own))
            continue;
        const Readme rules = rulesOf(f.path);
        for (const Include &inc : f.includes) {
            if (inc.angled)
                continue;
            const QString reached = reachedFolder(inc);
            if (reached.isEmpty() || reached == own || rules.mayInclude.contains(reached))
                continue;
            const int level = levelOf(reached);
            if (level < 0 || level >= levelOf(own))
                faults << where(f, inc) + QStringLiteral(": not a lower layer");
            else
                faults << where(f, inc) + QStringLiteral(": not named in ")
                              + (rules.path.isEmpty() ? own + QStringLiteral("/README.md")
                                                      : rules.path);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << joined(faults).toStdString();
}

// The include graph taken one way or another; a node that reaches itself
// again through others is in a cycle.
struct CycleCase {
    const char *name;
    // The node of a source file: its folder, or its unit (the path without
    // the extension, so that a header and its .cpp are one node).
    QString (*node)(const QString &path);
};

QString folderNode(const QString &path)
{
    return topFolder(path);
}

QString unitNode(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('.')));
}

void PrintTo(const CycleCase &c, std::ostream *os)
{
    *os << c.name;
}

class IncludeCycles : public ::testing::TestWithParam<CycleCase> {};

TEST_P(IncludeCycles, NoNodeReachesItselfAgain)
{
    const CycleCase c = GetParam();
    // node -> (node it reaches -> the include that makes the edge)
    QMap<QString, QMap<QString, QString>> edges;
    for (const SourceFile &f : sources()) {
        const QString from = c.node(f.path);
        for (const Include &inc : f.includes) {
            if (inc.path.isEmpty())
                continue;
            const QString to = c.node(inc.path);
            if (to != from && !edges[from].contains(to))
                edges[from].insert(to, where(f, inc));
        }
    }
    ASSERT_FALSE(edges.isEmpty());

    // Strongly connected components (Tarjan); each with more than one node
    // is a cycle.
    QHash<QString, int> index, low;
    QSet<QString> onStack;
    QStringList stack;
    int next = 0;
    QStringList faults;
    std::function<void(const QString &)> visit = [&](const QString &v) {
        index[v] = low[v] = next++;
        stack << v;
        onStack.insert(v);
        for (const QString &w : edges.value(v).keys()) {
            if (!index.contains(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.contains(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        QStringList component;
        QString w;
        do {
            w = stack.takeLast();
            onStack.remove(w);
            component << w;
        } while (w != v);
        if (component.size() < 2)
            return;
        component.sort();
        QStringList through;
        for (const QString &a : component)
            for (const QString &b : component)
                if (edges.value(a).contains(b))
                    through << QStringLiteral("  ") + edges.value(a).value(b);
        faults << QStringLiteral("cycle of ") + component.join(QStringLiteral(", "))
                      + QLatin1Char('\n') + joined(through);
    };
    for (const QString &v : edges.keys())
        if (!index.contains(v))
            visit(v);
    EXPECT_TRUE(faults.isEmpty()) << joined(faults).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Between, IncludeCycles,
                         ::testing::Values(CycleCase{"Folders", folderNode},
                                           CycleCase{"Units", unitNode}),
                         [](const ::testing::TestParamInfo<CycleCase> &info) {
                             return std::string(info.param.name);
                         });

// The Qt module of a <...> include: the module folder of Qt's headers that
// holds it ("QtWidgets" for <QComboBox>), Qt Core and Qt Gui first (Qt
// Widgets keeps copies of a few of their headers); empty for other headers.
QString qtModuleOf(const QString &written)
{
    static const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    static const QStringList modules = [] {
        QStringList m =
            QDir(headers).entryList({QStringLiteral("Qt*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const char *first : {"QtGui", "QtCore"}) {
            m.removeAll(QString::fromLatin1(first));
            m.prepend(QString::fromLatin1(first));
        }
        return m;
    }();
    const QString head = topFolder(written);
    if (modules.contains(head))
        return head;
    for (const QString &module : modules)
        if (QFileInfo(headers + QLatin1Char('/') + module + QLatin1Char('/') + written).isFile())
            return module;
    return QString();
}

struct ModuleCase {
    const char *name;
    const char *folder;
    bool headersOnly;      // only the folder's headers are held to it
    QStringList forbidden; // Qt modules none of its files includes
};

const QStringList kWidgetModules = {QStringLiteral("QtWidgets"), QStringLiteral("QtCharts"),
                                    QStringLiteral("QtPrintSupport"),
                                    QStringLiteral("QtOpenGLWidgets")};

void PrintTo(const ModuleCase &c, std::ostream *os)
{
    *os << c.name;
}

const QStringList kGuiSerialSql = {QStringLiteral("QtGui"), QStringLiteral("QtSerialPort"),
                                   QStringLiteral("QtSql")};

class QtModules : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(QtModules, AreNotIncludedWhereTheFolderHasNoUseForThem)
{
    ASSERT_EQ(qtModuleOf(QStringLiteral("QWidget")), QStringLiteral("QtWidgets"))
        << "Qt's headers are not where QLibraryInfo says";
    ASSERT_EQ(qtModuleOf(QStringLiteral("QString")), QStringLiteral("QtCore"));
    const ModuleCase c = GetParam();
    QStringList faults;
    int seen = 0;
    for (const SourceFile &f : sources()) {
        if (topFolder(f.path) != QLatin1String(c.folder)
            || (c.headersOnly && !f.path.endsWith(QLatin1String(".h"))))
            continue;
        ++seen;
        for (const Include &inc : f.includes) {
            if (!inc.angled)
                continue;
            const QString module = qtModuleOf(inc.written);
            if (c.forbidden.contains(module))
                faults << where(f, inc) + QStringLiteral(" (") + module + QLatin1Char(')');
        }
    }
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(faults.isEmpty()) << joined(faults).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, QtModules,
    ::testing::Values(
        // No window in the analyser library, the core, the evaluation and
        // the live acquisition.
        ModuleCase{"Analyser", "analyser", false, kWidgetModules},
        ModuleCase{"Core", "core", false, kWidgetModules},
        ModuleCase{"Evaluation", "evaluation", false, kWidgetModules},
        ModuleCase{"Live", "live", false, kWidgetModules},
        // The headers of the platform and of the language manager expose
        // Qt Core alone.
        ModuleCase{"PlatformHeaders", "platform", true, kWidgetModules + kGuiSerialSql},
        ModuleCase{"LangmanHeaders", "langman", true, kWidgetModules + kGuiSerialSql}),
    [](const ::testing::TestParamInfo<ModuleCase> &info) { return std::string(info.param.name); });

// Every header of a layer is named in its folder's README (the nearest one),
// by its name or by a path that ends in it.
TEST(Layers, EveryHeaderIsNamedInItsFoldersReadme)
{
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QHash<QString, QSet<QString>> namedIn; // README -> the names in backquotes
    QStringList faults;
    for (const SourceFile &f : sources()) {
        if (!isLayer(topFolder(f.path)) || !f.path.endsWith(QLatin1String(".h")))
            continue;
        QString readme;
        for (const QString &dir : foldersUp(f.path)) {
            if (QFileInfo(sourceRoot() + QLatin1Char('/') + dir + QStringLiteral("/README.md"))
                    .isFile()) {
                readme = dir + QStringLiteral("/README.md");
                break;
            }
        }
        if (readme.isEmpty()) {
            faults << f.path + QStringLiteral(": no README above it");
            continue;
        }
        if (!namedIn.contains(readme)) {
            QSet<QString> names;
            auto m = quoted.globalMatch(readText(sourceRoot() + QLatin1Char('/') + readme));
            while (m.hasNext())
                names.insert(m.next().captured(1));
            namedIn.insert(readme, names);
        }
        const QSet<QString> &names = namedIn[readme];
        const bool named = std::any_of(names.begin(), names.end(), [&](const QString &name) {
            return f.path == name || f.path.endsWith(QLatin1Char('/') + name);
        });
        if (!named)
            faults << f.path + QStringLiteral(" is not named in ") + readme;
    }
    EXPECT_TRUE(faults.isEmpty()) << joined(faults).toStdString();
}

} // namespace
