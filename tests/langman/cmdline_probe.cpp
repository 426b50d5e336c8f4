// Creates a language manager in a process of its own, so that the tests can
// give it a real command line. Prints what the manager made of it:
//   args=|a|b          the arguments (element 0 first)
//   makedb=1           key-collecting mode at creation
//   boxes=1            message boxes shown at creation
//   created=0          whether the database file exists afterwards
// The database path comes from $VQLM_PROBE_DB.
#include "langman/languagemanager.h"
#include "langman/parameters.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

class CountingDialogs : public platform::DialogService {
public:
    int boxes = 0;
    platform::Answer message(const platform::MessageRequest &) override
    {
        ++boxes;
        return platform::Answer::Ok;
    }
    QString openFileName(const platform::FileRequest &) override { return QString(); }
    QString saveFileName(const platform::FileRequest &) override { return QString(); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CountingDialogs dialogs;
    platform::setDialogs(&dialogs);
    const QString db = qEnvironmentVariable("VQLM_PROBE_DB");
    std::unique_ptr<LanguageManagerHandler> factory(vqlm_create_handler());
    std::unique_ptr<LanguageManager> lm = factory->CreateLanguageManager(db);
    std::printf("args=%s\n", Parameters::GetCommandLine().join(QLatin1Char('|')).toUtf8().constData());
    std::printf("makedb=%d\n", lm->MakeDB() ? 1 : 0);
    std::printf("boxes=%d\n", dialogs.boxes);
    std::printf("created=%d\n", QFileInfo::exists(db) ? 1 : 0);
    platform::setDialogs(nullptr);
    return 0;
}
