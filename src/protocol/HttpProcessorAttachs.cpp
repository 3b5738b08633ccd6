/*
 * Builds the attachs header as a hand-written JSON object of coordinates, device id, visit type
 * and city. Every text value goes through jsonEscaped, and the whole is encoded as UTF-8 and then
 * Base64 for the header.
 */
#include "protocol/HttpProcessorAttachs.h"
#include "protocol/Conventions.h"

namespace HttpProcessorAttachs {

QString jsonEscaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString text(double lngReal, double latReal, const QString& imei, const QString& cityCode, const QString& cityName) {
    QString code = cityCode;
    // Underscores are removed from the city code, so "12_34" is sent as "1234".
    code.remove(QLatin1Char('_'));
    // Coordinates are written with six decimals and quoted as strings, for example 116.4 becomes
    // "116.400000".
    return QLatin1String("{\"lng\":\"") + QString::number(lngReal, 'f', 6) + QLatin1String("\",\"lat\":\"") +
           QString::number(latReal, 'f', 6) + QLatin1String("\",\"imei\":\"") + jsonEscaped(imei) +
           QLatin1String("\" ,\"visittype\":\"") + QString::number(Conventions::kVisitType) +
           QLatin1String("\",\"citycode\":\"") + jsonEscaped(code) + QLatin1String("\",\"cityname\":\"") +
           jsonEscaped(cityName) + QLatin1String("\"}");
}

QByteArray headerValue(double lngReal, double latReal, const QString& imei, const QString& cityCode,
                       const QString& cityName) {
    // Base64 keeps the header value ASCII whatever the city name contains.
    return text(lngReal, latReal, imei, cityCode, cityName).toUtf8().toBase64();
}

}  // namespace HttpProcessorAttachs
