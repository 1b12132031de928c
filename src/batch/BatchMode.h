#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tallowmere {

class OfficeSuite;

// True when the command line asks for the console (batch conversion, help, version, or any
// option, which batch mode then checks) rather than the window.
bool wantsConsole(const QStringList& arguments);

struct BatchOptions
{
    // Makes the office of one worker; the real one unless a test gives another.
    std::function<std::unique_ptr<OfficeSuite>(int timeoutSeconds)> makeOffice;
    // Where progress, failures and the summary go, a line at a time; standard error unless
    // a test gives another.
    std::function<void(const QString& line)> report;
    // Told, from the thread that watches for signals, once the first one has stopped the run
    // (so that a test knows when the stop has been asked).
    std::function<void(int signal)> interrupted;
};

inline constexpr int ExitConverted = 0;
inline constexpr int ExitSomeFailed = 1;
inline constexpr int ExitUsage = 2;
// Nothing failed, but strict mode took some decks' warnings for losses.
inline constexpr int ExitLosses = 3;

// tallowmere --convert [options] FILE|FOLDER...; see --help. Needs a QCoreApplication. Returns
// the exit status: 0 every file converted or up to date, 1 some failed, 2 usage, 128 + the
// signal's number when SIGINT or SIGTERM interrupted it.
int runBatch(const QStringList& arguments, const BatchOptions& options = {});

} // namespace tallowmere
