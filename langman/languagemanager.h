#pragma once

#include "langman/vqlm_global.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <mutex>

class LanguageManager;

// The factory of the library: the program makes one (vqlm_create_handler)
// and asks it for the manager of its Language.mdb.
class VQLM_EXPORT LanguageManagerHandler {
public:
    // A new manager on which opening the database has been tried. The
    // manager comes back also when the database could not be opened: the
    // user has then seen why, and every lookup gives its default text.
    std::unique_ptr<LanguageManager> CreateLanguageManager(const QString &DBName);
};

// The translations of the program: the texts of Language.mdb in the language
// chosen, looked up by key, and the walk that translates a whole window.
//
// Language.mdb holds two tables. `Languages`: column 0 the key, then one
// column per language named by its display name; language i is column i + 1.
// `LanguageExclusions`: one column, the keys that are never translated. Keys
// compare without regard to letter case. A Null text means "no translation"
// (the default is used); an empty text is used as it is.
//
// Lookups (TranslateString) may come from any thread: the storage of a
// transfer or of a live acquisition words its errors on its own thread,
// while the user may choose another language. The table of the language
// is guarded, and a language change puts the new table in place at once.
// Everything else, the database connection included, belongs to the thread
// that created the manager: a key to collect that is looked up on another
// thread is added to the database on the manager's thread, by its events.
class VQLM_EXPORT LanguageManager : public QObject {
    Q_OBJECT
public:
    ~LanguageManager() override;
    LanguageManager(const LanguageManager &) = delete;
    LanguageManager &operator=(const LanguageManager &) = delete;

    // Key-collecting mode: a key that is looked up and not found is added to
    // `Languages` with its default text in the first language column. On at
    // creation when the host's command line holds "/VQLM:C".
    bool MakeDB() const { return makeDB_; }
    void setMakeDB(bool on) { makeDB_ = on; }

    // Whether the language list could be read (the program offers the
    // language choice only then).
    bool CanChangeLanguage() const { return languagesOpen_; }
    // Number of languages; 0 when the database could not be read.
    int LanguageCount() const;
    // The path of the database opened; "" when none could be.
    QString DatabaseName() const { return databaseName_; }
    // Display name of language i; "" outside 0 .. LanguageCount() - 1.
    QString Language(int i) const;

    // Selects a language and loads its translations. An index outside
    // 0 .. LanguageCount() - 1 selects language 0.
    void setLanguageIndex(int index);
    int LanguageIndex() const { return languageIndex_; }

    // The text of the key in the current language (the default when there is
    // none), with its placeholders "%1%", "%2%" ... filled from the arguments
    // and "%%" reduced to "%".
    Q_INVOKABLE QString TranslateString(const QString &key, const QString &defaultValue,
                                        const QVariantList &args = QVariantList());
    // The same for a text that is no key of the program (an error
    // description as a library words it), looked up as its own key: never
    // collected, whatever the key-collecting mode, which it leaves alone
    // for the lookups of other threads.
    QString TranslateUncollected(const QString &key, const QString &defaultValue,
                                 const QVariantList &args = QVariantList());
    // The same as TranslateString; *s holds the key on entry and receives the text with its
    // placeholders filled but "%%" not yet reduced.
    QString TranslateString(QString *s, const QString &defaultValue,
                            const QVariantList &args = QVariantList());

    // Translates a window (its caption and every control), a single control
    // (a widget, or a menu action) or, for any other object, each of its
    // children. `prefix` replaces the window name in the keys of a control.
    // See README.md for the key of every text.
    void Translate(QObject *x, const QString &prefix = QString());
    // Translate() on every member; a member that fails does not stop the rest.
    void TranslateCollection(const QList<QObject *> &x, const QString &prefix = QString());

    // Closes the database; afterwards every lookup gives its default. Runs
    // also when the manager is destroyed.
    void Class_Terminate();

    // The library's version, major.minor.revision.
    QString Version() const;

private:
    friend class LanguageManagerHandler;
    struct Text {
        QString text;
        bool null = true;
    };

    LanguageManager();

    void OpenLanguageDB(const QString &DBName);
    void LoadLanguage();
    bool KeyExists(const QString &key) const;
    QString GetTranslation(const QString &key, const QString &defaultValue, bool mayAdd);
    void collectKey(const QString &key, const QString &defaultValue);
    bool addKey(const QString &key, const QString &defaultValue);
    bool openConnection(bool readOnly);
    void closeConnection();

    // The window walk (windowwalk.cpp).
    void TranslateFormObject(QWidget *w);
    void TranslateControl(QObject *ctl, const QString &prefix);
    QString lookup(const QString &stem, const QString &shortStem, const QString &suffix,
                   const QString &current, bool mayAdd);

    const QString connection_;
    std::atomic<bool> makeDB_{false};
    bool databaseOpen_ = false;
    bool languagesOpen_ = false;
    bool readOnly_ = true;
    QString databaseName_; // the path of the last successful open
    QString path_;         // the file the connection is on
    int languageIndex_ = 0;

    QStringList columns_; // the columns of `Languages`, key column first

    // The table of the language, read by lookups of any thread.
    mutable std::mutex tableMutex_;
    bool translationsOpen_ = false;
    bool exclusionsOpen_ = false;
    QHash<QString, Text> translations_; // case-folded key -> text of the language
    QSet<QString> exclusions_;          // case-folded keys
};

// The factory, as the program obtains it from the library. The caller owns
// the handler (delete it, or wrap it in a std::unique_ptr).
extern "C" VQLM_EXPORT LanguageManagerHandler *vqlm_create_handler();
