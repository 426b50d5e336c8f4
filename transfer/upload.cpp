/*
 * Decides whether selected boilers may go to the analyser and builds what is sent.
 * CheckUploadSelection tests the selection as a whole, and PlanUpload turns it into a memory image
 * plus the list of boilers without an analyser type, which BindBoilers later fills in.
 * AnalysesNotDownloaded and ConfirmOverwriting protect the analyses the upload would replace.
 * Every refusal leaves as a platform::Error, so a normal return means the step was passed.
 */
#include "transfer/upload.h"

#include "analyser/codec.h"
#include "analyser/imagebuilder.h"
#include "analyser/models.h"
#include "analyser/records.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/plantids.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "platform/error.h"

namespace {

const QString kSource = QStringLiteral("Cindral");

// The selection's rows key the plant column with its table name, the boiler column without.
const QString kPlantField = QStringLiteral("tabPlants.Plant ID");
const QString kBoilerField = QStringLiteral("Boiler ID");

QString plantOf(const DataRow &row)
{
    return row.value(kPlantField).toString();
}

QString boilerOf(const DataRow &row)
{
    return row.value(kBoilerField).toString();
}

// "Plant: P-1, boiler: B-1", the line that names the boiler of a refusal.
QString boilerLine(const QString &plant, const QString &boiler)
{
    return T(QStringLiteral("msg_UploadBoiler"), QStringLiteral("Plant: %1%, boiler: %2%"),
             {plant, boiler});
}

// Shows the reason and ends the upload with it.
[[noreturn]] void refuse(qint32 number, const QString &reason)
{
    // This opens a message box, so whatever can refuse has to run on the window thread.
    platform::showMessage(reason, platform::Icon::Exclamation, platform::Buttons::Ok);
    throw platform::Error(number, reason, kSource);
}

[[noreturn]] void refuseMissing(const QString &plant, const QString &boiler)
{
    refuse(kErrBoilerMissing,
           T(QStringLiteral("noPlantIdFound"), QStringLiteral("Plant Configuration Error."))
               + QLatin1Char('.') + QLatin1Char('\n') + boilerLine(plant, boiler));
}

// A code the analyser keeps as it is: what a download reads back (up to 16
// characters of the analyser's code page) is the code itself.
bool keptWhole(const QString &code)
{
    // The length limit is inclusive. The conversion to the analyser's bytes and back must give the
    // same text, so a character its code page lacks fails the comparison.
    return code.size() <= kTagTextChars && !code.contains(QChar(0))
           && analyserText(analyserBytes(code)) == code;
}

// The analyser type a boiler is bound to (0: none), from its tabGenerators
// row; *found tells whether the row exists.
QVariant boundType(Database &db, const QString &plant, const QString &boiler, bool *found)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT \"InstrumentID\" FROM tabGenerators "
                                         "WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ?"),
                          {plant, boiler});
    *found = q.next();
    // A missing row and a NULL type both become 0 through toInt, so only *found tells them apart.
    return *found ? q.value(0) : QVariant();
}

// A byte field of a selected boiler: empty or out of 0 to 255 cannot be
// written, as the analyser's record holds one byte.
quint8 byteField(const DataRow &row, const char *field)
{
    const QString name = QString::fromLatin1(field);
    const QVariant v = row.value(name);
    // Added to each error below, so that the message names the field and the boiler to correct.
    const QString where = QStringLiteral(" (%1 of plant %2, boiler %3)")
                              .arg(name, plantOf(row), boilerOf(row));
    // Tested before the conversion, because a null numeric value could convert to 0 and pass as a
    // real entry.
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        throw platform::Error(94, QStringLiteral("Invalid use of Null") + where, kSource);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw platform::Error(AnalyserCodec::ErrTypeMismatch, QStringLiteral("Type mismatch") + where,
                              kSource);
    // Rounding comes before the range test: 255.4 becomes 255 and passes, while 255.5 becomes 256
    // and overflows.
    const long long n = qRound64(d);
    if (n < 0 || n > 255)
        throw platform::Error(AnalyserCodec::ErrOverflow, QStringLiteral("Overflow") + where, kSource);
    return quint8(n);
}

QString textField(const DataRow &row, const char *field)
{
    return row.value(QString::fromLatin1(field)).toString();
}

} // namespace

// Stops at the first boiler that fails. The analyser's type plays no part here; PlanUpload
// compares it.
void CheckUploadSelection(const QVector<DataRow> &boilers, int maxTags, Database &db)
{
    if (boilers.size() > maxTags)
        refuse(kErrTooManyBoilers, T(QStringLiteral("ToomanyGen"),
                                     QStringLiteral("Too many Boilers selected for this instrument")));
    for (const DataRow &row : boilers) {
        // Both codes are tested, since analyses held by the analyser are later matched to the
        // database by plant and boiler.
        for (const QString &code : {plantOf(row), boilerOf(row)})
            if (!keptWhole(code))
                refuse(kErrCodeRefused,
                       T(QStringLiteral("msg_UploadCodeRefused"),
                         QStringLiteral("The code \"%1%\" is longer than 16 characters or holds "
                                        "characters the instrument cannot keep: the instrument "
                                        "would give back another code. Change it before sending."),
                         {code}));
        bool found = false;
        boundType(db, plantOf(row), boilerOf(row), &found);
        if (!found)
            refuseMissing(plantOf(row), boilerOf(row));
    }
}

// Looks each boiler up again, so one deleted since the check is still refused. A refusal or a bad
// field in any row ends the whole plan, and no image is built.
UploadPlan PlanUpload(const QVector<DataRow> &boilers, const QString &operatorName,
                      quint8 typeCode, Database &db)
{
    UploadPlan plan;
    QList<TagValues> tags;
    for (const DataRow &row : boilers) {
        const QString plant = plantOf(row);
        const QString boiler = boilerOf(row);
        bool found = false;
        const QVariant bound = boundType(db, plant, boiler, &found);
        if (!found)
            refuseMissing(plant, boiler);
        const int boundCode = bound.toInt();
        // Type 0 or NULL means not bound yet: such a boiler fits any analyser and is noted for
        // BindBoilers. For a bound one only the family has to agree, so a different type of the
        // same family is accepted and its binding stays.
        if (boundCode == 0)
            plan.unbound << qMakePair(plant, boiler);
        else if (isSecondFamily(quint8(boundCode)) != isSecondFamily(typeCode))
            refuse(kErrFamilyMismatch,
                   T(QStringLiteral("invalidIDinstr"),
                     QStringLiteral("The Tag  selected isn't compatible with the instrument "
                                    "connected to PC. To use this instrument, choose another Tag "
                                    "or create a new one."))
                       + QLatin1Char('.') + QLatin1Char('\n') + boilerLine(plant, boiler));

        // Fields not assigned below keep the values newVisitTag gives them.
        TagValues t = newVisitTag();
        t.plant = plant;
        t.boiler = boiler;
        t.shortName = textField(row, "Short Name");
        t.shortAddress = textField(row, "Short Address");
        t.shortCity = textField(row, "Short City");
        t.telephone = textField(row, "Telephone");
        t.operatorName = operatorName;
        // A missing text above becomes an empty string, but these four throw when empty, not
        // numeric or out of range.
        t.leakType = byteField(row, "Leak Test - Plant type");
        t.leakLength = byteField(row, "Leak Test - Length");
        t.leakDiameter = byteField(row, "Leak Test - Diameter");
        t.fuel = byteField(row, "Fuel");
        tags << t;
    }
    plan.image = visitTagImage(tags);
    return plan;
}

// Returns the held analyses that have no matching group in the database, in the order they were
// given.
QList<HeldAnalysis> AnalysesNotDownloaded(const QList<HeldAnalysis> &held, Database &db)
{
    QList<HeldAnalysis> pending;
    if (held.isEmpty())
        return pending;
    // Found as a download finds the plant and the boiler it stores under.
    const IdIndex plants = IdIndex::ofPlants(db);
    for (const HeldAnalysis &h : held) {
        // An invalid date or an unknown plant gives no value, which carries through the boiler
        // lookup and leaves the analysis pending. What cannot be matched is thus asked about, not
        // silently overwritten.
        const std::optional<QString> plant =
            h.startingDate.isValid() ? plants.find(h.plant) : std::nullopt;
        const std::optional<QString> boiler =
            plant ? IdIndex::ofBoilers(db, *plant).find(h.boiler) : std::nullopt;
        // The query uses the ids found in the database, not the analyser's own text. The starting
        // date must match too, so an earlier stored visit of the same boiler does not count as
        // this one.
        const bool stored =
            boiler
            && db.value(QStringLiteral("SELECT 1 FROM tabGroups WHERE \"Plant ID\" = ? AND "
                                       "\"Boiler ID\" = ? AND \"Starting date\" = ? LIMIT 1"),
                        {*plant, *boiler, toDbDate(h.startingDate)})
                   .isValid();
        if (!stored)
            pending << h;
    }
    return pending;
}

// Returns only when the user agrees. An empty list is not tested for and would still bring up the
// question, so call this only when something is pending.
void ConfirmOverwriting(const QList<HeldAnalysis> &pending)
{
    QStringList lines;
    for (const HeldAnalysis &h : pending)
        lines << boilerLine(h.plant, h.boiler);
    const QString question =
        T(QStringLiteral("msg_UploadPending"),
          QStringLiteral("The instrument holds analyses not yet downloaded. Sending replaces them:"))
        + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    // Thrown directly and not through refuse, as the user has just answered and needs no second
    // message box.
    if (!AskConfirm(question, QStringLiteral("NO")))
        throw platform::Error(kErrUploadDeclined,
                              T(QStringLiteral("msg_UploadDeclined"),
                                QStringLiteral("Sending cancelled: nothing was written to the "
                                               "instrument")),
                              kSource);
}

// Touches only the boilers the plan found unbound, so existing bindings stay as they are. The type
// code should be the one given to PlanUpload. No transaction is opened here: undoing a partial run
// is up to the caller's.
void BindBoilers(const UploadPlan &plan, quint8 typeCode, Database &db)
{
    for (const auto &b : plan.unbound)
        db.exec(QStringLiteral("UPDATE tabGenerators SET \"InstrumentID\" = ? "
                               "WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ?"),
                {int(typeCode), b.first, b.second});
}
