#include "ResultNames.h"

#include "OutputPath.h"
#include "PathHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace tallowmere {

namespace {

// Names the results of one group of sources that would share the wanted result (see
// assignOutputs).
void nameGroup(const QString& wanted, const QList<std::size_t>& members,
               std::vector<BatchJob>& jobs, const QSet<QString>& taken, int highest,
               const std::function<ExistingResult(const QString&)>& look, QStringList* notes)
{
    // The sources of the group in path order (the same source twice keeps one name), so
    // that the names do not depend on the order of the list.
    QStringList groupSources;
    for (const std::size_t member : members)
        groupSources.append(jobs[member].source);
    groupSources.sort();
    groupSources.removeDuplicates();
    const auto candidate = [&](int n) {
        return n == 1 ? wanted : withoutExtension(wanted) + QStringLiteral(" (%1).odp").arg(n);
    };
    QHash<int, ExistingResult> seen;
    const auto existing = [&](int n) -> const ExistingResult& {
        auto found = seen.find(n);
        if (found == seen.end())
            found = seen.insert(n, look(candidate(n)));
        return found.value();
    };
    const auto usable = [&](int n) { return n == 1 || !taken.contains(candidate(n)); };

    // A source keeps the name whose result records it; the others take, in path order,
    // the first name that is free, never one that records another source (in this list or
    // not) nor a file that is no result of ours.
    QHash<QString, int> named; // source -> n
    QSet<int> claimed;
    constexpr int MostNumbers = 10000;
    for (int n = 1, free = 0; n <= MostNumbers && named.size() < groupSources.size() &&
                              (free < groupSources.size() || n <= highest);
         ++n) {
        if (!usable(n))
            continue;
        const ExistingResult& result = existing(n);
        if (result.state == ExistingResult::State::Recorded &&
            groupSources.contains(result.recordedSource) &&
            !named.contains(result.recordedSource)) {
            named.insert(result.recordedSource, n);
            claimed.insert(n);
        }
        if (result.state == ExistingResult::State::Missing)
            ++free;
    }
    int next = 1;
    for (const QString& source : std::as_const(groupSources)) {
        if (named.contains(source))
            continue;
        while (next < MostNumbers && (!usable(next) || claimed.contains(next) ||
                                      existing(next).state != ExistingResult::State::Missing))
            ++next;
        named.insert(source, next);
        claimed.insert(next);
    }
    for (const std::size_t member : members)
        jobs[member].output = candidate(named.value(jobs[member].source));

    if (!notes)
        return;
    for (const QString& source : std::as_const(groupSources)) {
        const int n = named.value(source);
        if (n == 1)
            continue;
        const ExistingResult& first = existing(1);
        const QString holder = first.state == ExistingResult::State::Recorded
                                   ? first.recordedSource
                                   : named.key(1, QString());
        if (holder.isEmpty())
            notes->append(QStringLiteral("note: %1 is not a result of this program and is kept; "
                                         "%2 is written as %3")
                              .arg(wanted, source, candidate(n)));
        else if (groupSources.contains(holder) && holder != source)
            notes->append(QStringLiteral("note: %1 and %2 would both be written to %3; the "
                                         "second is written as %4")
                              .arg(holder, source, wanted, candidate(n)));
        else
            notes->append(QStringLiteral("note: %1 holds the result of %2; %3 is written as "
                                         "%4")
                              .arg(wanted, holder, source, candidate(n)));
    }
}

} // namespace

std::vector<BatchJob> assignOutputs(const QStringList& sources, const QString& outFolder,
                                    QStringList* notes, const OutputAssignment& assignment)
{
    std::vector<BatchJob> jobs;
    jobs.reserve(static_cast<std::size_t>(sources.size()));
    QHash<QString, QList<std::size_t>> byOutput; // wanted output -> the jobs that want it
    QSet<QString> taken;                         // every wanted name: never a numbered one
    const QDir root(assignment.treeRoot);
    for (const QString& source : sources) {
        const QString output =
            assignment.treeRoot.isEmpty()
                ? outputPath(source, !outFolder.isEmpty(), outFolder)
                : outputPath(
                      source, true,
                      QFileInfo(QDir(outFolder).filePath(root.relativeFilePath(source))).path());
        jobs.push_back({source, output});
        byOutput[jobs.back().output].append(jobs.size() - 1);
        taken.insert(jobs.back().output);
    }
    // What stands under a name may be anybody's file: looked at on the run's stop and clock.
    const std::function<ExistingResult(const QString&)> look =
        assignment.lookAtResult ? assignment.lookAtResult : [&](const QString& output) {
            return lookAtExistingResult(
                output, ReadBudget(assignment.stop, std::chrono::seconds(assignment.lookSeconds)));
        };
    // The highest number that a name "STEM (N).odp" in a folder has, by folder and stem: a
    // numbered result of a source may stand past names that are free by now. Each folder is
    // listed once.
    QHash<QString, QHash<QString, int>> numbered;
    const auto highestNumber = [&](const QString& wanted) {
        const QFileInfo info(wanted);
        auto folder = numbered.find(info.path());
        if (folder == numbered.end()) {
            folder = numbered.insert(info.path(), {});
            for (const QString& name :
                 QDir(info.path()).entryList({QStringLiteral("* (*).odp")}, QDir::Files)) {
                const qsizetype open = name.lastIndexOf(QStringLiteral(" ("));
                bool number = false;
                const int n = name.mid(open + 2, name.size() - open - 7).toInt(&number);
                if (number && n > 1) {
                    int& highest = (*folder)[name.left(open)];
                    highest = std::max(highest, n);
                }
            }
        }
        return folder->value(info.completeBaseName());
    };
    for (auto group = byOutput.cbegin(); group != byOutput.cend(); ++group) {
        if (assignment.stop.stop_requested())
            break;
        const QList<std::size_t>& members = group.value();
        if (assignment.decides &&
            std::none_of(members.cbegin(), members.cend(),
                         [&](std::size_t m) { return assignment.decides(jobs[m].source); }))
            continue; // no job of this run is in the group: its names are not needed
        nameGroup(group.key(), members, jobs, taken, highestNumber(group.key()), look, notes);
    }
    return jobs;
}

} // namespace tallowmere
