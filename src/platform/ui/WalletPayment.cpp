/*
 * Runs one payment. startPay shows a confirm alert for the order, and choose sends a confirmed
 * order over HTTP to the wallet service at the stored host:port. A PayRequest receiver turns the
 * JSON answer into success or failure. finish reports to the delegate on a later turn and then
 * deletes the payment; m_object, the delegate's QObject side, shows whether the delegate still
 * exists.
 */
#include "platform/ui/WalletPayment.h"

#include "platform/JsonHttpClient.h"
#include "platform/ui/UIAlertView.h"

#include <QUrl>

namespace {
QString& address() {
    static QString a;
    return a;
}

// Receives the wallet service's answer for one payment.
class PayRequest : public QObject, public JsonHttpDelegate {
public:
    explicit PayRequest(std::function<void(bool)> done) : m_done(std::move(done)) {}
    void requestFinished(JsonHttpClient* request) override {
        // Success only when the answer's result field is the string "1"; any other value, or no
        // field at all, counts as failure.
        m_done(request->responseObject().value(QStringLiteral("result")).toString() == QLatin1String("1"));
        deleteLater();
    }
    void requestFailed(JsonHttpClient*) override {
        m_done(false);
        deleteLater();
    }

private:
    std::function<void(bool)> m_done;
};
}  // namespace

void WalletPayment::setServiceAddress(const QString& hostPort) { address() = hostPort; }
QString WalletPayment::serviceAddress() { return address(); }

WalletPayment* WalletPayment::startPay(QWidget* window, const Order& order, QObject* object, WalletPaymentDelegate* delegate) {
    auto* payment = new WalletPayment();
    payment->m_order = order;
    payment->m_object = object;
    payment->m_delegate = delegate;
    // Cents are split into whole units and a zero-padded two-digit remainder: 12345 gives "123.45"
    // and 5 gives "0.05".
    const QString amount = QStringLiteral("%1.%2").arg(order.amountCents / 100).arg(order.amountCents % 100, 2, 10, QLatin1Char('0'));
    auto* alert = new UIAlertView(QString::fromUtf8(kTitle), QStringLiteral("订单 %1\n支付 %2元").arg(order.orderNo, amount), nullptr,
                                  QString::fromUtf8(kCancel), {QString::fromUtf8(kConfirm)});
    // The payment is the handler's context and owns the whole flow from here; the alert holds no
    // other reference to it.
    alert->setHandler(payment, [payment](int index) { payment->choose(index); });
    if (window) alert->showInView(window);
    else alert->show();
    return payment;
}

void WalletPayment::choose(int buttonIndex) {
    // Any index but 1 is treated as a cancel and never reaches the service.
    if (buttonIndex != 1) {
        finish(WalletPaymentDelegate::Result::Cancel);
        return;
    }
    const QUrl base(QStringLiteral("http://%1").arg(serviceAddress()));
    auto* request = new JsonHttpClient(JsonHttpClient::address(base, QStringLiteral("/KELDROS/wallet/pay"),
                                                               {{QStringLiteral("orderId"), m_order.orderNo},
                                                                {QStringLiteral("sessionId"), m_order.sessionId},
                                                                {QStringLiteral("result"), QStringLiteral("ok")}}));
    auto* receiver = new PayRequest([this](bool paid) {
        finish(paid ? WalletPaymentDelegate::Result::Success : WalletPaymentDelegate::Result::Failure);
    });
    // Parented to the payment, so the receiver is also deleted with it if the payment goes first.
    receiver->setParent(this);
    request->setDelegate(receiver);
    request->startAsynchronous();
}

void WalletPayment::finish(WalletPaymentDelegate::Result result) {
    // Always on a later turn than the choice.
    QMetaObject::invokeMethod(this, [this, result] {
        // The delegate is told only while its QObject still exists; the payment deletes itself
        // either way.
        if (m_object && m_delegate) m_delegate->paymentFinished(m_order.orderNo, result);
        deleteLater();
    }, Qt::QueuedConnection);
}
