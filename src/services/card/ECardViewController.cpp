/*
 * Shows a card's balance and spending records, fetched by number over HttpProcessor. query() asks
 * for the balance first, and only a usable balance reply chains askRecords(). Each request carries
 * the number as its request param, and replies whose param no longer equals m_cardNo are dropped,
 * so the newest query wins. A load notice for the shown number sets a flag that viewWillAppear
 * turns into a fresh query.
 */
#include "services/card/ECardViewController.h"

#include "platform/BluetoothDiscovery.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITextField.h"
#include "protocol/CardInfo.h"
#include "protocol/CardMoney.h"
#include "protocol/CommandTypes.h"
#include "protocol/GeneralParam.h"
#include "protocol/HttpProcessor.h"
#include "protocol/SpendingRecords.h"
#include "services/card/ECardLoadFlow.h"
#include "services/card/SpendingRecordViewCell.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace {
// The first balance message is for a reply that arrived but could not be used; the second is for a
// request that failed.
const QString kBalanceFailed = QStringLiteral("余额查询失败,请稍候再试...");
const QString kBalanceRequestFailed = QStringLiteral("查询余额失败，请稍后再试...");
const QString kRecordsFailed = QStringLiteral("查询消费记录失败，请稍后再试...");
}  // namespace

ECardViewController::ECardViewController(QWidget* parent) : BaseUIViewController(parent) {
    setTitle(QStringLiteral("一卡通查询"));
}

// The HUD is dismissed only when this screen put it up.
ECardViewController::~ECardViewController() {
    cancelRequests();
    if (m_showsProgress) ProgressHUD::dismiss();
}

// Both pointers are QPointers, so a processor already deleted reads as null and is skipped. After
// this call, isRequestInFlight() reports false.
void ECardViewController::cancelRequests() {
    if (m_balanceRequest) m_balanceRequest->cancel();
    if (m_recordsRequest) m_recordsRequest->cancel();
    m_balanceRequest = nullptr;
    m_recordsRequest = nullptr;
}

void ECardViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    buildViews();
    const AppDelegate* app = AppDelegate::app();
    const QString cityCode = app ? app->currentCity.value(QStringLiteral("citycode")).toString() : QString();
    // The top-up button is added only for city codes starting with kCardCityPrefix. With no app
    // delegate the code is empty, so no button appears.
    if (cityCode.startsWith(QLatin1String(kCardCityPrefix))) {
        QPointer<ECardViewController> self(this);
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::withTitle(QStringLiteral("手环充值"), [self] {
            if (self) self->chargeAction();
        }));
    }
    balanceView->hide();
    consumesView->hide();
    // The notice's object is compared with m_cardNo as it stands when the notice arrives, so a
    // load for a number no longer shown sets nothing.
    NotificationCenter::defaultCenter().addObserver(this, QLatin1String(ECardLoadFlow::kCardLoadedNotification),
                                                    [this](const Notification& n) {
                                                        if (n.object.toString() == m_cardNo) m_shownCardLoaded = true;
                                                    });
}

// Lays out a vertical stack: the number field and query button in a row, then the balance block,
// then the records table, which takes the leftover height (stretch 1).
void ECardViewController::buildViews() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 0);
    auto* row = new QHBoxLayout();
    cardNOTextField = new UITextField(this);
    cardNOTextField->setObjectName(QStringLiteral("cardNOTextField"));
    cardNOTextField->setPlaceholderText(QStringLiteral("请输入一卡通号码"));
    cardNOTextField->setMaxLength(32);
    cardNOTextField->setStyleSheet(ui::hairlineBorder(3) + QStringLiteral(" padding: 6px;"));
    queryButton = new UIButton(QStringLiteral("查询"), this);
    queryButton->setObjectName(QStringLiteral("queryButton"));
    connect(queryButton, &QPushButton::clicked, this, [this] { queryAction(); });
    row->addWidget(cardNOTextField, 1);
    row->addWidget(queryButton);
    layout->addLayout(row);

    balanceView = new QWidget(this);
    balanceView->setObjectName(QStringLiteral("balanceView"));
    auto* b = new QVBoxLayout(balanceView);
    balanceLabel = ui::makeLabel(balanceView, "balanceLabel", 28, ui::palette::warmAccent);
    cardNoLabel = ui::makeLabel(balanceView, "cardNoLabel", 13, ui::palette::secondaryText);
    lastDateLabel = ui::makeLabel(balanceView, "lastDateLabel", 12, ui::palette::hintText);
    balanceViewSmall = new QWidget(balanceView);
    auto* small = new QVBoxLayout(balanceViewSmall);
    small->setContentsMargins(0, 0, 0, 0);
    small->addWidget(cardNoLabel);
    small->addWidget(lastDateLabel);
    // Plain text keeps server-supplied numbers and dates from being rendered as rich-text markup.
    for (QLabel* l : {balanceLabel.data(), cardNoLabel.data(), lastDateLabel.data()}) l->setTextFormat(Qt::PlainText);
    b->addWidget(balanceLabel);
    b->addWidget(balanceViewSmall);
    layout->addWidget(balanceView);

    consumesView = new QWidget(this);
    consumesView->setObjectName(QStringLiteral("consumesView"));
    auto* c = new QVBoxLayout(consumesView);
    c->setContentsMargins(0, 0, 0, 0);
    consumesTable = new UITableView(consumesView);
    consumesTable->setObjectName(QStringLiteral("consumesTable"));
    consumesTable->setDataSource(this);
    consumesTable->setDelegate(this);
    c->addWidget(consumesTable);
    layout->addWidget(consumesView, 1);
    layout->addStretch(0);
}

void ECardViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    // Back from a top-up that loaded the card on show: its balance and records are asked again.
    if (std::exchange(m_shownCardLoaded, false) && !m_cardNo.isEmpty()) query(m_cardNo);
}

// The text is trimmed, so a field holding only spaces counts as empty and just shows a toast.
// Editing ends before the query starts.
void ECardViewController::queryAction() {
    const QString number = cardNOTextField ? cardNOTextField->text().trimmed() : QString();
    if (number.isEmpty()) {
        Toast::show(this, QStringLiteral("请输入一卡通号码"), Toast::kShort);
        return;
    }
    endEditing();
    query(number);
}

// Earlier requests are cancelled and m_cardNo is set before the new request goes out, so replies
// still arriving for the old number fail the param check.
void ECardViewController::query(const QString& number) {
    cancelRequests();
    m_cardNo = number;
    consumes.clear();
    consumesTable->reloadData();
    // Nothing of the previous card stays on screen while this one is asked for.
    balanceLabel->clear();
    cardNoLabel->clear();
    lastDateLabel->clear();
    balanceView->hide();
    consumesView->hide();
    ProgressHUD::showWithStatus(QStringLiteral("查询中，请稍候..."));
    m_showsProgress = true;
    // The number goes both into the serialized param (str1) and into the processor's request
    // param, which the reply handlers compare with m_cardNo.
    GeneralParam param;
    param.str1 = number;
    auto* processor = new HttpProcessor(param.serialize(), CommandType::kCardInfo, this);
    processor->expectReply<CardInfo>();
    processor->setRequestParam(number);
    m_balanceRequest = processor;
    processor->beginRequest();
}

// Asks for page 1 (int1) with kRecordsPageSize, 10, per page (int2) for the shown number. No other
// page is requested here.
void ECardViewController::askRecords() {
    GeneralParam param;
    param.str1 = m_cardNo;
    param.int1 = 1;
    param.int2 = kRecordsPageSize;
    auto* processor = new HttpProcessor(param.serialize(), CommandType::kSpendingRecords, this);
    processor->expectReply<SpendingRecords>();
    processor->setRequestParam(m_cardNo);
    m_recordsRequest = processor;
    processor->beginRequest();
}

// The top-up screen opens only while Bluetooth reports PoweredOn; otherwise a long toast asks the
// user to turn it on.
void ECardViewController::chargeAction() {
    if (BluetoothDiscovery::bluetoothState() != BluetoothDiscovery::PoweredOn) {
        Toast::show(this, QStringLiteral("请先打开蓝牙功能"), Toast::kLong);
        return;
    }
    ScreenFactory::open(ScreenName::kLaKaLa, navigationController(), {.hidesBottomBar = false});
}

void ECardViewController::HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t commandType,
                                            HttpProcessor* processor) {
    // The finished processor is forgotten first, even when its reply is then dropped, so
    // isRequestInFlight() stays accurate.
    if (processor == m_balanceRequest) m_balanceRequest = nullptr;
    if (processor == m_recordsRequest) m_recordsRequest = nullptr;
    // For example, after a query for A and then one for B, a late reply tagged A no longer matches
    // m_cardNo and is ignored.
    if (processor->requestParam().toString() != m_cardNo) return;   // an earlier card number
    if (commandType == CommandType::kCardInfo) {
        if (m_showsProgress) ProgressHUD::dismiss();
        m_showsProgress = false;
        const CardInfo* info = processor->reply<CardInfo>();
        // A reply counts only with a card number and a balance parseYuan can turn into cents. An
        // unparsable balance string gives nullopt, which leads to the failure toast.
        const auto cents = info ? CardMoney::parseYuan(info->balance) : std::nullopt;
        if (!info || info->cardno.isEmpty() || !cents) {
            balanceView->hide();
            consumesView->hide();
            Toast::show(this, kBalanceFailed, Toast::kLong);
            return;
        }
        balanceLabel->setText(CardMoney::centsText(*cents));
        cardNoLabel->setText(QStringLiteral("卡号：%1").arg(info->cardno));
        lastDateLabel->setText(QStringLiteral("更新时间：%1").arg(info->lastdate));
        balanceView->show();
        // Records are asked for only after a usable balance, so a failed balance never shows
        // records.
        askRecords();
        return;
    }
    if (commandType == CommandType::kSpendingRecords) {
        const SpendingRecords* records = processor->reply<SpendingRecords>();
        // A records reply with no SpendingRecords body changes nothing, and the records view stays
        // hidden as query() left it.
        if (!records) return;
        consumes = records->items;
        consumesView->show();
        consumesTable->reloadData();
    }
}

void ECardViewController::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    if (processor == m_balanceRequest) m_balanceRequest = nullptr;
    if (processor == m_recordsRequest) m_recordsRequest = nullptr;
    if (processor->requestParam().toString() != m_cardNo) return;
    Log::line(QStringLiteral("card query %1: %2").arg(processor->cmdType()).arg(QString::fromLatin1(toString(reply.failure))));
    // A balance failure hides both blocks and ends the HUD; the only other request is the records
    // one.
    if (processor->cmdType() == CommandType::kCardInfo) {
        if (m_showsProgress) ProgressHUD::dismiss();
        m_showsProgress = false;
        balanceView->hide();
        consumesView->hide();
        Toast::show(this, kBalanceRequestFailed, Toast::kLong);
        return;
    }
    consumesView->hide();   // the balance stays
    Toast::show(this, kRecordsFailed, Toast::kLong);
}

int ECardViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(consumes.size()); }

double ECardViewController::heightForRowAtIndexPath(UITableView*, const IndexPath&) { return SpendingRecordViewCell::kRowHeight; }

void ECardViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, false);
}

// A dequeued cell is reused when it is a SpendingRecordViewCell; otherwise a new cell is made.
UITableViewCell* ECardViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<SpendingRecordViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QLatin1String(SpendingRecordViewCell::kReuseIdentifier)));
    if (!cell) cell = new SpendingRecordViewCell();
    const SpendingRecord& r = consumes.value(indexPath.row);
    // A record counts as a load only when its type is exactly "充值", and that flag goes to
    // setAmount along with the cents.
    const bool load = r.spendingType == QStringLiteral("充值");
    cell->spentypeLabel->setText(r.spendingType);
    const auto cents = CardMoney::parseYuan(r.spendingAmount);
    // An amount parseYuan cannot read is shown as the raw server text rather than left blank.
    if (cents) cell->setAmount(load, *cents);
    else cell->amtLabel->setText(r.spendingAmount);
    cell->sellerLabel->setText(r.spendingUnit);
    cell->timeLabel->setText(r.spendingDate);
    return cell;
}
