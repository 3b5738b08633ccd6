#pragma once
// Traffic amounts for display.
#include <QString>

#include <cstdint>

namespace KKMyOrderUtil {
// Kilobytes as whole megabytes (1 MB = 1024 kB, half a megabyte and more rounds up); an
// amount below zero shows as "0".
[[nodiscard]] QString trafficConvert(int64_t kilobytes);
// "套餐一" .. "套餐二十" for rows 0..19, then "套餐21", "套餐22", ...
[[nodiscard]] QString orderLabel(int row);
}  // namespace KKMyOrderUtil
