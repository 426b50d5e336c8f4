#include "browser/savepoint.h"
#include "platform/error.h"

SavePoint::SavePoint(const char *name) : name_(QString::fromLatin1(name))
{
    if (!gDB.inTransaction()) {
        gDB.begin();
        ownsTransaction_ = true;
        return;
    }
    gDB.exec(QStringLiteral("SAVEPOINT ") + name_);
}

SavePoint::~SavePoint()
{
    if (done_)
        return;
    try {
        if (ownsTransaction_) {
            gDB.rollback();
            return;
        }
        gDB.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
        gDB.exec(QStringLiteral("RELEASE SAVEPOINT ") + name_);
    } catch (const platform::Error &) {
        // Only a connection that is gone, or a transaction the engine has
        // already rolled back, refuses this: the work is undone either way,
        // and the failure that left the savepoint open is the one in flight.
    }
}

void SavePoint::release()
{
    if (ownsTransaction_)
        gDB.commit();
    else
        gDB.exec(QStringLiteral("RELEASE SAVEPOINT ") + name_);
    done_ = true;
}
