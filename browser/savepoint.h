#pragma once

#include "core/database.h"

// A unit of work on gDB that is written all or nothing, whether or not a
// transaction is already open (a savepoint nests inside one). Outside one
// it begins a transaction of its own as a writer (Database::begin), so that
// it waits for another program's lock from its first statement on, reads
// included. Rolled back unless released.
class SavePoint {
public:
    explicit SavePoint(const char *name);
    ~SavePoint();
    SavePoint(const SavePoint &) = delete;
    SavePoint &operator=(const SavePoint &) = delete;
    void release();

private:
    QString name_;
    bool ownsTransaction_ = false;
    bool done_ = false;
};
