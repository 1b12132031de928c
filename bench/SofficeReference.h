#pragma once

#include <QString>
#include <QStringList>

// The reference the conversion benchmarks measure against: LibreOffice's own converter,
// `soffice --headless --convert-to odp --outdir OUT FILES`, with a profile of its own.
// Returns the wall time in nanoseconds.
qint64 runSofficeConverter(const QString& profile, const QString& outDir, const QStringList& files);

// How many .odp files a folder holds.
int odpCount(const QString& folder);

// Copies the presentations of a folder (the shared real decks) into a new folder, writable, so
// that nothing is ever written beside the originals. Returns the copies' paths.
QStringList copyDecks(const QString& from, const QString& into);
