/*
 * Copies a default fuel table from a separate database file into an empty tabFuels on the first
 * run, then offers the fuels window. FirstRunFuels() drives it: the stored flag decides whether to
 * copy, the language index picks the table, and loadDefaultFuels() reads the rows and inserts them
 * in one transaction. Reading and inserting both take their columns from fuelColumns(), so a value
 * keeps its place from one table to the other. The flag is written last, and a failed copy returns
 * before that.
 */
#include "browser/firstrunfuels.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/language.h"
#include "core/translate.h"
#include "langman/languagemanager.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kAlreadyRun = QStringLiteral("AlreadyRun");

// The columns of tabFuels, in its order; the tables of Fuels.mdb have the same.
const QStringList &fuelColumns()
{
    static const QStringList columns = {
        QStringLiteral("Fuel number"), QStringLiteral("Fuel name"), QStringLiteral("Formula type"),
        QStringLiteral("Park1"),       QStringLiteral("Park2"),     QStringLiteral("Parkl"),
        QStringLiteral("Parco2max"),   QStringLiteral("Parfgj"),    QStringLiteral("Parkgross"),
        QStringLiteral("Parknet"),     QStringLiteral("Parh"),      QStringLiteral("Parmh2o"),
        QStringLiteral("ParQgross"),   QStringLiteral("ParQnet")};
    return columns;
}

QString columnList()
{
    // Names such as "Fuel number" hold a blank and must be quoted to stand in a statement.
    QStringList quoted;
    for (const QString &c : fuelColumns())
        quoted << sqlName(c);
    return quoted.join(QStringLiteral(", "));
}

// Every row of a table of the fuels file, read through a connection of its own.
QList<QVariantList> readFuelsTable(const QString &fuelsFile, const QString &tableName)
{
    Database fuels(QStringLiteral("Fuels.mdb"));
    // The destructor closes the file on every way out, also when a missing table or column raises.
    // The query below is declared later and so ends before the connection closes.
    struct Closer {
        Database &db;
        ~Closer() { db.close(); }
    } closer{fuels};
    fuels.open(fuelsFile);
    // Checked first: SQLite would read a quoted name it does not know as a text.
    const QStringList present = fuels.columns(tableName);
    if (present.isEmpty())
        raiseError(kErrDatabase, QStringLiteral("Cannot find the table '%1' in '%2'")
                                     .arg(tableName, fuelsFile), QStringLiteral("Database"));
    for (const QString &c : fuelColumns())
        if (!present.contains(c, Qt::CaseInsensitive))
            raiseError(kErrDatabase, QStringLiteral("Cannot find the column '%1' of '%2' in '%3'")
                                         .arg(c, tableName, fuelsFile), QStringLiteral("Database"));
    QList<QVariantList> rows;
    QSqlQuery q = fuels.exec(QStringLiteral("SELECT %1 FROM %2").arg(columnList(), sqlName(tableName)));
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < fuelColumns().size(); ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

bool isFirstRun()
{
    // A missing key reads as "0" and is a first run; a text that is no number is not.
    bool ok = false;
    const int stored = platform::settings::read(kOptions, kAlreadyRun, QStringLiteral("0"))
                           .trimmed()
                           .toInt(&ok);
    return ok && quint8(stored) == 0;
}

bool askFirstRun()
{
    const QString text = T(QStringLiteral("msg_FirstRun"),
                           QStringLiteral("This is the first Time you run this application. "
                                          "It's raccomanded that you download the fuel before use "
                                          "the program. Do you want to download the Fuels Now ?"));
    return platform::showMessage(text, platform::Icon::None, platform::Buttons::YesNo,
                                 platform::Answer::Yes)
           == platform::Answer::Yes;
}

} // namespace

QString DefaultFuelsTable(int languageIndex)
{
    switch (languageIndex) {
    case 1:
        return QStringLiteral("tabFuelsIta");
    case 2:
        return QStringLiteral("tabFuelsFr");
    default:
        return QStringLiteral("tabFuelsEng");
    }
}

bool loadDefaultFuels(const QString &fuelsFile, const QString &tableName)
{
    Transaction t(gDB);
    if (gDB.value(QStringLiteral("SELECT COUNT(*) FROM tabFuels")).toLongLong() > 0)
        return false;
    // The source is read to its end before the first insert, so a missing table or column shows up
    // while tabFuels is still untouched.
    const QList<QVariantList> rows = readFuelsTable(fuelsFile, tableName);
    const QString insert = insertSql(QStringLiteral("tabFuels"), fuelColumns());
    for (const QVariantList &row : rows)
        gDB.exec(insert, row);
    t.commit();
    return true;
}

void FirstRunFuels(const std::function<void()> &showFuelsWindow, const QuestionRunner &askWhen)
{
    if (isFirstRun()) {
        bool loaded = false;
        try {
            // Without a language manager index 0 is used, which means tabFuelsEng.
            const int language = gLM ? gLM->LanguageIndex() : 0;
            loaded = loadDefaultFuels(platform::programFile(QStringLiteral("Fuels.mdb")),
                                      DefaultFuelsTable(language));
        } catch (const platform::Error &) {
            gErr = GetErrorInfo(std::current_exception(),
                                QStringLiteral("Private Sub loadDefaultFuels(tableName As String)"));
            sendErrorMessagge(QString());
            return; // still a first run: the next load tries again
        }
        // loaded is false when tabFuels already had fuels; then nothing is asked, but the flag is
        // still written below.
        if (loaded && showFuelsWindow) {
            // Captured by copy: askWhen may keep the question and run it after this function has
            // returned, when the parameter may be gone.
            auto question = [showFuelsWindow] {
                if (askFirstRun())
                    showFuelsWindow();
            };
            if (askWhen)
                askWhen(question);
            else
                question();
        }
    }
    // Does not depend on the answer: No, or a question still to be asked, counts as already run.
    platform::settings::write(kOptions, kAlreadyRun, QStringLiteral("1"));
}
