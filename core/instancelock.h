#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running instance per program folder. The lock is a lock file in the
// system's temporary folder named after the program folder, so that it works
// with a read-only program folder; a lock left by a process that no longer
// runs is taken over.
class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock of the folder. True when this object holds it (also
    // when it already did, as after a database restore); false when another
    // running process holds it.
    bool acquire(const QString &programFolder);
    bool isHeld() const;
    void release();

    static QString lockFileFor(const QString &programFolder);

private:
    std::unique_ptr<QLockFile> lock_;
    QString path_;
};

// The lock of this program's run, held from start-up to the end.
InstanceLock &ProgramInstanceLock();
