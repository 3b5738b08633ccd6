/*
 * Holds the user-centre address and the carrier number as function-local statics. They start at
 * the header defaults and are replaced by the setters; the getters return copies.
 */
#include "shell/ServiceSettings.h"

#include <QRegularExpression>

namespace ServiceSettings {

namespace {
QUrl& userCenter() {
    static QUrl address(QStringLiteral("http://") + QLatin1String(kDefaultUserCenter));
    return address;
}
QString& carrierNumber() {
    static QString number = QString::fromLatin1(kDefaultCarrierNumber);
    return number;
}
}  // namespace

void setUserCenterAddress(const QUrl& address) { userCenter() = address; }
QUrl userCenterAddress() { return userCenter(); }

void setCarrierServiceNumber(const QString& number) { carrierNumber() = number; }
QString carrierServiceNumber() { return carrierNumber(); }

bool isServiceNumber(const QString& text) {
    // Anchored at both ends, so the whole text must be 3 to 20 digits: "10086" matches, "+10086"
    // and "12" do not.
    static const QRegularExpression re(QStringLiteral("^\\d{3,20}$"));
    return re.match(text).hasMatch();
}

}  // namespace ServiceSettings
