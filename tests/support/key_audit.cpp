#include "tests/support/key_audit.h"
#include "tests/support/test_folder.h"

#include "core/language.h"
#include "platform/dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

KeyAuditPause::KeyAuditPause() : manager_(gLM)
{
    if (manager_) {
        was_ = manager_->MakeDB();
        manager_->setMakeDB(false);
    }
}

KeyAuditPause::~KeyAuditPause()
{
    if (manager_)
        manager_->setMakeDB(was_);
}

ScopedLanguageManager::ScopedLanguageManager(LanguageManager *manager) : previous_(gLM)
{
    gLM = manager;
}

ScopedLanguageManager::ScopedLanguageManager(std::unique_ptr<LanguageManager> manager)
    : previous_(gLM), owned_(std::move(manager))
{
    gLM = owned_.get();
}

ScopedLanguageManager::~ScopedLanguageManager()
{
    gLM = previous_;
}

namespace {

// A box while the audit sets itself up is a fault of the set-up, never a
// question for a person.
class NoDialogs : public platform::DialogService {
public:
    platform::Answer message(const platform::MessageRequest &request) override
    {
        ADD_FAILURE() << "[key audit] message box while opening Language.mdb: "
                      << request.text.toStdString();
        return platform::Answer::Ok;
    }
    QString openFileName(const platform::FileRequest &) override { return QString(); }
    QString saveFileName(const platform::FileRequest &) override { return QString(); }
};

class KeyAudit;
KeyAudit *g_audit = nullptr;

class KeyAudit : public ::testing::Environment {
public:
    KeyAudit() { g_audit = this; }
    ~KeyAudit() override { g_audit = nullptr; }

    void SetUp() override
    {
        const QString shipped = builtAppDir() + QStringLiteral("/Language.mdb");
        if (!QFileInfo(shipped).isFile()) {
            ADD_FAILURE() << "[key audit] " << shipped.toStdString() << " is not built";
            return;
        }
        dir_ = std::make_unique<QTemporaryDir>();
        const QString copy = dir_->filePath(QStringLiteral("Language.mdb"));
        if (!QFile::copy(shipped, copy)) {
            ADD_FAILURE() << "[key audit] cannot copy " << shipped.toStdString();
            return;
        }
        copy_ = copy;
        QFile::setPermissions(copy_, QFile::permissions(copy_) | QFileDevice::WriteOwner);
        install();
    }

    // After every test: the audit manager is gLM again, in English. A test
    // that ran start-up replaced (and released) it: its keys were collected
    // until then, and a new audit manager over the same copy takes over, so
    // that no test depends on what an earlier one left behind.
    void restore()
    {
        if (copy_.isEmpty())
            return;
        if (gLM != manager_.data()) {
            if (gLM)
                ReleaseLanguageManager(); // the test's own
            if (manager_)
                gLM = manager_;
            else
                install();
        }
        if (manager_ && manager_->LanguageIndex() != 0)
            manager_->setLanguageIndex(0);
    }

    void TearDown() override
    {
        if (copy_.isEmpty())
            return;
        // A test that ran start-up may have replaced (and released) the
        // audit manager: the keys collected until then are still reported.
        if (gLM && gLM == manager_)
            ReleaseLanguageManager();
        delete manager_.data();
        report();
    }

private:
    void install()
    {
        NoDialogs guard;
        platform::setDialogs(&guard);
        std::unique_ptr<LanguageManagerHandler> factory(vqlm_create_handler());
        std::unique_ptr<LanguageManager> manager = factory->CreateLanguageManager(copy_);
        platform::setDialogs(nullptr);
        manager->setMakeDB(true);
        manager_ = manager.release();
        gLM = manager_;
    }

    // Keys of the copy without an Italian or a French text: those the run
    // added (the shipped file has all three languages for every key).
    void report()
    {
        const QString connection = QStringLiteral("key-audit");
        QStringList missing;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(copy_);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QSqlQuery q(db);
            if (!db.open() || !q.exec(QStringLiteral("SELECT * FROM Languages"))) {
                ADD_FAILURE() << "[key audit] cannot read " << copy_.toStdString();
            } else if (q.record().count() < 4) {
                ADD_FAILURE() << "[key audit] Language.mdb lacks a language column";
            } else {
                while (q.next()) {
                    if (!q.value(2).isNull() && !q.value(3).isNull())
                        continue;
                    missing << QStringLiteral("  \"%1\" (English: \"%2\")")
                                   .arg(q.value(0).toString(), q.value(1).toString());
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        if (!missing.isEmpty())
            ADD_FAILURE() << "[key audit] keys used by this run that data/lang does not translate:\n"
                          << missing.join(QLatin1Char('\n')).toStdString()
                          << "\nAdd them to data/lang/<area>.lang with en, it and fr (see "
                             "data/lang/README.md), or pause the audit with KeyAuditPause "
                             "where a test uses made-up keys on purpose.";
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString copy_;
    QPointer<LanguageManager> manager_;
};

// Puts the audit manager back after every test.
class AuditRestorer : public ::testing::EmptyTestEventListener {
public:
    explicit AuditRestorer(KeyAudit *audit) : audit_(audit) {}
    void OnTestEnd(const ::testing::TestInfo &) override { audit_->restore(); }

private:
    KeyAudit *audit_;
};

} // namespace

void reinstateAuditLanguageManager()
{
    if (g_audit)
        g_audit->restore();
}

void installKeyAudit()
{
    auto *audit = new KeyAudit;
    ::testing::AddGlobalTestEnvironment(audit);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AuditRestorer(audit));
}
