#pragma once

#include "FileList.h"

#include <QIcon>

namespace tallowmere {

// The mark beside a row for where it stands in the last run: a shape of its own for each state
// as well as a colour (so that no one needs to tell colours apart), drawn with a light rim so
// that it stays visible on a selected row's highlight, and the same when selected.
//   Waiting: hollow grey circle; Converting: blue triangle pointing right; Converted: green
//   disc with a tick; ConvertedWithWarnings: dark yellow triangle with "!"; Failed: red square
//   with a cross; NotConverted: orange hollow square.
QIcon rowMark(FileList::RowState state);

// The marks in words, for the list's tooltip.
inline constexpr const char* RowMarkLegend =
    "Marks: hollow circle waiting, triangle pointing right converting, disc with a tick "
    "converted, triangle with ! converted with warnings, square with a cross failed, hollow "
    "square not converted.";

} // namespace tallowmere
