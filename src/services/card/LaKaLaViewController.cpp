/*
 * Drives the bracelet top-up screen. A Bluetooth device is picked from an action sheet and
 * connected through the shared reader, and an SEDeviceController is created for it. The kit's
 * service callback is moved to the main thread, where a timer opens the channel after
 * kChannelDelaySeconds. Card reads, orders, re-charges and record reads are asked of
 * ECardLoadFlow, whose signals drive the HUD, the labels and the buttons. The flags m_readingCard
 * and m_readingRecords mark reads this screen started, so results it did not ask for change only
 * the labels. Without a top-up config there is no flow and the action buttons stay disabled.
 */
#include "services/card/LaKaLaViewController.h"

#include "platform/BluetoothDiscovery.h"
#include "platform/Log.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "protocol/CardMoney.h"
#include "protocol/ECardRecord.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString kReading = QStringLiteral("正在读取卡片信息...");
const QString kReadFailed = QStringLiteral("读取卡片信息失败");
const QString kNoBluetooth = QStringLiteral("请先打开蓝牙功能");
const QString kSignIn = QStringLiteral("请先登录");

// Outlined in the warm accent, filled with it while chosen.
QString buttonStyle(int radius, const char* more) {
    // %1 is the accent colour and appears three times; QString::arg fills each one. Radius 48 on
    // the 96×96 connect button gives a circle.
    return QStringLiteral("QPushButton { border: 0.8px solid %1; border-radius: %2px;%3 color: %1; background: white; }"
                          " QPushButton:checked { background: %1; color: white; }")
        .arg(ui::palette::css(ui::palette::warmAccent))
        .arg(radius)
        .arg(QLatin1String(more));
}
// The shared style for amount and action buttons: 3px corners, 8px padding, plus a greyed disabled
// look that the others lack.
const QString kButtonStyle = buttonStyle(3, " padding: 8px;") + QStringLiteral(" QPushButton:disabled { color: #bbb; border-color: #ddd; }");
}  // namespace

LaKaLaViewController::LaKaLaViewController(QWidget* parent) : BaseUIViewController(parent) {
    setTitle(QString::fromUtf8(kTitle));
    // Without a config m_flow stays null, and every method that needs it returns early or does
    // nothing.
    if (auto config = TopUpClient::defaultConfig()) {
        m_flow = new ECardLoadFlow(*config, this);
        // The payment window is set again in viewDidLoad and viewWillAppear, so it follows
        // whichever window holds the screen.
        m_flow->paymentWindow = window();
        connect(m_flow, &ECardLoadFlow::progress, this, [](const QString& status) { ProgressHUD::showWithStatus(status); });
        connect(m_flow, &ECardLoadFlow::cardRead, this, [this](bool ok) { showCard(ok); });
        // While the flow is busy, every button is disabled, the connect button included.
        connect(m_flow, &ECardLoadFlow::busyChanged, this, [this](bool busy) { setButtonsEnabled(!busy); });
        connect(m_flow, &ECardLoadFlow::finished, this, [this](ECardLoadFlow::Outcome o, const QString& m) { finished(o, m); });
        connect(m_flow, &ECardLoadFlow::recordsRead, this, [this](const QList<ECardRecord>& records) {
            // Records arrive only after readRecordsAction set the flag. A result it did not ask
            // for is ignored, and clearing the flag means one request opens the records screen at
            // most once.
            if (!std::exchange(m_readingRecords, false)) return;
            ProgressHUD::dismiss();
            ScreenFactory::open(ScreenName::kLaKaLaRecords, navigationController(),
                                {.intent = {{CardIntent::kConsumes, QVariant::fromValue(records)}}});
        });
        connect(m_flow, &ECardLoadFlow::recordsFailed, this, [this] {
            // As with success, the error is shown only for a read this screen started.
            if (std::exchange(m_readingRecords, false)) ProgressHUD::showErrorWithStatus(kReadFailed);
        });
    }
}

LaKaLaViewController::~LaKaLaViewController() {
    // The timer goes first so openSessionAndChannel cannot fire on a screen being destroyed.
    if (m_channelTimer) m_channelTimer->invalidate();
    controller.reset();   // joins the kit's thread while this screen still exists
    // The delegate is cleared only if it still points here, so another screen that took the shared
    // reader keeps its own.
    if (reader && reader->delegate() == this) reader->setDelegate(nullptr, nullptr);
}

const std::optional<ECardInfo>& LaKaLaViewController::eCardInfo() const {
    // A static empty optional lets the method return a reference even when there is no flow.
    static const std::optional<ECardInfo> none;
    return m_flow ? m_flow->cardInfo() : none;
}

QString LaKaLaViewController::signedInMobile() const {
    const AppDelegate* app = AppDelegate::app();
    // Gives an empty string when there is no app object or the user map has no "mobile". Callers
    // treat empty as not signed in.
    return app ? app->user.value(QStringLiteral("mobile")).toString() : QString();
}

// ---------------------------------------------------------------- set-up

void LaKaLaViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // The reader is a shared instance; this screen makes itself its delegate for as long as it is
    // shown.
    reader = CardReaderController::sharedInstance();
    reader->setDelegate(this);
    BluetoothDiscovery::startScanning();
    buildViews();
    // 50 yuan (tag 5000 cents) is chosen at the start, so balance is never 0 when a charge starts.
    chooseAmount(chargeButton50);
    cardInfoView->hide();
    connectTipLabel->show();
    if (m_flow) m_flow->paymentWindow = window();
    else setButtonsEnabled(false);
}

void LaKaLaViewController::buildViews() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);

    connectDevice = new UIButton(QStringLiteral("连接手环"), this);
    connectDevice->setObjectName(QStringLiteral("connectDevice"));
    connectDevice->setCheckable(true);
    connectDevice->setFixedSize(96, 96);
    connectDevice->setStyleSheet(buttonStyle(48, ""));
    connect(connectDevice, &QPushButton::clicked, this, [this] {
        // A checkable button flips itself on each click. Resetting it to isSelected keeps the look
        // tied to the real connection state, which showCard and resetDisconnected set.
        connectDevice->setChecked(connectDevice->isSelected());
        connectAction();
    });
    layout->addWidget(connectDevice, 0, Qt::AlignHCenter);

    connectTipLabel = ui::makeLabel(this, "connectTipLabel", 13, ui::palette::hintText);
    connectTipLabel->setText(QStringLiteral("请点击上方按钮连接手环"));
    connectTipLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(connectTipLabel);

    cardInfoView = new QWidget(this);
    cardInfoView->setObjectName(QStringLiteral("cardInfoView"));
    auto* info = new QVBoxLayout(cardInfoView);
    info->setContentsMargins(0, 0, 0, 0);
    cardCodeLabel = ui::makeLabel(cardInfoView, "cardCodeLabel", 13, ui::palette::secondaryText);
    balanceLabel = ui::makeLabel(cardInfoView, "balanceLabel", 26, ui::palette::warmAccent);
    for (QLabel* l : {cardCodeLabel.data(), balanceLabel.data()}) {
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);
    }
    info->addWidget(cardCodeLabel);
    info->addWidget(balanceLabel);
    layout->addWidget(cardInfoView);

    auto* amounts = new QGridLayout();
    // Each entry pairs the member to fill with its amount in cents.
    const std::pair<QPointer<UIButton>*, int> amountCents[] = {
        {&chargeButton10, 1000}, {&chargeButton30, 3000}, {&chargeButton50, 5000}, {&chargeButton100, 10000}};
    int column = 0;
    for (const auto& [slot, cents] : amountCents) {
        // Label and name come from cents / 100. For example, 3000 gives "30元" and
        // "chargeButton30"; the tag keeps 3000.
        auto* button = new UIButton(QStringLiteral("%1元").arg(cents / 100), this);
        button->setObjectName(QStringLiteral("chargeButton%1").arg(cents / 100));
        button->setTag(cents);
        button->setCheckable(true);
        button->setStyleSheet(kButtonStyle);
        connect(button, &QPushButton::clicked, this, [this, button] { chooseAmount(button); });
        *slot = button;
        m_amountButtons.append(button);
        amounts->addWidget(button, 0, column++);
    }
    layout->addLayout(amounts);

    // Makes one action button, styles it, wires its click to a member function and adds it to the
    // main column.
    auto makeAction = [this, layout](QPointer<UIButton>& slot, const QString& title, const char* name, void (LaKaLaViewController::*action)()) {
        slot = new UIButton(title, this);
        slot->setObjectName(QLatin1String(name));
        slot->setStyleSheet(kButtonStyle);
        connect(slot, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        layout->addWidget(slot);
    };
    makeAction(chargeButton, QStringLiteral("立即充值"), "chargeButton", &LaKaLaViewController::chargeAction);
    // The row is added right after the charge button, so it sits below it.
    auto* row = new QHBoxLayout();
    layout->addLayout(row);
    makeAction(retryChargeButton, QStringLiteral("未到账补充"), "retryChargeButton", &LaKaLaViewController::rechargeAgainAction);
    makeAction(recordsButton, QStringLiteral("消费记录"), "recordsButton", &LaKaLaViewController::readRecordsAction);
    // makeAction put these two at the end of the column; they are moved out so they sit side by
    // side in the row above.
    layout->removeWidget(retryChargeButton);
    layout->removeWidget(recordsButton);
    row->addWidget(retryChargeButton);
    row->addWidget(recordsButton);

    tipsLabel = ui::makeLabel(this, "tipsLabel", 11, ui::palette::hintText);
    tipsLabel->setWordWrap(true);
    tipsLabel->setTextFormat(Qt::PlainText);
    // Plain text, so the quotes and line breaks show as written.
    tipsLabel->setText(QStringLiteral("温馨提示：\n1. 仅支持移动运营商的智能支付手环充值（如星途手环）；\n"
                                      "2. 充值时请将手环放在距手机3米以内；\n"
                                      "3. 如充值未到账，请点击“未到账补充”，或咨询移动运营商客服热线。"));
    layout->addWidget(tipsLabel);
    layout->addStretch(1);
}

void LaKaLaViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    (void)BluetoothDiscovery::bluetoothState();
    if (m_flow) m_flow->paymentWindow = window();
}

void LaKaLaViewController::goBackAction() {
    // The reader is disconnected before leaving, so the bracelet is not left connected to a screen
    // that is gone.
    if (reader) reader->disconnect();
    BaseUIViewController::goBackAction();
}

void LaKaLaViewController::chooseAmount(UIButton* button) {
    if (!button) return;
    // Exactly one amount button is selected and checked at a time; the others are cleared.
    for (UIButton* b : m_amountButtons) {
        b->setSelected(b == button);
        b->setChecked(b == button);
    }
    // The tag holds cents, so balance is the amount to charge, not the card's balance.
    balance = button->tag();
}

void LaKaLaViewController::setButtonsEnabled(bool enabled) {
    // Amount buttons follow only the busy state. The other four also need a flow, so without one
    // they stay disabled even after a load ends.
    for (UIButton* b : m_amountButtons) b->setEnabled(enabled);
    for (UIButton* b : {chargeButton.data(), retryChargeButton.data(), recordsButton.data(), connectDevice.data()})
        if (b) b->setEnabled(enabled && m_flow);
}

// ---------------------------------------------------------------- connecting

void LaKaLaViewController::connectAction() {
    // Bluetooth must be on before anything else is tried, including disconnecting.
    if (BluetoothDiscovery::bluetoothState() != BluetoothDiscovery::PoweredOn) {
        Toast::show(this, kNoBluetooth, Toast::kLong);
        return;
    }
    // Clicking while connected disconnects, so the same button both connects and disconnects.
    if (reader && reader->isConnected()) {
        reader->disconnect();
        return;
    }
    const auto devices = BluetoothDiscovery::discoveredDevices();
    if (devices.isEmpty()) {
        // Scanning is restarted so a later click may find devices.
        BluetoothDiscovery::startScanning();
        Toast::show(this, QStringLiteral("尚未找到设备，请稍候再试"), Toast::kLong);
        return;
    }
    auto* sheet = new UIActionSheet(QStringLiteral("请选择设备连接(序号详见手环背面序号后3位)"), nullptr,
                                    QStringLiteral("返回"), QString(), devices.keys());
    QPointer<LaKaLaViewController> self(this);
    const QStringList names = devices.keys();
    // The sheet's titles are the device names, so a tap on the back button fails the names check
    // and does nothing. QPointer self drops the choice if the screen is gone.
    sheet->setHandler(this, [self, sheet, names](int index) {
        const QString title = sheet->buttonTitleAtIndex(index);
        if (!self || !names.contains(title)) return;
        // The choice continues on a later turn, once the sheet has gone.
        QMetaObject::invokeMethod(self, [self, title] { if (self) self->chooseDevice(title); }, Qt::QueuedConnection);
    });
    sheet->showInView(this);
}

void LaKaLaViewController::chooseDevice(const QString& name) {
    // Names map to identifiers in the discovery results. A name that has disappeared gives an
    // empty uuid and then empty params, which is reported as a failed connection.
    const QString uuid = BluetoothDiscovery::discoveredDevices().value(name);
    const QString params = reader ? reader->connectParams(uuid) : QString();
    ProgressHUD::showWithStatus(QStringLiteral("正在连接设备..."));
    if (params.isEmpty() || !reader->connect(params)) {
        ProgressHUD::showErrorWithStatus(QStringLiteral("设备连接失败"));
        return;
    }
    ProgressHUD::showSuccessWithStatus(QStringLiteral("连接设备成功"));
    // The old controller is destroyed before the new one is made, so two never run against the
    // reader at once.
    controller.reset();
    controller = std::make_unique<SEDeviceController>(this, reader->icCardModule());
}

void LaKaLaViewController::deviceConnected() {
    // A newly connected device starts with no card info until a read succeeds.
    if (m_flow) m_flow->clearCard();
}

void LaKaLaViewController::deviceDisconnected() { resetDisconnected(); }

void LaKaLaViewController::resetDisconnected() {
    // A card read this screen was waiting for will not come.
    const bool reading = std::exchange(m_readingCard, false);
    // Also counts a channel opening still waiting on its timer as a read in progress.
    const bool waiting = reading || (m_channelTimer && m_channelTimer->isValid());
    if (m_channelTimer) m_channelTimer->invalidate();
    if (waiting) ProgressHUD::showErrorWithStatus(kReadFailed);
    connectDevice->setSelected(false);
    connectDevice->setChecked(false);
    connectDevice->setText(QStringLiteral("连接手环"));
    if (m_flow) m_flow->clearCard();
    connectTipLabel->show();
    cardInfoView->hide();
    setTitle(QString::fromUtf8(kTitle));
    // Dropping the service makes a pending openSessionAndChannel return at once.
    service.reset();
}

void LaKaLaViewController::decodeError() {
    if (!reader) return;
    Log::line(QStringLiteral("bracelet reader: decode error, state %1, restarted").arg(reader->readerState()));
    // Stop then start restarts the reader after a decode error.
    reader->stop();
    reader->start();
}

void LaKaLaViewController::serviceConnected(std::shared_ptr<SEService> connected) {
    // On the kit's thread: hand over to the main thread (dropped if this screen is gone by then).
    QMetaObject::invokeMethod(this, [this, connected] {
        service = connected;
        ProgressHUD::showWithStatus(kReading);
        // Replaces any earlier pending timer, so repeated service callbacks open the channel only
        // once, after the last one.
        if (m_channelTimer) m_channelTimer->invalidate();
        m_channelTimer = Timer::scheduledTimer(this, kChannelDelaySeconds, false, [this] { openSessionAndChannel(); });
    }, Qt::QueuedConnection);
}

void LaKaLaViewController::openSessionAndChannel() {
    // Without a flow or a service, nothing is started and no read flag is set.
    if (!m_flow || !service) return;
    // Set before the flow starts, so showCard treats the result as a read this screen asked for
    // and ends the HUD.
    m_readingCard = true;
    m_flow->setService(service);
    m_flow->openSessionAndChannel();
}

void LaKaLaViewController::reloadCardInfo() {
    if (!m_flow) return;
    ProgressHUD::showWithStatus(kReading);
    m_readingCard = true;
    m_flow->reloadCardInfo();
}

void LaKaLaViewController::showCard(bool ok) {
    // A read this screen asked for ends its progress indicator; the flow's own read after a
    // load only refreshes the labels.
    const bool asked = std::exchange(m_readingCard, false);
    // Success dismisses the HUD; failure replaces it with the error. A read the flow started on
    // its own leaves the HUD alone.
    if (asked) {
        if (ok) ProgressHUD::dismiss();
        else ProgressHUD::showErrorWithStatus(kReadFailed);
    }
    // The labels and the connected look are set only when there is a card to show.
    if (!ok || !m_flow || !m_flow->cardInfo()) return;
    const ECardInfo& card = *m_flow->cardInfo();
    // The whole number, as the card query shows and takes it.
    cardCodeLabel->setText(QStringLiteral("卡号：%1").arg(card.cardCode));
    // The card's balance in cents is shown as yuan text.
    balanceLabel->setText(CardMoney::yuanText(card.balanceCents()));
    connectTipLabel->hide();
    cardInfoView->show();
    connectDevice->setSelected(true);
    connectDevice->setChecked(true);
    connectDevice->setText(QStringLiteral("已连接"));
}

QString LaKaLaViewController::signParam(const QVariantMap& params) const {
    // Without a flow, there is no client and the signature is an empty string.
    return m_flow ? m_flow->client()->signParam(params) : QString();
}

// ---------------------------------------------------------------- money

void LaKaLaViewController::chargeAction() {
    // The checks run in order: sign-in, then card info, then the order. An unconnected card starts
    // connecting instead of charging.
    const QString mobile = signedInMobile();
    if (mobile.isEmpty()) {
        Toast::show(this, kSignIn, Toast::kLong);
        return;
    }
    if (!eCardInfo()) {
        connectAction();
        return;
    }
    // balance holds the chosen amount in cents, set by chooseAmount.
    if (m_flow) m_flow->startOrder(balance, mobile);
}

void LaKaLaViewController::rechargeAgainAction() {
    const QString mobile = signedInMobile();
    if (mobile.isEmpty()) {
        Toast::show(this, kSignIn, Toast::kLong);
        return;
    }
    if (!eCardInfo()) {
        connectAction();
        return;
    }
    // Uses the same checks as chargeAction; the flow retries a paid order that did not reach the
    // card.
    if (m_flow) m_flow->rechargeAgain(mobile);
}

void LaKaLaViewController::readRecordsAction() {
    if (!eCardInfo()) {
        connectAction();
        return;
    }
    // No new read is started while the flow is busy, and no HUD is shown.
    if (!m_flow || m_flow->busy()) return;
    // The flag lets the recordsRead and recordsFailed handlers respond to this request only.
    m_readingRecords = true;
    ProgressHUD::showWithStatus(QStringLiteral("正在读取消费记录,请稍候..."));
    m_flow->readRecords();
}

void LaKaLaViewController::finished(ECardLoadFlow::Outcome outcome, const QString& message) {
    switch (outcome) {
    case ECardLoadFlow::Outcome::Loaded: ProgressHUD::showSuccessWithStatus(message); break;
    case ECardLoadFlow::Outcome::Failed: ProgressHUD::showErrorWithStatus(message); break;
    // Any outcome other than Loaded or Failed is shown as information.
    default: ProgressHUD::showInfoWithStatus(message); break;
    }
}
