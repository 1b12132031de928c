#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace tallowmere {

class OfficeSuite;
struct BatchJob;

// True when the command line asks for the console (batch conversion, help or version)
// rather than the window.
bool wantsConsole(const QStringList& arguments);

// The jobs for these sources: results into the folder (when given) or beside each source.
// A result that another of the batch would already write is renamed "name (2).odp" and so
// on; a note says so.
std::vector<BatchJob> assignOutputs(const QStringList& sources, const QString& outFolder,
                                    QStringList* notes);

struct BatchOptions
{
    // Makes the office of one worker; the real one unless a test gives another.
    std::function<std::unique_ptr<OfficeSuite>(int timeoutSeconds)> makeOffice;
    // Where progress, failures and the summary go, a line at a time; standard error unless
    // a test gives another.
    std::function<void(const QString& line)> report;
};

// tallowmere --convert [--out DIR] [--ext EXT] [--jobs N] [--timeout SECONDS] FILE|FOLDER...
// Needs a QCoreApplication. Returns the exit status: 0 all converted, 1 some failed, 2 usage.
int runBatch(const QStringList& arguments, const BatchOptions& options = {});

} // namespace tallowmere
