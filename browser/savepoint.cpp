#include "browser/savepoint.h"

SavePoint::SavePoint(const char *name) : name_(QString::fromLatin1(name))
{
    gDB.exec(QStringLiteral("SAVEPOINT ") + name_);
}

SavePoint::~SavePoint()
{
    if (done_)
        return;
    try {
        gDB.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
        gDB.exec(QStringLiteral("RELEASE SAVEPOINT ") + name_);
    } catch (...) {
    }
}

void SavePoint::release()
{
    gDB.exec(QStringLiteral("RELEASE SAVEPOINT ") + name_);
    done_ = true;
}
