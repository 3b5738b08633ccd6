/*
 * Converts between integer cents and yuan texts without floating point: formatting splits the
 * magnitude into yuan and two-digit cents, and parsing checks the whole form first.
 */
#include "protocol/CardMoney.h"

#include <QRegularExpression>

namespace CardMoney {

QString centsText(int64_t cents) {
    const bool negative = cents < 0;
    // Magnitude in unsigned arithmetic, so the most negative value does not overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    // Example: -123456 gives magnitude 123456, so "-", 1234, "56": "-1234.56".
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString yuanText(int64_t cents) { return centsText(cents) + QStringLiteral("元"); }

std::optional<int64_t> parseYuan(const QString& text) {
    // At most 12 integer digits keep digits * 100 + 99 far inside int64_t.
    static const QRegularExpression form(QStringLiteral("^(-?)(\\d{1,12})(?:\\.(\\d{1,2}))?$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    QString fraction = m.captured(3);
    while (fraction.size() < 2) fraction += QLatin1Char('0');
    const int64_t cents = m.captured(2).toLongLong() * 100 + fraction.toLongLong();
    return m.captured(1).isEmpty() ? cents : -cents;
}

}  // namespace CardMoney
