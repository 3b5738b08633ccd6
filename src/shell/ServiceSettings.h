#pragma once
// Addresses and numbers of the account and data-traffic services, set once by the wiring
// (command line) and read by the screens. Main thread only.
#include <QString>
#include <QUrl>

namespace ServiceSettings {

inline constexpr char kDefaultUserCenter[] = "127.0.0.1:8099";
inline constexpr char kDefaultCarrierNumber[] = "10086";

// The user centre's base address (scheme, host, port), e.g. http://127.0.0.1:8099.
void setUserCenterAddress(const QUrl& address);
[[nodiscard]] QUrl userCenterAddress();

// The carrier's service number that package applications are texted to (never from a reply).
void setCarrierServiceNumber(const QString& number);
[[nodiscard]] QString carrierServiceNumber();
// A plain short number: 3 to 20 digits.
[[nodiscard]] bool isServiceNumber(const QString& text);

}  // namespace ServiceSettings
