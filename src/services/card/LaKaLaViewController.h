#pragma once
// The bracelet top-up ("手环充值"): connect a bracelet found over Bluetooth, read its card
// (number and balance), choose an amount (10, 30, 50 or 100 yuan; the buttons' tags are cents),
// top up through the wallet, read the card's records, and "未到账补充" for a paid order that
// did not reach the card. The money steps are ECardLoadFlow's; this screen shows them and
// keeps every button but the way back disabled while one runs.
//
// Threads: the kit reports the secure-element service on a thread of its own; the screen hands
// it to the main thread and opens the channel 3 seconds later on its own timer. Everything
// else is on the main thread. Leaving by the back action disconnects the reader.
#include "platform/CardReaderController.h"
#include "platform/SEDeviceController.h"
#include "platform/Timer.h"
#include "platform/ui/UIActionSheetDelegate.h"
#include "services/card/ECardLoadFlow.h"
#include "shell/BaseUIViewController.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class UIButton;

class LaKaLaViewController : public BaseUIViewController, public CardReaderDelegate, public SEServiceListener {
    Q_OBJECT
public:
    static constexpr double kChannelDelaySeconds = 3.0;
    static constexpr char kTitle[] = "手环充值";

    explicit LaKaLaViewController(QWidget* parent = nullptr);
    ~LaKaLaViewController() override;

    // --- state
    QPointer<CardReaderController> reader;
    std::unique_ptr<SEDeviceController> controller;
    std::shared_ptr<SEService> service;
    int64_t balance = 0;   // the chosen amount in cents (not the card's balance)
    [[nodiscard]] const std::optional<ECardInfo>& eCardInfo() const;
    [[nodiscard]] ECardLoadFlow* flow() const { return m_flow; }

    // --- controls
    QPointer<UIButton> connectDevice;
    QPointer<QLabel> connectTipLabel;
    QPointer<QWidget> cardInfoView;
    QPointer<QLabel> cardCodeLabel;
    QPointer<QLabel> balanceLabel;
    QPointer<UIButton> chargeButton10;
    QPointer<UIButton> chargeButton30;
    QPointer<UIButton> chargeButton50;
    QPointer<UIButton> chargeButton100;
    QPointer<UIButton> chargeButton;
    QPointer<UIButton> retryChargeButton;
    QPointer<UIButton> recordsButton;
    QPointer<QLabel> tipsLabel;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void goBackAction() override;

    // --- kit callbacks
    void deviceConnected() override;
    void deviceDisconnected() override;
    void decodeError() override;
    void serviceConnected(std::shared_ptr<SEService> service) override;   // the kit's thread

    // --- actions
    void connectAction();
    void chooseDevice(const QString& name);   // the device sheet's choice
    void chooseAmount(UIButton* button);
    void chargeAction();
    void rechargeAgainAction();
    void readRecordsAction();
    void openSessionAndChannel();
    void reloadCardInfo();
    [[nodiscard]] QString signParam(const QVariantMap& params) const;
    [[nodiscard]] bool isChannelOpeningScheduled() const { return m_channelTimer && m_channelTimer->isValid(); }

private:
    void buildViews();
    void showCard(bool ok);
    void resetDisconnected();
    void setButtonsEnabled(bool enabled);
    void finished(ECardLoadFlow::Outcome outcome, const QString& message);
    [[nodiscard]] QString signedInMobile() const;

    QPointer<ECardLoadFlow> m_flow;
    QPointer<Timer> m_channelTimer;
    QList<UIButton*> m_amountButtons;
    bool m_readingRecords = false;
    bool m_readingCard = false;
};
