#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running instance per program folder. The lock is held on the program
// folder itself, as long as the folder exists: no file of it is opened or
// made for it, so it works with a read-only folder and a second start opens
// nothing of the folder; a cleaner of the temporary folder cannot take it
// away, as it could a lock file there. It is a lock of the system on the
// open folder (flock), which only its own descriptor holds: another
// descriptor of the folder that the program opens and closes (a file
// dialog's listing) leaves it, and the system lets it go when the process
// ends, however it ends. Where the folder's file system locks nothing, a
// lock file in the system's temporary folder named after the program folder
// stands in, as before; a lock left there by a process that no longer runs
// is taken over.
class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock of the folder. True when this object holds it (also
    // when it already did, as after a database restore); false when another
    // running process (or another object) holds it.
    bool acquire(const QString &programFolder);
    bool isHeld() const;
    void release();

    // The lock file that stands in where the folder cannot be locked.
    static QString lockFileFor(const QString &programFolder);

private:
    int folder_ = -1;                 // the folder's descriptor, locked
    std::unique_ptr<QLockFile> file_; // the lock file standing in
    QString held_;                    // the folder held, as the system resolves it
};

// The lock of this program's run, held from start-up to the end.
InstanceLock &ProgramInstanceLock();
