#pragma once

#include <QString>
#include <QtGlobal>
#include <stop_token>

namespace tallowmere {

// How much work a presentation gives an office, in bytes of an ordinary deck: its size, and
// for each chart as much again as a deck of ChartWork bytes. A chart costs the office far more
// than its bytes (it builds a chart model and draws the chart's picture): on the shared test
// decks one 1.4 MB deck with 31 charts takes a quarter of the time of all twenty. Charts are
// counted in Office Open XML decks (their chart parts); other files count by size alone.
inline constexpr qint64 ChartWork = 160 * 1024;
// A stop ends the look (the deck counts by its size).
qint64 expectedWork(const QString& path, qint64 size, std::stop_token stop = {});

} // namespace tallowmere
