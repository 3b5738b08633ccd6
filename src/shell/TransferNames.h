#pragma once
// Names of a journey plan's legs: the stops where the lines are changed and the line names,
// the newer fields first and the older ones when those are absent or empty. Stateless.
#include "protocol/Transfer.h"

#include <QString>

namespace TransferNames {

// startChangeStationName when present and not empty, otherwise changeStationName.
[[nodiscard]] QString getStartChangeStationName(const Transfer& transfer);
// endChangeStationName when present and not empty, otherwise changeStationName.
[[nodiscard]] QString getEndChangeStationName(const Transfer& transfer);
// startRouteNumberNew when present and not empty, otherwise the old form's line number.
[[nodiscard]] QString getStartRouteNumber(const Transfer& transfer);
[[nodiscard]] QString getEndRouteNumber(const Transfer& transfer);

// The line number an older line-name text carries: the text before its first bracket
// ("(", "（", "[", "【"), trimmed, as in "B1路(火车东站-武林广场)" -> "B1路"; the whole
// trimmed text when nothing stands before the bracket.
[[nodiscard]] QString getRouteNumberFrmOldRoute(const QString& oldRoute);

}  // namespace TransferNames
