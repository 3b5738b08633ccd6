#pragma once
// The simulated card top-up service on 127.0.0.1 (port 18080 by default): JSON over HTTP GET
// under /KELDROS/, as docs/PROTOCOL.md ("Card top-up service") describes.
//
//   /KELDROS/RechargeServlet  create an order (cost in cents, phone, cardid)
//   /KELDROS/api              optype 01 MAC2, 02 revoke, 03 confirm with TAC, 04 unfinished orders
//   /KELDROS/wallet/pay       the wallet stand-in: orderId, sessionId, result ok|cancel|fail
//
// Every query of the first two is signed (TopUpProtocol); a wrong signature, a time more than
// five minutes off the platform clock, or a nonce seen before is refused ("result"/"status" "0",
// "desc" saying why). MAC1, MAC2 and TAC use the keys the simulated card holds.
// Faults per exchange ("order", "01".."04", "pay"): no answer, an HTTP error status, a refusal,
// a late answer (platform clock), or the exchange done and its answer lost. Main thread only.
#include <QHttpServer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>

#include <cstdint>
#include <memory>
#include <vector>

class LateReply;
class QHttpServerResponder;

class TopUpService : public QObject {
public:
    enum class State { Created, Paid, MacIssued, Confirmed, Revoked };
    struct Order {
        QString orderId;
        QString sessionId;
        QString cardId;
        QString phone;
        int64_t costCents = 0;
        State state = State::Created;
        QString posseq;
        QString cardseq;   // 4 hex digits: the card serial the MAC2 was issued for
        QString reqtime;
        QString rand;
        int macIssues = 0;
    };
    struct Payment {
        QString orderId;
        int64_t cents = 0;
        bool refunded = false;
    };
    struct Fault {
        bool noAnswer = false;
        int status = 0;
        bool refuse = false;
        double lateSeconds = 0;
        bool answerLost = false;   // the exchange takes effect, the connection closes unanswered
        int times = 1;
    };

    TopUpService(QByteArray secret, QByteArray loadKey, QByteArray tacKey, QObject* parent = nullptr);
    ~TopUpService() override;

    quint16 listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_port; }

    void setFault(const QString& exchange, const Fault& fault) { m_faults[exchange] = fault; }
    void clearFaults() { m_faults.clear(); }

    [[nodiscard]] const QList<Order>& orders() const { return m_orders; }
    [[nodiscard]] const QList<Payment>& payments() const { return m_payments; }
    [[nodiscard]] int refusedCount() const { return m_refused; }
    [[nodiscard]] int requestCount(const QString& exchange) const { return m_counts.value(exchange); }
    // Requests received so far, and those held on purpose (a fault) with their connection open.
    [[nodiscard]] int receivedCount() const { return m_received; }
    [[nodiscard]] int heldCount() const;
    [[nodiscard]] Order* order(const QString& orderId);
    // Marks an order paid as the wallet does (tests).
    bool pay(const QString& orderId, const QString& sessionId);

    // The answers, without HTTP. params: decoded query pairs.
    [[nodiscard]] QJsonObject answer(const QString& exchange, const QMap<QString, QString>& params);

private:
    void serve(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    [[nodiscard]] QString checkSigned(const QMap<QString, QString>& params);
    QJsonObject createOrder(const QMap<QString, QString>& p);
    QJsonObject issueMac2(const QMap<QString, QString>& p);
    QJsonObject revoke(const QMap<QString, QString>& p);
    QJsonObject confirm(const QMap<QString, QString>& p);
    QJsonObject unfinished(const QMap<QString, QString>& p);

    QHttpServer m_server;
    quint16 m_port = 0;
    QByteArray m_secret;
    QByteArray m_loadKey;
    QByteArray m_tacKey;
    QList<Order> m_orders;
    QList<Payment> m_payments;
    QSet<QString> m_nonces;
    QMap<QString, Fault> m_faults;
    QMap<QString, int> m_counts;
    int m_refused = 0;
    int m_received = 0;
    int m_nextOrder = 1;
    std::vector<std::shared_ptr<LateReply>> m_held;   // unanswered, lost, or late answers
};
