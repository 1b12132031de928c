#pragma once

#include "RunRecord.h"

#include <QDir>
#include <QJsonObject>
#include <QStringList>

namespace tallowmere {

class PagePictures;

// The outcome of a row: its report status, or "converted-with-losses" where strict mode marked
// its warnings.
QString rowStatus(const FileRecord& file);
// Where the row's outcome comes in the page's order, what needs acting on first: "failed",
// "converted-with-losses", "warned" (converted with warnings), "converted", "up-to-date",
// "to-convert", "skipped", "not-done".
int outcomeRank(const QString& status, bool warned);
// "Converted with warnings".
QString outcomeText(const QString& status, bool warned);

// The kinds of the row's warnings, each once, in the order met.
QStringList warningKinds(const FileRecord& file);

// A source's row as the page's script draws it (the number-th of the page, which names its
// pictures): its name, the result's path from the page, its outcome, what happened (the reason
// of a failure or a skip, the warnings with their slides), what the source held against what the
// result holds, the slides shown side by side and the first slide of source and result, as
// pictures written into the page's folder within their bounds. Its folder is the page's to say.
QJsonObject pageRow(const FileRecord& file, qint64 number, const QDir& pageFolder,
                    PagePictures& pictures);

} // namespace tallowmere
