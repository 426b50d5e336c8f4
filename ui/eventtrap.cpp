#include "ui/eventtrap.h"
#include "core/app.h"
#include "core/errors.h"

#include <QWidget>

namespace {

// What the error record names as the procedure: the window the event was
// for (its object name, else its class).
QString procedureOf(QObject *receiver)
{
    QObject *named = receiver;
    if (auto *w = qobject_cast<QWidget *>(receiver))
        named = w->window();
    if (!named)
        return QStringLiteral("Event");
    const QString name = named->objectName().isEmpty()
                             ? QString::fromLatin1(named->metaObject()->className())
                             : named->objectName();
    return QStringLiteral("Event of %1").arg(name);
}

} // namespace

bool DeliverTrapped(QObject *receiver, const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const ProgramEnded &) {
        throw; // a test's end of the program
    } catch (...) {
        gErr = GetErrorInfo(std::current_exception(), procedureOf(receiver));
        sendErrorMessagge(QString());
        return true;
    }
}

TrappingApplication::TrappingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TrappingApplication::notify(QObject *receiver, QEvent *event)
{
    return DeliverTrapped(receiver, [&] { return QApplication::notify(receiver, event); });
}
