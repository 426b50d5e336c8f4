/*
 * Turns caught exceptions into error records and shows the program's message boxes. A failure
 * recorded in gErr waits there until sendErrorMessagge builds a text from it, empties the record
 * and opens the box. The warning, information and question boxes work from their arguments alone
 * and leave gErr untouched. raiseError starts the other end of the path: it throws the
 * platform::Error whose fields GetErrorInfo later copies out.
 */
#include "core/errors.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "platform/error.h"

#include <new>

ErrRecord gErr;

ErrRecord GetErrorInfo(std::exception_ptr error, const QString &procedure)
{
    ErrRecord r;
    r.Procedure = procedure;
    // No exception gives Number 0, which callers read as success, though Procedure is already
    // filled in.
    if (!error)
        return r;
    // Rethrowing is how the type behind the pointer is found. The handler order matters:
    // std::bad_alloc derives from std::exception and has to come before it, and ProgramEnded would
    // otherwise end up in the catch-all and be recorded.
    try {
        std::rethrow_exception(error);
    } catch (const ProgramEnded &) {
        throw;
    } catch (const platform::Error &e) {
        r.Number = e.number();
        r.Description = e.description();
        r.Source = e.source();
        r.HelpContext = e.helpContext();
        r.HelpFile = e.helpFile();
    } catch (const std::bad_alloc &) {
        r.Number = 7;
        r.Description = QStringLiteral("Out of memory");
        r.Source = QStringLiteral("Cindral");
    } catch (const std::exception &e) {
        r.Number = kErrFailure;
        r.Description = QString::fromUtf8(e.what());
        r.Source = QStringLiteral("Cindral");
    } catch (...) {
        // Description stays empty here because sendErrorMessagge has its own wording for
        // kErrGeneric.
        r.Number = kErrGeneric;
        r.Source = QStringLiteral("Cindral");
    }
    return r;
}

namespace {

// A text holding an apostrophe is never used as a translation key. A message
// the program passes is one of its keys; a recorded description is a text of
// the run (often the database engine's own words).
QString translatedOrAsIs(const QString &text, bool isDescription)
{
    if (text.contains(QLatin1Char('\'')))
        return text;
    return isDescription ? TRuntimeText(text) : T(text, text);
}

} // namespace

void sendErrorMessagge(const QString &message)
{
    QString shown;
    // A given message takes precedence over the recorded error, yet the record is cleared below in
    // either case.
    if (!message.isEmpty()) {
        shown = translatedOrAsIs(message, false);
    } else {
        // Number 0 and kErrNoMessage leave shown null, so no box opens for them.
        switch (gErr.Number) {
        case 0:
        case kErrNoMessage:
            break;
        case kErrGeneric:
            shown = T(QStringLiteral("err_GenericError"), QStringLiteral("Undefined Error"))
                    + QStringLiteral("\r\n")
                    + T(QStringLiteral("err_ErrorInProcedure"), QStringLiteral("In Procedure"))
                    + QLatin1Char(' ') + gErr.Procedure;
            break;
        default:
            // Untranslated, a Description of "Disk failure" with the Procedure "Save" reads "Disk
            // failure", then "In Procedure Save" on the next line.
            shown = translatedOrAsIs(gErr.Description, true) + QStringLiteral("\r\n")
                    + T(QStringLiteral("err_ErrorInProcedure"), QStringLiteral("In Procedure"))
                    + QLatin1Char(' ') + gErr.Procedure;
            break;
        }
    }
    // Clear the record before the box: a handler that runs while the box is
    // open must not see this error as still pending.
    gErr = ErrRecord();
    // The test is for null, not empty: null means that no text was chosen at all.
    if (!shown.isNull())
        platform::showMessage(shown, platform::Icon::Critical);
}

void ShowErrorMsg(const QString &text, const QString &title)
{
    // The full stop is added here, so callers pass the text without one: "File not found" is shown
    // as "File not found."
    platform::showMessage(text + QLatin1Char('.'), platform::Icon::Exclamation,
                          platform::Buttons::Ok, platform::Answer::Ok,
                          title.isEmpty() ? T(QStringLiteral("Error message"),
                                              QStringLiteral("Error message"))
                                          : title);
}

void ShowInfoMsg(const QString &text, const QString &title)
{
    platform::showMessage(text + QLatin1Char('.'), platform::Icon::Information,
                          platform::Buttons::Ok, platform::Answer::Ok,
                          title.isEmpty()
                              ? T(QStringLiteral("Information"), QStringLiteral("Information"))
                              : title);
}

bool AskConfirm(const QString &text, const QString &defaultAnswer)
{
    const QString shown = text + QStringLiteral(".\r\n\r\n")
                          + T(QStringLiteral("Areyousure"), QStringLiteral("Are you sure ?"));
    // Whatever is not "yes" in some letter case, an empty string included, makes No the default,
    // so a stray Enter does not confirm.
    const platform::Answer def = defaultAnswer.toUpper() == QLatin1String("YES")
                                     ? platform::Answer::Yes
                                     : platform::Answer::No;
    return platform::showMessage(shown, platform::Icon::Question, platform::Buttons::YesNo, def,
                                 T(QStringLiteral("request"), QStringLiteral("Request")))
           == platform::Answer::Yes;
}

void raiseError(qint32 number, const QString &description, const QString &source)
{
    // The default source matches the one GetErrorInfo gives to exceptions that carry none.
    throw platform::Error(number, description,
                          source.isEmpty() ? QStringLiteral("Cindral") : source);
}
