#pragma once
// Reads a decimal number from text as QString::toDouble does (blanks around it allowed), without
// its general machinery for the common form: an optional sign, at most 15 digits and an
// optional fraction ("24.479834", "-118.1"). Such a number is an integer over a power of ten
// that doubles hold exactly, so one division gives the correctly rounded value. Any other form
// (exponents, more digits, inf) goes through QStringView::toDouble. Stateless.
#include <QStringView>

#include <optional>

namespace DecimalText {

[[nodiscard]] std::optional<double> parse(QStringView text);

}  // namespace DecimalText
