#pragma once

#include <QPointer>

#include <memory>

class LanguageManager;

// The key audit (see data/lang/README.md): every test executable runs with a
// language manager in key-collecting mode over a temporary copy of the built
// Language.mdb, installed as gLM by the shared test main. Keys that the run
// looks up and the shipped file lacks are collected, and the run fails at its
// end listing them.

// Keys looked up while an object of this class lives are not collected: for
// tests that deliberately use keys the program does not have.
class KeyAuditPause {
public:
    KeyAuditPause();
    ~KeyAuditPause();
    KeyAuditPause(const KeyAuditPause &) = delete;
    KeyAuditPause &operator=(const KeyAuditPause &) = delete;

private:
    QPointer<LanguageManager> manager_;
    bool was_ = false;
};

// Installs another manager as gLM (nullptr: none) for its lifetime, then puts
// the previous one back. The given manager is not owned, or owned when passed
// as a unique_ptr. Keys looked up through it are not audited.
class ScopedLanguageManager {
public:
    explicit ScopedLanguageManager(LanguageManager *manager);
    explicit ScopedLanguageManager(std::unique_ptr<LanguageManager> manager);
    ~ScopedLanguageManager();
    ScopedLanguageManager(const ScopedLanguageManager &) = delete;
    ScopedLanguageManager &operator=(const ScopedLanguageManager &) = delete;

private:
    LanguageManager *previous_;
    std::unique_ptr<LanguageManager> owned_;
};

// Start-up replaces gLM with a manager of its own and releases the one before
// (the audit's). The audit puts its manager back, in English, after every
// test; a fixture that needs it back earlier (in its TearDown, before other
// state is restored) calls this.
void reinstateAuditLanguageManager();

// Registers the audit with GoogleTest (the shared test main does this).
void installKeyAudit();
