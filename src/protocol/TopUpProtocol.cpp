/*
 * Builds the top-up service's signed addresses and checks its JSON replies. unsignedAddress leaves
 * an address ending in "sign=" so the signature of the same decoded pairs can follow, and
 * verifySignature recomputes that signature from received pairs. The QMap overloads sort the pairs
 * by name and pass them to the Params overloads. Each reply parser sets ok only after every value
 * it keeps passes the format checks.
 */
#include "protocol/TopUpProtocol.h"

#include "platform/CardHexUtil.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrl>

namespace TopUpProtocol {

QString baseAddress(const QString& host, quint16 port, const QString& servlet) {
    return QStringLiteral("http://%1:%2/%3/%4").arg(host).arg(port).arg(QLatin1String(kAppDir), servlet);
}

QString unsignedAddress(const QString& base, const Params& params) {
    QString query;
    // Only the values are encoded, and every pair ends in '&', so ("a", "x y") gives
    // base?a=x%20y&sign=.
    for (const auto& [name, value] : params)
        query += name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)) + QLatin1Char('&');
    return base + QLatin1Char('?') + query + QStringLiteral("sign=");
}

QString signingText(const Params& sortedDecodedPairs) {
    QStringList pairs;
    for (const auto& [name, value] : sortedDecodedPairs)
        if (name != QLatin1String("sign")) pairs << name + QLatin1Char('=') + value;
    return pairs.join(QLatin1Char('&'));
}

QString signature(const Params& sortedDecodedPairs, const QByteArray& secret) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(signingText(sortedDecodedPairs).toUtf8(), secret, QCryptographicHash::Sha256).toHex());
}

namespace {
// A QMap iterates by key, so the pairs come out sorted by name, with one pair per name.
Params inOrder(const QMap<QString, QString>& decodedParams) {   // QMap: sorted by name
    Params pairs;
    pairs.reserve(decodedParams.size());
    for (auto it = decodedParams.cbegin(); it != decodedParams.cend(); ++it) pairs.append({it.key(), it.value()});
    return pairs;
}
}  // namespace

QString signingText(const QMap<QString, QString>& decodedParams) { return signingText(inOrder(decodedParams)); }

QString signature(const QMap<QString, QString>& decodedParams, const QByteArray& secret) {
    return signature(inOrder(decodedParams), secret);
}

bool verifySignature(const QMap<QString, QString>& decodedParams, const QString& sign, const QByteArray& secret) {
    const QByteArray expected = signature(decodedParams, secret).toLatin1();
    const QByteArray given = sign.toLatin1();
    // Only the length check exits early; the loop ORs the XOR of every byte, so its running time
    // does not depend on where the texts differ.
    if (given.size() != expected.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
    return diff == 0;
}

bool isMac2(const QString& text) { return CardHexUtil::isHex(text, 8); }
bool isTac(const QString& text) { return CardHexUtil::isHex(text, 8); }

bool isReqTime(const QString& text) {
    // fromString rejects digit strings that name no real time, such as a thirteenth month.
    static const QRegularExpression digits(QStringLiteral("^\\d{14}$"));
    return digits.match(text).hasMatch() &&
           QDateTime::fromString(text, QLatin1String(kTimeFormat)).isValid();
}

bool isToken(const QString& text) {
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    return token.match(text).hasMatch();
}

// Whole numbers from 0 to 1e12 pass, and that bound keeps the cast in range; 12.5 gives -1. The
// text "0123" gives 123, and "1.0" gives -1.
int64_t centsValue(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d >= 0 && d <= 1e12 && d == static_cast<double>(static_cast<int64_t>(d))) return static_cast<int64_t>(d);
        return -1;
    }
    static const QRegularExpression digits(QStringLiteral("^\\d{1,12}$"));
    const QString text = value.toString();
    return digits.match(text).hasMatch() ? text.toLongLong() : -1;
}

namespace {
// A missing key, or a value that is not text such as the number 1, reads as empty, so a numeric
// status or result counts as a refusal.
QString text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}
}  // namespace

// desc is read first so that a refusal keeps its reason; a cost of 0 leaves ok false.
OrderReply parseOrderReply(const QJsonObject& reply) {
    OrderReply r;
    r.desc = text(reply, "desc");
    if (text(reply, "status") != QLatin1String("1")) return r;
    r.orderId = text(reply, "orderId");
    r.sessionId = text(reply, "sessionId");
    r.costCents = centsValue(reply.value(QLatin1String("cost")));
    r.ok = isToken(r.orderId) && (r.sessionId.isEmpty() || isToken(r.sessionId)) && r.costCents > 0;
    return r;
}

Mac2Reply parseMac2Reply(const QJsonObject& reply) {
    Mac2Reply r;
    if (text(reply, "result") != QLatin1String("1")) return r;
    r.mac2 = text(reply, "mac2");
    r.reqtime = text(reply, "reqtime");
    r.posseq = text(reply, "posseq");
    r.ok = isMac2(r.mac2) && isReqTime(r.reqtime) && isToken(r.posseq);
    return r;
}

OrdersReply parseOrdersReply(const QJsonObject& reply) {
    OrdersReply r;
    if (text(reply, "result") != QLatin1String("1")) return r;
    const QJsonValue list = reply.value(QLatin1String("orders"));
    // A missing or null list gives ok with no orders; one bad entry fails the whole reply, and the
    // entries read before it stay in the list.
    if (!list.isArray() && !list.isUndefined() && !list.isNull()) return r;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject o = v.toObject();
        PendingOrder p;
        p.orderId = text(o, "orderid");
        p.costCents = centsValue(o.value(QLatin1String("cost")));
        p.posseq = text(o, "posseq");
        p.cardseq = text(o, "cardseq");
        if (!isToken(p.orderId) || p.costCents <= 0) return r;
        // The card serial is checked only for an order that already has a MAC2 sequence.
        if (!p.posseq.isEmpty() && (!isToken(p.posseq) || !CardHexUtil::isHex(p.cardseq, 4))) return r;
        r.orders.append(p);
    }
    r.ok = true;
    return r;
}

bool parseAck(const QJsonObject& reply) { return text(reply, "result") == QLatin1String("1"); }

}  // namespace TopUpProtocol
