#pragma once
// The mobile-wallet payment stand-in: shows its own modal screen (an alert with the order and
// its amount, "取消" and "确认支付"), and on confirmation asks the simulated top-up service's
// wallet to take the payment, which marks the order paid there. The delegate hears success,
// cancel or failure on a later turn; it is held weakly. Main thread only.
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class JsonHttpClient;
class QWidget;

class WalletPaymentDelegate {
public:
    enum class Result { Success, Cancel, Failure };
    virtual void paymentFinished(const QString& orderNo, Result result) = 0;

protected:
    WalletPaymentDelegate() = default;
    virtual ~WalletPaymentDelegate() = default;
};

class WalletPayment : public QObject {
    Q_OBJECT
public:
    struct Order {
        QString orderNo;
        QString sessionId;
        int64_t amountCents = 0;
    };

    // The wallet's host "host:port" (the top-up service's; a setting).
    static void setServiceAddress(const QString& hostPort);
    [[nodiscard]] static QString serviceAddress();

    // Shows the payment screen over window. Returns the payment in progress (it deletes itself
    // after telling the delegate).
    template <typename D> static WalletPayment* startPay(QWidget* window, const Order& order, D* delegate) {
        return startPay(window, order, delegate, delegate);
    }
    static WalletPayment* startPay(QWidget* window, const Order& order, QObject* object, WalletPaymentDelegate* delegate);

    static constexpr char kTitle[] = "钱包支付";
    static constexpr char kConfirm[] = "确认支付";
    static constexpr char kCancel[] = "取消";

private:
    WalletPayment() = default;
    void choose(int buttonIndex);
    void finish(WalletPaymentDelegate::Result result);

    Order m_order;
    QPointer<QObject> m_object;
    WalletPaymentDelegate* m_delegate = nullptr;
};
