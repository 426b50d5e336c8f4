#pragma once

#include <QString>

// Conditions of the disk under a program folder that the system's
// administrator can make and a test cannot fake with permission bits (which
// the administrator passes over): a small disk that fills up, a folder that
// nothing can be written in, a file that nobody may change. Each needs
// rights a test may lack (to mount a file system, to set a file's immutable
// flag); it then says why, and the test skips. Everything is undone when
// the object goes.

// A small disk (a file system in memory of `bytes` bytes) mounted on a new
// folder `path`.
class SmallDisk {
public:
    SmallDisk(const QString &path, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    // Mounted; else why not.
    bool ready() const { return whyNot_.isEmpty(); }
    const QString &whyNot() const { return whyNot_; }
    const QString &path() const { return path_; }

    // Takes up every byte left on the disk, until freeSpace().
    bool fill();
    void freeSpace();

private:
    QString path_;
    QString whyNot_;
};

// A folder made read-only where it is (mounted over itself read-only): its
// files read as before; nothing in it can be written, made or removed.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool ready() const { return whyNot_.isEmpty(); }
    const QString &whyNot() const { return whyNot_; }

private:
    QString path_;
    QString whyNot_;
    bool bound_ = false;
};

// A file that nobody may change, remove or rename (its immutable flag set);
// its folder stays writable.
class UnchangeableFile {
public:
    explicit UnchangeableFile(const QString &path);
    ~UnchangeableFile();
    UnchangeableFile(const UnchangeableFile &) = delete;
    UnchangeableFile &operator=(const UnchangeableFile &) = delete;

    bool ready() const { return whyNot_.isEmpty(); }
    const QString &whyNot() const { return whyNot_; }

private:
    QString path_;
    QString whyNot_;
};
