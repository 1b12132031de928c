#pragma once

#include <QString>

namespace tallowmere::test {

// What must happen in a process with no thread but its own (signals aimed at the process, a
// child started with a given signal mask, another user id) runs in a fresh process of this test
// program rather than in a fork of it: forking a process with threads and going on in the child
// is unsafe. The test runs again there, alone, with a role; it does the work its role names.

// In a process started by expectPassesInFreshProcess, the role it was given; empty otherwise.
QString freshProcessRole();
// What the test's own process gave along (a folder, say).
QString freshProcessData();
// Runs the current test again, alone, in a new process of this test program with this role and
// data, and expects it to pass (its output is shown when it does not).
void expectPassesInFreshProcess(const QString& role, const QString& data = {});

} // namespace tallowmere::test
