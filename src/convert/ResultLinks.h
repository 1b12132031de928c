#pragma once

#include "LinkRewrite.h"
#include "ReadBudget.h"
#include "StagedOutput.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QUrl>

namespace tallowmere {

// The links a deck's author wrote relative to the deck ("../Budget.xlsx"), by their keys as the
// source reaches them, each with the link a result at "output" is to hold instead: the same,
// seen from the package as a folder, as OpenDocument takes relative links ("../../Budget.xlsx"
// from a result beside the source). Only where the same relative link reaches the same file
// from the result (beside the source, or a tree that holds the file too): elsewhere, and for a
// file the deck also links to absolutely ("writtenAbsolute"), the office's absolute link to the
// file the source reached stays. Each file is compared once, on the budget's stop and clock.
QHash<QString, QString> relativeLinksFrom(const QString& source, const QString& output,
                                          const QStringList& written,
                                          const QStringList& writtenAbsolute = {},
                                          ReadBudget budget = {});

// Rewrites the staged result: its content and styles with those links changed, and each file
// of the program's own folders that the result would link to taken into the package (under
// Media/, named in the manifest, the links naming it there), so that the result holds all it
// shows. False when the result could not be rewritten: it stays as the office stored it.
bool rewriteResultLinks(StagedOutput& staged, QHash<QString, QString> links,
                        const QStringList& filesTakenIn, ReadBudget budget);

// Puts the picture (PNG) into the staged result as its preview image (Thumbnails/thumbnail.png,
// named in the manifest), for a result stored without one. False when the result could not be
// rewritten: it stays as it was.
bool addResultPreview(StagedOutput& staged, const QByteArray& png, ReadBudget budget);

} // namespace tallowmere
