/*
 * Shows two tables under section titles: the user's orders on top as read-only summary rows, and
 * below them the packages that can be applied for, each a KKProductTableCell with this controller
 * as its delegate. Data arrives through initWithMyorderItems before the view loads, or from the
 * intent in viewDidLoad. A package button calls clickWithCode, which checks the command word and
 * opens the message composer through showMessageView. The composer reports back through
 * messageComposeViewController, which dismisses it and shows the outcome as a toast. The layout is
 * redone on each resize once the tables exist.
 */
#include "services/traffic/KKMyProductViewController.h"

#include "platform/Log.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationController.h"
#include "shell/ScreenNames.h"
#include "shell/ServiceSettings.h"
#include "shell/menus/KKMyOrderUtil.h"

#include <QLabel>
#include <QRegularExpression>

namespace {
// The height of each of the two section titles; layoutTables subtracts both from the space left
// for the packages.
constexpr int kSectionTitleHeight = 30;
}

KKMyProductViewController::KKMyProductViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("KKMyProductViewController"));
    setTitle(QStringLiteral("流量套餐"));
}

// Sets the flag that keeps viewDidLoad from replacing these lists with intent values.
void KKMyProductViewController::initWithMyorderItems(const QList<KKMyOrderItemModel>& orders,
                                                     const QList<KKProductItemModel>& products) {
    m_initialised = true;
    myOrderItems = orders;
    ydProductItems = products;
}

bool KKMyProductViewController::isPlainCode(const QString& code) {
    // Built once. It anchors the whole string and accepts 0 to kMaxCodeLength ASCII letters and
    // digits. For example, "KTLL10" passes, while "KT LL" and a 21-character word fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{0,%1}$").arg(kMaxCodeLength));
    return re.match(code).hasMatch();
}

void KKMyProductViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    if (!m_initialised)
        initWithMyorderItems(intent.value(OrderIntent::kMyOrderItems).value<QList<KKMyOrderItemModel>>(),
                             intent.value(OrderIntent::kYdProductItems).value<QList<KKProductItemModel>>());
    ui::palette::fillBackground(this, ui::palette::groupedBackground);
    // Both titles are looked up again by object name in layoutTables, so these names must keep
    // matching there.
    auto makeTitle = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; padding-left: 15px;").arg(ui::palette::css(ui::palette::secondaryText)));
        label->show();
        return label;
    };
    makeTitle("topTitle", QStringLiteral("我的套餐"));
    makeTitle("bottomTitle", QStringLiteral("可申请的套餐"));
    topTv = new UITableView(this);
    topTv->setObjectName(QStringLiteral("topTv"));
    bottomTv = new UITableView(this);
    bottomTv->setObjectName(QStringLiteral("bottomTv"));
    for (UITableView* table : {topTv.data(), bottomTv.data()}) {
        table->setDelegate(this);
        table->setDataSource(this);
        table->show();
    }
    // Rows cannot be selected in either table; the only action on this screen is the product
    // cell's button.
    topTv->setAllowsSelection(false);
    bottomTv->setAllowsSelection(false);
    // Laid out before reloadData, so both tables know their heights when they ask for rows.
    layoutTables();
    topTv->reloadData();
    bottomTv->reloadData();
}

void KKMyProductViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has built the tables and titles; checking topTv skips
    // the layout until they exist.
    if (topTv) layoutTables();
}

void KKMyProductViewController::layoutTables() {
    // 375 x 603 is used while the controller has no size yet.
    const int w = width() > 0 ? width() : 375, h = height() > 0 ? height() : 603;
    // The orders take what they need, up to a third of the screen; the packages the rest.
    topHeight = std::min<double>(kRowHeight * myOrderItems.size(), h / 3.0);
    // For example, at h 603 with 4 orders the top table gets min(240, 201) = 201 and the packages
    // get 603 - 201 - 60 = 342; with 2 orders it is 120 and 423.
    bottomHeight = std::max(0.0, h - topHeight - 2 * kSectionTitleHeight);
    auto* topTitle = findChild<QLabel*>(QStringLiteral("topTitle"));
    auto* bottomTitle = findChild<QLabel*>(QStringLiteral("bottomTitle"));
    topTitle->setGeometry(0, 0, w, kSectionTitleHeight);
    topTv->setGeometry(0, kSectionTitleHeight, w, static_cast<int>(topHeight));
    bottomTitle->setGeometry(0, kSectionTitleHeight + static_cast<int>(topHeight), w, kSectionTitleHeight);
    bottomTv->setGeometry(0, 2 * kSectionTitleHeight + static_cast<int>(topHeight), w, static_cast<int>(bottomHeight));
}

int KKMyProductViewController::numberOfRowsInSection(UITableView* table, int) {
    // Any table other than topTv is counted as the packages table.
    return static_cast<int>(table == topTv ? myOrderItems.size() : ydProductItems.size());
}

UITableViewCell* KKMyProductViewController::cellForRowAtIndexPath(UITableView* table, const IndexPath& indexPath) {
    if (table == topTv) {
        // Order rows use their own reuse identifier, so a dequeued row is never a product cell.
        static const QString kOrderCell = QStringLiteral("KKMyOrderSummaryCell");
        UITableViewCell* cell = table->dequeueReusableCellWithIdentifier(kOrderCell);
        if (!cell) cell = new UITableViewCell(UITableViewCell::Style::Subtitle, kOrderCell);
        const KKMyOrderItemModel order = myOrderItems.value(indexPath.row);
        cell->textLabel()->setTextFormat(Qt::PlainText);
        cell->detailTextLabel()->setTextFormat(Qt::PlainText);
        // The row label and the package name share the first line; the detail line carries the
        // total and the used traffic, joined by a comma.
        cell->textLabel()->setText(KKMyOrderUtil::orderLabel(indexPath.row) + QStringLiteral("  ") + order.dealname);
        cell->detailTextLabel()->setText(
            QStringLiteral("套餐总流量%1MB").arg(KKMyOrderUtil::trafficConvert(order.sumflow)) + QStringLiteral("，") +
            QStringLiteral("当前已使用%1MB").arg(KKMyOrderUtil::trafficConvert(order.usedflow)));
        return cell;
    }
    auto* cell = qobject_cast<KKProductTableCell*>(table->dequeueReusableCellWithIdentifier(KKProductTableCell::getCellName()));
    if (!cell) cell = new KKProductTableCell();
    const KKProductItemModel item = ydProductItems.value(indexPath.row);
    cell->setProductItem(item);
    // Delegate and command word are set on every fill, because a dequeued cell still holds the
    // previous row's values.
    cell->setDelegate(this);
    // The command word is the package's cmd; productcode only becomes the button's tag inside
    // setProductItem.
    cell->code = item.cmd;
    return cell;
}

void KKMyProductViewController::clickWithCode(const QString& code) {
    // A refused word never reaches the composer; the user sees the same toast as for a failed
    // send.
    if (!isPlainCode(code)) {
        // Only a short plain command word goes into a message.
        Log::line(QStringLiteral("package application refused: not a plain command word"));
        Toast::show(this, QStringLiteral("申请信息发送失败，请重试"), Toast::kShort);
        return;
    }
    // The recipient is the carrier's service number from the settings, the title is fixed and the
    // body is the command word.
    showMessageView({ServiceSettings::carrierServiceNumber()}, QStringLiteral("套餐申请"), code);
}

void KKMyProductViewController::showMessageView(const QStringList& recipients, const QString& title, const QString& body) {
    // On a device that cannot send text, a one-button alert is shown instead and no composer is
    // created.
    if (!MFMessageComposeViewController::canSendText()) {
        auto* alert = new UIAlertView(QStringLiteral("提示信息"), QStringLiteral("该设备不支持短信功能"), nullptr,
                                      QStringLiteral("确定"));
        alert->showInView(this);
        return;
    }
    auto* composer = new MFMessageComposeViewController();
    composer->recipients = recipients;
    composer->body = body;
    composer->setTitle(title);
    composer->setMessageComposeDelegate(this);
    // The composer is presented inside a navigation controller of its own.
    auto* nav = new UINavigationController(composer);
    presentViewController(nav, true);
}

void KKMyProductViewController::messageComposeViewController(MFMessageComposeViewController*, MessageComposeResult result) {
    // The composer is dismissed first, then the toast is shown on this controller. Any result
    // other than Sent, including a cancel, shows the failure text.
    dismissViewController(true);
    if (result == MessageComposeResult::Sent)
        Toast::show(this, QStringLiteral("申请信息发送成功，请根据短信内容操作"), Toast::kShort);
    else   // failed or cancelled: nothing was sent
        Toast::show(this, QStringLiteral("申请信息发送失败，请重试"), Toast::kShort);
}
