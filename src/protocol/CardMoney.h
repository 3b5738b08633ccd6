#pragma once
// Money of the card and the top-up service is counted in whole cents; texts are made from the
// integer, never through floating point: 2550 gives "25.50", -5 gives "-0.05".
#include <QString>

#include <cstdint>
#include <optional>

namespace CardMoney {

[[nodiscard]] QString centsText(int64_t cents);
// "25.50元"
[[nodiscard]] QString yuanText(int64_t cents);
// A decimal yuan text with at most two decimals ("25.5", "25.50", "-3") to cents; nullopt otherwise.
[[nodiscard]] std::optional<int64_t> parseYuan(const QString& text);

}  // namespace CardMoney
