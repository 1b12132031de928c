#pragma once

#include <QString>
#include <QStringList>

namespace tallowmere {

// What went wrong with one file, in the user's words. The checks below run before the office
// sees a file, so that the common causes read as what they are rather than as the office's
// internal error codes.
namespace failure_text {

QString notFound();
QString notAFile();
QString notReadable();
QString empty();
QString encrypted();
QString damaged(const QString& officeDetail);
QString notAPresentation(const QString& kind);
// Told from the file's own bytes, before an office is asked: "what" names what it is.
QString notPowerPoint(const QString& what);
// The stored result would refer to files inside the program's own folders (the links, as
// written) rather than hold them.
QString linksIntoOwnFolders(const QStringList& links);
QString outputFolderMissing(const QString& folder);
QString outputFolderNotWritable(const QString& folder);
QString diskFull(const QString& folder);
QString storeFailed(const QString& officeDetail);
QString invalidResult();
QString timedOut(int seconds);
QString officeStopped();
QString alreadyOpenDocument();
QString nameTooLong(const QString& output);
QString resultOfAnotherSource(const QString& output, const QString& otherSource);
// A file that came to the result's name meanwhile and records no source: not ours to replace.
QString notOurResult(const QString& output);
QString needsTooMuchMemory(long ceilingMiB);
// Anything else that ended a file's conversion (the program itself ran out of memory, say).
QString unexpected(const QString& what);
// The text of a crash or a time-out that came again on the second try.
QString twice(const QString& officeFailureText);

} // namespace failure_text

// The text for a store that failed: a full disk, or the office's own description.
QString storeFailureText(const QString& folder, const QString& officeDetail);

} // namespace tallowmere
