#pragma once
// The card top-up service's exchange, shared by the application and the simulated service:
// plain HTTP GET, JSON replies, one query text per exchange, signed.
//
// Query: name=value pairs in the exchange's order, every value percent-encoded on its own,
// then "nonce" (16 random hex digits) and last "sign". Signature: HMAC-SHA256 with the
// service's secret over the pairs other than "sign", sorted by name, written "name=value"
// with the decoded values and joined by "&"; 64 lower-case hex digits. The service refuses a
// "time" more than kMaxClockSkewSeconds from its own clock and a nonce it has seen.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <cstdint>

namespace TopUpProtocol {

inline constexpr quint16 kPort = 18080;
inline constexpr char kAppDir[] = "KELDROS";
inline constexpr char kOrderServlet[] = "RechargeServlet";
inline constexpr char kApiServlet[] = "api";
inline constexpr char kChannel[] = "brel";
inline constexpr char kPlatform[] = "iOS";
inline constexpr int kMaxClockSkewSeconds = 300;
inline constexpr char kTimeFormat[] = "yyyyMMddHHmmss";

// optype values of the "api" servlet
inline constexpr char kOpMac2[] = "01";
inline constexpr char kOpRevoke[] = "02";
inline constexpr char kOpConfirm[] = "03";
inline constexpr char kOpUnfinished[] = "04";

using Params = QList<QPair<QString, QString>>;

// "http://host:port/KELDROS/<servlet>"
[[nodiscard]] QString baseAddress(const QString& host, quint16 port, const QString& servlet);
// base + "?" + the pairs with their values encoded one by one + "&sign=" (no signature yet).
[[nodiscard]] QString unsignedAddress(const QString& base, const Params& params);
[[nodiscard]] QString signingText(const QMap<QString, QString>& decodedParams);
[[nodiscard]] QString signature(const QMap<QString, QString>& decodedParams, const QByteArray& secret);
// The same over pairs the caller has already sorted by name (decoded values).
[[nodiscard]] QString signingText(const Params& sortedDecodedPairs);
[[nodiscard]] QString signature(const Params& sortedDecodedPairs, const QByteArray& secret);
// Constant-time comparison with the expected signature.
[[nodiscard]] bool verifySignature(const QMap<QString, QString>& decodedParams, const QString& sign,
                                   const QByteArray& secret);

// Checks for server values before they go into a card command or an address.
[[nodiscard]] bool isMac2(const QString& text);       // 8 hex digits
[[nodiscard]] bool isReqTime(const QString& text);    // 14 digits, a real date and time
[[nodiscard]] bool isToken(const QString& text);      // order numbers, sequence numbers: 1-40 of [A-Za-z0-9_-]
[[nodiscard]] bool isTac(const QString& text);        // 8 hex digits

// Replies. ok is false for a refusal or a reply whose values do not pass the checks above.
struct OrderReply {
    bool ok = false;
    QString orderId;
    QString sessionId;
    QString desc;
    int64_t costCents = 0;
};
struct Mac2Reply {
    bool ok = false;
    QString mac2;
    QString reqtime;
    QString posseq;
};
struct PendingOrder {
    QString orderId;
    int64_t costCents = 0;
    QString posseq;   // set once a MAC2 was issued for the order
    QString cardseq;  // the card serial that MAC2 was issued for (4 hex digits)
};
struct OrdersReply {
    bool ok = false;
    QList<PendingOrder> orders;
};

[[nodiscard]] OrderReply parseOrderReply(const QJsonObject& reply);
[[nodiscard]] Mac2Reply parseMac2Reply(const QJsonObject& reply);
[[nodiscard]] OrdersReply parseOrdersReply(const QJsonObject& reply);
// Revocation and confirmation: "result" "1".
[[nodiscard]] bool parseAck(const QJsonObject& reply);
// A whole number of cents from a JSON number or a text of digits; -1 otherwise.
[[nodiscard]] int64_t centsValue(const QJsonValue& value);

}  // namespace TopUpProtocol
