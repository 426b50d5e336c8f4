#pragma once

#include <QtGlobal>

#include <functional>

// Runs the calling thread's events, deferred deletions included, until
// done() holds; false when it did not within limitMs. The limit only bounds
// a failure: a test waits for the condition, never for a time.
bool runEventsUntil(const std::function<bool()> &done, qint64 limitMs);
