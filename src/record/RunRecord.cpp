/*
 * Gives a file record its status word and finds a record by its source. fileRecordOf recognises
 * these same words, so a word changed here must change there too.
 */
#include "RunRecord.h"

namespace tallowmere {

QString FileRecord::status() const
{
    switch (listing) {
    case Listing::Skipped:
        return QStringLiteral("skipped");
    case Listing::Planned:
        // Other planned outcomes go on to the words for ended files, so a planned failure says
        // "failed".
        if (outcome.status == FileOutcome::Status::Converted)
            return QStringLiteral("to-convert");
        break;
    case Listing::Ended:
        break;
    }
    switch (outcome.status) {
    case FileOutcome::Status::Converted:
        return QStringLiteral("converted");
    case FileOutcome::Status::UpToDate:
        return QStringLiteral("up-to-date");
    case FileOutcome::Status::Failed:
        return QStringLiteral("failed");
    case FileOutcome::Status::NotStarted:
    case FileOutcome::Status::Stopped:
        break;
    }
    return QStringLiteral("not-done");
}

const FileRecord* RunRecord::fileOf(const QString& source) const
{
    // The first match wins, and the pointer holds only while the list is unchanged.
    for (const FileRecord& file : files)
        if (file.source == source)
            return &file;
    return nullptr;
}

} // namespace tallowmere
