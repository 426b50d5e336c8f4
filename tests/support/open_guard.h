#pragma once

#include <QString>
#include <QStringList>

// The guard against opens of the database engine's files. While it is on,
// every open that code of this process other than the engine makes of a
// file the engine has open at that moment (a database, its log, its shared
// memory, its journal, a backup being written) is recorded, whoever made
// it: the program's own code, Qt's file and print dialogs, image readers,
// completers, a platform theme. Such a descriptor, once closed, drops every
// lock the engine holds on the file for the whole process: the engine's
// locks are POSIX record locks, which belong to the process, not to the
// descriptor that took them.
//
// It sees what the code really does: the calls that open a file by name
// (open, openat and their variants, creat, fopen) and close go to the test
// program itself before the C library, as the dynamic linker gives a
// program's own definitions precedence over a library's; the engine's own
// calls are told by the library they come from. It is cheap: an open or a
// close costs a comparison while the guard is off, and a look at the few
// files the engine has open while it is on.
//
// The test main switches it on for every case run on the private desktop
// (CINDRAL_TEST_DESKTOP=x11, tests/README.md) or with CINDRAL_TEST_OPEN_GUARD=1,
// and fails a case during which an open was seen; a test switches it on
// itself with an OpenGuard.
namespace openguard {

// On and off nest: the guard is on while more switchOn() than switchOff()
// were made.
void switchOn();
void switchOff();
bool isOn();

// The opens seen while the guard was on since the last call, each as the
// path given to the call and the library that made it ("/.../Gas.mdb-shm
// by libQt6Core.so.6"); they are forgotten.
QStringList takeSeen();

// Whether the engine has the file open now (through any name of it).
bool engineHasOpen(const QString &path);

// Switches the guard on for each case when the test program was asked to,
// and fails a case during which an open was seen. Called by the test main.
void installCaseCheck();

} // namespace openguard

// The guard on while the object lives: seen() gives (and forgets) the opens
// so far; any left at its end are a test failure.
class OpenGuard {
public:
    OpenGuard();
    ~OpenGuard();
    OpenGuard(const OpenGuard &) = delete;
    OpenGuard &operator=(const OpenGuard &) = delete;

    QStringList seen();
};
