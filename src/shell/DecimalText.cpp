/*
 * Parses decimal text by trying simple's exact path first and falling back to Qt's conversion of
 * the trimmed text for any form simple refuses. Each result or failure therefore comes from
 * exactly one of the two paths.
 */
#include "shell/DecimalText.h"

#include <cstdint>

namespace DecimalText {

namespace {

// Every entry up to 1e22 is exactly representable as a double, so a division by one of them adds
// only the division's own rounding.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxDigits = 15;   // below 2^53

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

std::optional<double> simple(QStringView text) {
    qsizetype i = 0, n = text.size();
    while (i < n && isBlank(text[i].unicode())) ++i;
    while (n > i && isBlank(text[n - 1].unicode())) --n;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false, before = false, after = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            (point ? after : before) = true;
            // For "0.05": the leading 0 is skipped, the 0 after the point only raises fraction to
            // 1, and 5 raises it to 2, giving 5 / 1e2.
            if (mantissa == 0 && c == u'0') {   // leading zeros take no digit
                if (point) ++fraction;
                continue;
            }
            // Only non-zero-led digits count, so a sixteenth one gives up and the mantissa stays
            // below 10^15, which converts to a double exactly.
            if (++digits > kMaxDigits) return std::nullopt;
            mantissa = mantissa * 10 + (c - u'0');
            if (point) ++fraction;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // For "-0.050": the sign is taken, mantissa is 50 and fraction is 3, so the result is -50 /
    // 1e3.
    if (!before || (point && !after) || fraction > 22) return std::nullopt;   // "5." and ".5" go the long way
    const double v = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    return negative ? -v : v;
}

}  // namespace

std::optional<double> parse(QStringView text) {
    if (const auto v = simple(text)) return v;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace DecimalText
