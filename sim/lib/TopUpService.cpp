/*
 * Simulates the card top-up server. The HTTP handler (serve) maps the path, or the optype on
 * /KELDROS/api, to an exchange name, applies any injected fault, and otherwise asks answer for the
 * JSON reply. answer checks the signature, time and nonce for every exchange except the wallet
 * one, then dispatches to the handler that moves an Order from Created through Paid and MacIssued
 * to Confirmed or Revoked. Orders, payments, seen nonces and held responders all live in the
 * service, so tests can inspect them between exchanges.
 */
#include "sim/lib/TopUpService.h"

#include "platform/CardHexUtil.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "protocol/PurseCommands.h"
#include "protocol/TopUpProtocol.h"
#include "sim/lib/LateReply.h"
#include "sim/lib/PurseCard.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

namespace {
// Every refusal carries the string "0" under the exchange's key ("status" for orders, "result"
// otherwise), with the reason in desc.
QJsonObject refusal(const char* key, const QString& why) { return {{QLatin1String(key), "0"}, {"desc", why}}; }
}  // namespace

TopUpService::TopUpService(QByteArray secret, QByteArray loadKey, QByteArray tacKey, QObject* parent)
    : QObject(parent), m_secret(std::move(secret)), m_loadKey(std::move(loadKey)), m_tacKey(std::move(tacKey)) {
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        serve(request, std::move(responder));
    });
}

TopUpService::~TopUpService() = default;

quint16 TopUpService::listen(quint16 port) {
    m_port = m_server.listen(QHostAddress::LocalHost, port);
    return m_port;
}

TopUpService::Order* TopUpService::order(const QString& orderId) {
    for (Order& o : m_orders)
        if (o.orderId == orderId) return &o;
    return nullptr;
}

bool TopUpService::pay(const QString& orderId, const QString& sessionId) {
    Order* o = order(orderId);
    if (!o || o->sessionId != sessionId) return false;
    // An order already past Created still reports success but adds no second Payment, so repeated
    // wallet calls never record the money twice.
    if (o->state != State::Created) return true;   // paid once only
    o->state = State::Paid;
    m_payments.append({o->orderId, o->costCents, false});
    return true;
}

int TopUpService::heldCount() const {
    return static_cast<int>(std::count_if(m_held.begin(), m_held.end(), [](const auto& h) { return h->isOpen(); }));
}

void TopUpService::serve(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    ++m_received;
    const QString path = request.url().path();
    QMap<QString, QString> params;
    // A name repeated in the query keeps its last value, since QMap::insert replaces.
    for (const auto& [name, value] : QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded)) params.insert(name, value);
    QString exchange;
    if (path == QLatin1String("/KELDROS/RechargeServlet")) exchange = QStringLiteral("order");
    else if (path == QLatin1String("/KELDROS/api")) exchange = params.value(QStringLiteral("optype"));
    else if (path == QLatin1String("/KELDROS/wallet/pay")) exchange = QStringLiteral("pay");
    // Unknown paths, an empty optype and any method but GET get a 404 before counting or faults
    // apply.
    if (exchange.isEmpty() || request.method() != QHttpServerRequest::Method::Get) {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
        return;
    }
    m_counts[exchange] += 1;
    Fault fault;
    // The fault is copied, then its remaining uses drop by one and it is removed at zero, so times
    // 2 affects only the next two requests of that exchange.
    if (auto it = m_faults.find(exchange); it != m_faults.end()) {
        fault = *it;
        if (--it->times <= 0) m_faults.erase(it);
    }
    // With noAnswer the request never reaches answer, so nothing changes; the responder is parked
    // with its connection open.
    if (fault.noAnswer) {
        m_held.push_back(std::make_shared<LateReply>(std::move(responder)));
        return;
    }
    if (fault.status) {
        responder.write(static_cast<QHttpServerResponder::StatusCode>(fault.status));
        return;
    }
    QJsonObject reply = fault.refuse ? refusal(exchange == QLatin1String("order") ? "status" : "result", QStringLiteral("refused"))
                                     : answer(exchange, params);
    // Unlike noAnswer, answer has already run at this point, so the order's state has moved even
    // though the client hears nothing.
    if (fault.answerLost) {
        m_held.push_back(std::make_shared<LateReply>(std::move(responder)));
        return;
    }
    const QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    if (fault.lateSeconds <= 0) {
        responder.write(body, "application/json");
        return;
    }
    // The reply is held until the platform timer fires after lateSeconds, then written and dropped
    // from m_held.
    auto late = std::make_shared<LateReply>(std::move(responder));
    m_held.push_back(late);
    Timer::scheduledTimer(this, fault.lateSeconds, false, [this, late, body] {
        late->write(body, "application/json");
        std::erase(m_held, late);
    });
}

QString TopUpService::checkSigned(const QMap<QString, QString>& params) {
    // The checks run in order: signature, time, nonce. A nonce is recorded only when the first two
    // pass, so a query refused earlier does not use it up.
    if (!TopUpProtocol::verifySignature(params, params.value(QStringLiteral("sign")), m_secret))
        return QStringLiteral("bad signature");
    const QDateTime time = QDateTime::fromString(params.value(QStringLiteral("time")), QLatin1String(TopUpProtocol::kTimeFormat));
    if (!time.isValid() || qAbs(time.secsTo(Clock::currentDateTime())) > TopUpProtocol::kMaxClockSkewSeconds)
        return QStringLiteral("stale time");
    const QString nonce = params.value(QStringLiteral("nonce"));
    // Nonces shorter than 16 characters are treated as replays, and each accepted nonce is
    // remembered for the service's lifetime.
    if (nonce.size() < 16 || m_nonces.contains(nonce)) return QStringLiteral("replayed query");
    m_nonces.insert(nonce);
    return {};
}

QJsonObject TopUpService::answer(const QString& exchange, const QMap<QString, QString>& p) {
    // The wallet exchange is unsigned. cancel answers 2 and any other non-ok result answers 0, and
    // neither touches the order; ok answers 1 only if pay accepts the order and session ids.
    if (exchange == QLatin1String("pay")) {
        const QString result = p.value(QStringLiteral("result"));
        if (result != QLatin1String("ok")) return {{"result", result == QLatin1String("cancel") ? "2" : "0"}};
        return {{"result", pay(p.value(QStringLiteral("orderId")), p.value(QStringLiteral("sessionId"))) ? "1" : "0"}};
    }
    const QString why = checkSigned(p);
    if (!why.isEmpty()) {
        // Only signature, time and nonce failures count in refusedCount; refusals from the
        // handlers do not.
        ++m_refused;
        return refusal(exchange == QLatin1String("order") ? "status" : "result", why);
    }
    if (exchange == QLatin1String("order")) return createOrder(p);
    if (exchange == QLatin1String(TopUpProtocol::kOpMac2)) return issueMac2(p);
    if (exchange == QLatin1String(TopUpProtocol::kOpRevoke)) return revoke(p);
    if (exchange == QLatin1String(TopUpProtocol::kOpConfirm)) return confirm(p);
    if (exchange == QLatin1String(TopUpProtocol::kOpUnfinished)) return unfinished(p);
    return refusal("result", QStringLiteral("unknown optype"));
}

QJsonObject TopUpService::createOrder(const QMap<QString, QString>& p) {
    const int64_t cost = TopUpProtocol::centsValue(p.value(QStringLiteral("cost")));
    const QString cardId = p.value(QStringLiteral("cardid"));
    const QString phone = p.value(QStringLiteral("phone"));
    // After centsValue, the cost must lie between 1 and 100000 cents, the card id must be a token,
    // and the phone must not be empty.
    if (cost <= 0 || cost > 100000 || !TopUpProtocol::isToken(cardId) || phone.isEmpty())
        return refusal("status", QStringLiteral("bad order"));
    Order o;
    // Order ids count up from KD00000001, zero-padded to eight digits; the session id is derived
    // from the order id alone.
    o.orderId = QStringLiteral("KD%1").arg(m_nextOrder++, 8, 10, QLatin1Char('0'));
    o.sessionId = QStringLiteral("S%1").arg(CardHexUtil::bytesToHex(o.orderId.toUtf8().toHex().right(8)));
    o.cardId = cardId;
    o.phone = phone;
    o.costCents = cost;
    m_orders.append(o);
    return {{"status", "1"}, {"orderId", o.orderId}, {"sessionId", o.sessionId}, {"cost", double(cost)}, {"desc", ""}};
}

QJsonObject TopUpService::issueMac2(const QMap<QString, QString>& p) {
    Order* o = order(p.value(QStringLiteral("orderid")));
    if (!o || o->cardId != p.value(QStringLiteral("cardid"))) return refusal("result", QStringLiteral("no such order"));
    // Both Paid and MacIssued allow a MAC2, so a client that lost the answer can ask again; each
    // new issue gets a new posseq.
    if (o->state != State::Paid && o->state != State::MacIssued) return refusal("result", QStringLiteral("order not loadable"));
    const auto amount = CardHexUtil::hexToUInt(p.value(QStringLiteral("amt")));
    const auto random = CardHexUtil::hexToBytes(p.value(QStringLiteral("rand")));
    const QString cardseq = p.value(QStringLiteral("cardseq"));
    const auto serial = CardHexUtil::hexToUInt(cardseq);
    const auto mac1 = CardHexUtil::hexToBytes(p.value(QStringLiteral("mac1")));
    // The amount must equal the order's cost exactly, rand must be 4 bytes, and cardseq must be
    // exactly four hex characters.
    if (!amount || *amount != o->costCents || !random || random->size() != 4 || !serial || cardseq.size() != 4 || !mac1)
        return refusal("result", QStringLiteral("bad load values"));
    const QByteArray terminal = QByteArray::fromHex(PurseCommands::kTerminal);
    // MAC1 is checked with a session key derived from the load key and the card's random and
    // serial, before any state changes, so a bad MAC1 leaves the order as it was.
    const QByteArray key = PurseCard::sessionKey(m_loadKey, *random, static_cast<uint16_t>(*serial));
    if (PurseCard::mac1(key, *amount, terminal) != *mac1) return refusal("result", QStringLiteral("bad MAC1"));
    o->state = State::MacIssued;
    o->cardseq = cardseq.toUpper();
    o->rand = p.value(QStringLiteral("rand"));
    // reqtime is stored because MAC2 here and the TAC in confirm are both computed over it, so
    // confirm must use the same value.
    o->reqtime = Clock::currentDateTime().toString(QLatin1String(TopUpProtocol::kTimeFormat));
    // For KD00000001 on its first issue, the last six characters 000001 and the count 1 give
    // P0000011; a second issue gives P0000012.
    o->posseq = QStringLiteral("P%1%2").arg(o->orderId.right(6)).arg(++o->macIssues);
    const QByteArray mac2 = PurseCard::mac2(key, *amount, terminal, o->reqtime);
    return {{"result", "1"}, {"mac2", CardHexUtil::bytesToHex(mac2)}, {"reqtime", o->reqtime}, {"posseq", o->posseq}};
}

QJsonObject TopUpService::revoke(const QMap<QString, QString>& p) {
    Order* o = order(p.value(QStringLiteral("orderid")));
    if (!o || o->cardId != p.value(QStringLiteral("cardid"))) return refusal("result", QStringLiteral("no such order"));
    // Revoking an already revoked order answers success again, so a retried revoke gets the same
    // reply.
    if (o->state == State::Revoked) return {{"result", "1"}};
    if (o->state == State::Confirmed || o->state == State::Created) return refusal("result", QStringLiteral("not revocable"));
    // A Paid order has no posseq yet and can be revoked without one; after a MAC2 the request must
    // name the latest posseq.
    if (!o->posseq.isEmpty() && p.value(QStringLiteral("posseq")) != o->posseq)
        return refusal("result", QStringLiteral("wrong posseq"));
    o->state = State::Revoked;
    for (Payment& pay : m_payments)
        if (pay.orderId == o->orderId) pay.refunded = true;
    return {{"result", "1"}};
}

QJsonObject TopUpService::confirm(const QMap<QString, QString>& p) {
    Order* o = order(p.value(QStringLiteral("orderid")));
    if (!o || o->cardId != p.value(QStringLiteral("cardid"))) return refusal("result", QStringLiteral("no such order"));
    if (o->state == State::Confirmed) return {{"result", "1"}};
    if (o->state != State::MacIssued || p.value(QStringLiteral("posseq")) != o->posseq ||
        p.value(QStringLiteral("cardseq")).toUpper() != o->cardseq)
        return refusal("result", QStringLiteral("not confirmable"));
    // The expected TAC is rebuilt from the TAC key, the stored card serial, the cost, the terminal
    // and reqtime, then compared as hex with the request's tac upper-cased.
    const QByteArray tac = PurseCard::tac(m_tacKey, static_cast<uint16_t>(o->cardseq.toUInt(nullptr, 16)),
                                          static_cast<uint32_t>(o->costCents), QByteArray::fromHex(PurseCommands::kTerminal),
                                          o->reqtime);
    if (CardHexUtil::bytesToHex(tac) != p.value(QStringLiteral("tac")).toUpper()) return refusal("result", QStringLiteral("bad TAC"));
    o->state = State::Confirmed;
    return {{"result", "1"}};
}

QJsonObject TopUpService::unfinished(const QMap<QString, QString>& p) {
    QJsonArray list;
    for (const Order& o : m_orders) {
        // An order matches only when both the card id and the mobile parameter agree, the latter
        // compared with the order's phone.
        if (o.cardId != p.value(QStringLiteral("cardid")) || o.phone != p.value(QStringLiteral("mobile"))) continue;
        if (o.state != State::Paid && o.state != State::MacIssued) continue;
        QJsonObject item{{"orderid", o.orderId}, {"cost", double(o.costCents)}};
        // Only orders with a MAC2 issued carry posseq and cardseq, which the client needs in order
        // to revoke or confirm them.
        if (o.state == State::MacIssued) {
            item.insert(QStringLiteral("posseq"), o.posseq);
            item.insert(QStringLiteral("cardseq"), o.cardseq);
        }
        list.append(item);
    }
    return {{"result", "1"}, {"orders", list}};
}
