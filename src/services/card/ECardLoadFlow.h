#pragma once
// The bracelet card's reading and loading, without widgets: the top-up screen drives it and
// shows what it reports.
//
// A load: order at the top-up service (its amount is the order's, not the button's) -> wallet
// payment -> journal "paid" -> VERIFY (once) and INITIALIZE FOR LOAD -> MAC2 (checked: 8 hex
// digits, a 14-digit time) -> journal "crediting" -> CREDIT FOR LOAD -> TAC: journal
// "confirming", confirmation; refusal: journal "revoking", revocation; no answer: the card is
// asked for the proof of that serial -> confirmation with the proven TAC, or revocation only
// when nothing was loaded, or the entry waits for the card. Entries stay in the journal
// (ECardLoadJournal) until the service acknowledges; settle() resends what is owed, on every
// card read and, while something stays owed, every kResendSeconds. A CREDIT FOR LOAD answered
// with anything but 9000 is never revoked before the card has been asked for that proof.
// "未到账补充" (rechargeAgain) loads the newest paid order the service still lists, after
// settling the journal, and never one whose load the card proves.
//
// One thing at a time: while busy() nothing else starts. Card commands run on worker threads
// (QThreadPool) over the channel; their results come back to the main thread and are dropped
// if the flow is gone or the card has changed; jobs still queued when the card goes end with
// no answer. Main thread only.
#include "platform/SEService.h"
#include "platform/Timer.h"
#include "platform/ui/WalletPayment.h"
#include "protocol/ECardInfo.h"
#include "protocol/ECardRecord.h"
#include "services/card/ECardLoadJournal.h"
#include "services/card/TopUpClient.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ECardLoadFlow : public QObject, public WalletPaymentDelegate {
    Q_OBJECT
public:
    static constexpr char kOrdering[] = "正在生成订单...";
    static constexpr char kCharging[] = "正在充值，请稍候...";
    static constexpr char kSearching[] = "正在查找订单...";
    static constexpr char kOrderFailed[] = "订单生成失败,请稍候再试！";
    static constexpr char kChargeFailed[] = "充值失败!";
    static constexpr char kChargeOk[] = "充值成功!";
    static constexpr char kSearchFailed[] = "查找订单失败!";
    static constexpr char kNothingToLoad[] = "暂无需要补充的订单!";
    static constexpr char kPaymentCancelled[] = "支付已取消";
    static constexpr char kOutcomeUnknown[] = "充值结果待确认，请保持手环连接后点“未到账补充”";
    static constexpr char kLoadOwed[] = "支付成功，充值尚未到账，请连接手环后点“未到账补充”";

    // Posted with the card's number as object whenever the flow learns that money reached
    // that card (its load answered, or proven by the card later).
    static constexpr char kCardLoadedNotification[] = "eCardLoaded";

    enum class Outcome { Loaded, Failed, Cancelled, Nothing, Pending };
    static constexpr double kResendSeconds = 30;

    ECardLoadFlow(TopUpClient::Config config, QObject* parent = nullptr);
    ~ECardLoadFlow() override;

    // --- card
    void setService(std::shared_ptr<SEService> service);
    [[nodiscard]] bool hasChannel() const { return static_cast<bool>(m_channel); }
    // Session and channel to the purse application, then reloadCardInfo().
    void openSessionAndChannel();
    void reloadCardInfo();
    void readRecords();
    void clearCard();
    [[nodiscard]] const std::optional<ECardInfo>& cardInfo() const { return m_card; }

    // --- money
    bool startOrder(int64_t amountCents, const QString& mobile);
    bool rechargeAgain(const QString& mobile);
    // Resends what the journal owes the service for the current card.
    bool settle();
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] TopUpClient* client() const { return m_client; }

    QPointer<QWidget> paymentWindow;   // where the wallet shows its screen

    void paymentFinished(const QString& orderNo, Result result) override;

Q_SIGNALS:
    void progress(const QString& status);
    void cardRead(bool ok);
    void recordsRead(const QList<ECardRecord>& records);
    void recordsFailed();   // the card changed or dropped before the records were read
    void busyChanged(bool busy);
    void finished(ECardLoadFlow::Outcome outcome, const QString& message);

private:
    template <typename R> void onCard(std::function<R(SEChannel&)> work, std::function<void(R)> done);
    void setBusy(bool busy);
    void end(Outcome outcome, const QString& message);
    void load(ECardLoadEntry entry);
    void askMac2(ECardLoadEntry entry);
    void credit(ECardLoadEntry entry);
    void afterCredit(ECardLoadEntry entry, int kind, const QString& tac);
    void loaded(ECardLoadEntry entry, const QString& tac);
    static void postCardLoaded(const ECardLoadEntry& entry);
    void revokeLoad(ECardLoadEntry entry);
    // A paid load that did not reach the card (the card gone, no initialisation or MAC2
    // answer): its entry stays "paid" for "未到账补充", and the person is told it is owed.
    void endPaidLoad(const ECardLoadEntry& entry);
    enum class Ack { Done, Refused, NoAnswer };
    void confirm(ECardLoadEntry entry, std::function<void(Ack)> done);
    void revoke(ECardLoadEntry entry, std::function<void(Ack)> done);
    void loadUnlessProven(ECardLoadEntry entry, const QString& posseq, const QString& cardseq);
    void settleNext(QList<ECardLoadEntry> queue, std::function<void()> done);
    [[nodiscard]] QList<ECardLoadEntry> owedForCard() const;
    // settle() again in kResendSeconds while the journal owes something for this card.
    void scheduleResend();

    QPointer<TopUpClient> m_client;
    std::shared_ptr<SEService> m_service;
    std::shared_ptr<SEChannel> m_channel;
    std::optional<ECardInfo> m_card;
    quint64 m_cardGeneration = 0;
    bool m_busy = false;
    bool m_cardJob = false;
    struct CardJob {
        std::function<void()> run;
        std::function<void()> fail;   // its completion with no answer
    };
    QList<CardJob> m_cardQueue;
    QString m_payingOrder;
    QString m_payingMobile;
    QString m_payingCardId;
    int64_t m_payingCents = 0;
    QPointer<Timer> m_resendTimer;
};
