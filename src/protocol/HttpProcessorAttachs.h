#pragma once
// The "attachs" header: a JSON object text in a fixed key order, in Base64.
//   {"lng":"%f","lat":"%f","imei":"<id>" ,"visittype":"5","citycode":"<code>","cityname":"<name>"}
// The blank before the comma after "imei" is part of the form. Text values are JSON-escaped;
// underscores are removed from the city code.
#include <QByteArray>
#include <QString>

namespace HttpProcessorAttachs {

[[nodiscard]] QString jsonEscaped(const QString& value);
[[nodiscard]] QString text(double lngReal, double latReal, const QString& imei, const QString& cityCode,
                           const QString& cityName);
// Base64 (RFC 4648 alphabet) of the text's UTF-8 bytes.
[[nodiscard]] QByteArray headerValue(double lngReal, double latReal, const QString& imei, const QString& cityCode,
                                     const QString& cityName);

}  // namespace HttpProcessorAttachs
