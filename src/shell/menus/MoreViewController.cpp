/*
 * Drives the More tab: it builds a sectioned list of menu items, serves it to a table as data
 * source and delegate, and turns a selected row's title into a screen push, the scanner, sharing
 * or a data-traffic query. The data-traffic path sends one request for the signed-in user's mobile
 * and current city, and keeps only the latest request in m_request. On success it decodes the
 * reply and opens either the orders screen or the package screen, depending on the command type.
 * The orders screen gets this object as delegate and calls queryAllDataflow back with its orders,
 * which starts the second query.
 */
#include "shell/menus/MoreViewController.h"

#include "platform/BundleInfo.h"
#include "platform/ui/AVCaptureDevice.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIAlertView.h"

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UINavigationController.h"
#include "protocol/CommandTypes.h"
#include "protocol/GeneralParam.h"
#include "protocol/HttpProcessor.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/UserDictionary.h"
#include "shell/menus/KKMyOrderModel.h"
#include "shell/menus/KKProductModel.h"
#include "shell/menus/MoreItemViewCell.h"

namespace {
// Row titles double as the keys that openRow and cellForRowAtIndexPath compare against, so
// changing one of these texts changes both what is shown and what it matches.
const QString kUserCenter = QStringLiteral("用户中心");
const QString kCity = QStringLiteral("城市选择");
const QString kNews = QStringLiteral("资讯公告");
const QString kDataflow = QStringLiteral("流量套餐");
const QString kBusNumber = QStringLiteral("车号查询");
const QString kCard = QStringLiteral("一卡通查询 | 充值");
const QString kScan = QStringLiteral("扫一扫");
const QString kShare = QStringLiteral("好友分享");
const QString kSettings = QStringLiteral("系统设置");
const QString kAbout = QStringLiteral("关于我们");
const QString kOfflineMaps = QStringLiteral("离线地图");
const QString kFeedback = QStringLiteral("意见反馈");
const QString kDebug = QStringLiteral("接口测试");   // developers' builds only
const QString kQueryFailed = QStringLiteral("查询失败，请稍候再试");
const QString kPackageFailed = QStringLiteral("套餐查询失败，请稍候再试");

// Empty when there is no application object or no signed-in user; callers treat empty as signed
// out.
QString userMobile() {
    const AppDelegate* app = AppDelegate::app();
    return app ? app->user.value(QStringLiteral("mobile")).toString() : QString();
}
QString cityCode() {
    const AppDelegate* app = AppDelegate::app();
    return app ? app->currentCity.value(QStringLiteral("citycode")).toString() : QString();
}
}  // namespace

MoreViewController::MoreViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("MoreViewController"));
    setTitle(QStringLiteral("更多"));
}

// A request still in flight would otherwise report back to a destroyed controller and leave the
// progress overlay on screen.
MoreViewController::~MoreViewController() {
    if (m_request) {
        m_request->cancel();
        ProgressHUD::dismiss();
    }
}

void MoreViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    ui::palette::fillBackground(this, ui::palette::groupedBackground);
    // The items must exist before the table gets this object as data source, because the table may
    // ask for section and row counts straight away.
    buildItems();
    moreMenuTableView = new UITableView(this);
    moreMenuTableView->setObjectName(QStringLiteral("moreMenuTableView"));
    moreMenuTableView->setGeometry(rect());
    moreMenuTableView->setDataSource(this);
    moreMenuTableView->setDelegate(this);
    moreMenuTableView->show();
}

void MoreViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    buildItems();   // the user, the city and the new-version mark may have changed
    if (moreMenuTableView) moreMenuTableView->reloadData();
}

void MoreViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    if (moreMenuTableView) moreMenuTableView->setGeometry(rect());
}

// Four sections are rebuilt from scratch each time. Only the About row's new mark depends on
// state, read from the application's hasNewVersion flag. The debug row is appended to the last
// section only when a debug screen is registered, giving that section four rows.
void MoreViewController::buildItems() {
    const AppDelegate* app = AppDelegate::app();
    const bool hasNew = app && app->hasNewVersion;
    allItems = {
        {MoreItemObject(kUserCenter, QStringLiteral("more_menu_usercenter"), false)},
        {MoreItemObject(kCity, QStringLiteral("more_menu_select"), false),
         MoreItemObject(kNews, QStringLiteral("more_menu_news"), false)},
        {MoreItemObject(kDataflow, QStringLiteral("more_menu_dataflow"), false),
         MoreItemObject(kBusNumber, QStringLiteral("more_menu_id"), false),
         MoreItemObject(kCard, QStringLiteral("more_menu_ecard"), false),
         MoreItemObject(kScan, QStringLiteral("more_menu_qrcode"), false)},
        {MoreItemObject(kShare, QStringLiteral("more_menu_share"), false),
         MoreItemObject(kSettings, QStringLiteral("more_menu_setting"), false),
         MoreItemObject(kAbout, QStringLiteral("more_menu_about"), hasNew)},
    };
    if (ScreenFactory::has(ScreenName::kDebug))
        allItems.last().append(MoreItemObject(kDebug, QStringLiteral("more_menu_setting"), false));
}

int MoreViewController::numberOfSectionsInTableView(UITableView*) { return static_cast<int>(allItems.size()); }

int MoreViewController::numberOfRowsInSection(UITableView*, int section) {
    // value() returns an empty list for an out-of-range section, so the count is 0 instead of an
    // assert.
    return static_cast<int>(allItems.value(section).size());
}

UITableViewCell* MoreViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<MoreItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(MoreItemViewCell::kReuseIdentifier)));
    // A fresh cell is made when the table has none to reuse, or when the reused one is not a
    // MoreItemViewCell.
    if (!cell) cell = new MoreItemViewCell();
    // Icon, title, tip and badge are all set below, so nothing from a reused cell's previous row
    // stays visible. An out-of-range path yields a default item with an empty title.
    const MoreItemObject item = allItems.value(indexPath.section).value(indexPath.row);
    const AppDelegate* app = AppDelegate::app();
    const QVariantMap user = app ? app->user : QVariantMap();
    QString icon = item.image, tip;
    // For a signed-in user the user-centre row shows their name and a sex-based avatar in place of
    // the menu icon; signed out, it shows the not-logged-in tip. The city row shows the current
    // city name, and every other row gets an empty tip.
    if (item.title == kUserCenter) {
        if (user.isEmpty()) {
            tip = QStringLiteral("未登录");
        } else {
            tip = user.value(QStringLiteral("cnname")).toString();
            icon = UserDictionary::avatarImage(UserDictionary::sexIndex(user));
        }
    } else if (item.title == kCity && app) {
        tip = app->currentCity.value(QStringLiteral("cityname")).toString();
    }
    cell->menuCellIcon->setImageNamed(icon);
    cell->menuCellTitle->setText(item.title);
    cell->menuCellTip->setText(tip);
    cell->menuCellNewImage->setVisible(item.hasNew);
    return cell;
}

void MoreViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Dispatch is by title, not by index, so the debug row's position in the last section does not
    // matter.
    openRow(allItems.value(indexPath.section).value(indexPath.row).title);
}

void MoreViewController::openRow(const QString& title) {
    if (title == kUserCenter) {
        // Sign-in is judged here by the stored mobile number, while the cell judges it by the user
        // map being non-empty.
        if (userMobile().isEmpty()) {
            if (UIViewController* login = pushScreen(ScreenName::kUserLogin))
                login->setTitle(QStringLiteral("请登录"));
        } else {
            pushScreen(ScreenName::kUserCenter);
        }
    } else if (title == kCity) {
        pushScreen(ScreenName::kCitySelector);
    } else if (title == kNews) {
        pushScreen(ScreenName::kNewsList);
    } else if (title == kDataflow) {
        queryUsedDataflow();
    } else if (title == kBusNumber) {
        pushScreen(ScreenName::kQueryBusNumber);
    } else if (title == kCard) {
        pushScreen(ScreenName::kECard);
    } else if (title == kScan) {
        openScanner();
    } else if (title == kShare) {
        shareWithSubject(QStringLiteral("好友分享"), recommendationText(), QString());
    } else if (title == kSettings) {
        pushScreen(ScreenName::kSetting);
    } else if (title == kAbout) {
        pushScreen(ScreenName::kAboutUS);
    } else if (title == kOfflineMaps) {
        if (UIViewController* offline = pushScreen(ScreenName::kOfflineDetail)) offline->setTitle(kOfflineMaps);
    } else if (title == kFeedback) {
        pushScreen(ScreenName::kFeedback);
    } else if (title == kDebug) {
        pushScreen(ScreenName::kDebug);
    }
}

void MoreViewController::openScanner() {
    // Only with the camera allowed; asked for the first time here.
    const QString video = QLatin1String(AVCaptureDevice::kMediaTypeVideo);
    const auto status = AVCaptureDevice::authorizationStatusForMediaType(video);
    // On first use the system prompt is shown. Its callback re-enters openScanner, which then sees
    // the new status and either opens the scanner or shows the refusal.
    if (status == AVAuthorizationStatus::NotDetermined) {
        AVCaptureDevice::requestAccessForMediaType(video, this, [this](bool granted) {
            if (granted) openScanner();
            else showCameraRefused();
        });
        return;
    }
    // Any status other than Authorized ends with the alert that tells the user where to allow the
    // camera.
    if (status != AVAuthorizationStatus::Authorized) {
        showCameraRefused();
        return;
    }
    // The scanner comes in a navigation stack of its own.
    UIViewController* scan = ScreenFactory::create(ScreenName::kScan);
    if (!scan) return;
    // Presented modally inside its own navigation controller rather than pushed onto this tab's
    // stack.
    presentViewController(new UINavigationController(scan), true);
}

void MoreViewController::showCameraRefused() {
    auto* alert = new UIAlertView(QString(),
                                  QStringLiteral("请到 设置->隐私->相机 允许[%1]访问！").arg(BundleInfo::mainBundle().displayName),
                                  nullptr, QStringLiteral("确定"));
    alert->showInView(this);
}

UIViewController* MoreViewController::pushScreen(const QString& name, const QVariantMap& parameters) {
    // Returns the opened screen, or null when nothing opened, so callers can set a title only on
    // success.
    return ScreenFactory::open(name, navigationController(), {.intent = parameters});
}

// ---------------------------------------------------------------- data traffic

void MoreViewController::queryUsedDataflow() { sendDataflow(CommandType::kDataflowUsage); }

// Keeps the orders so that showProducts can pass them on together with the package list.
void MoreViewController::queryAllDataflow(const QList<KKMyOrderItemModel>& orders) {
    myOrders = orders;
    sendDataflow(CommandType::kDataflowOrders);
}

void MoreViewController::sendDataflow(int32_t commandType) {
    const QString mobile = userMobile();
    if (mobile.isEmpty()) {
        // Nobody's orders are asked for without a signed-in user.
        Toast::show(this, QStringLiteral("请先登录"), Toast::kShort);
        return;
    }
    // Only one data query is live at a time: a previous one is cancelled, and any late reply from
    // it is dropped by the processor check in the callbacks.
    if (m_request) m_request->cancel();
    ProgressHUD::showWithStatus(QStringLiteral("查询中，请稍候..."));
    GeneralParam param;
    param.str1 = mobile;
    param.str2 = cityCode();
    // Remembered so that a reply arriving after the user switched city is ignored.
    m_requestCity = param.str2;
    auto* processor = new HttpProcessor(param.serialize(), commandType, this);
    m_request = processor;
    processor->beginRequest();
}

void MoreViewController::HttpRequestFaild(const HttpReply&, HttpProcessor* processor) {
    // Replies from a cancelled or superseded processor are ignored, so they neither dismiss the
    // current overlay nor show a toast.
    if (processor != m_request) return;
    ProgressHUD::dismiss();
    Toast::show(this, kQueryFailed, Toast::kShort);
}

void MoreViewController::HttpRequestSucess(const HttpReply&, const QByteArray& sourceBin, int32_t commandType,
                                           HttpProcessor* processor) {
    if (processor != m_request) return;
    ProgressHUD::dismiss();
    // The overlay is dismissed first so it never stays up. A reply for a city other than the
    // current one is then dropped without a message.
    if (cityCode() != m_requestCity) return;   // the city changed meanwhile
    QByteArray json;
    try {
        // The reply carries its JSON as the first text field of a GeneralParam. A decoding
        // exception is reported as a package failure.
        json = GeneralParam::deserialize(sourceBin).str1.toUtf8();
    } catch (const std::exception&) {
        Toast::show(this, kPackageFailed, Toast::kShort);
        return;
    }
    // The usage command leads to the orders screen and the orders command to the package screen;
    // any other command type does nothing.
    if (commandType == CommandType::kDataflowUsage) showOrders(json);
    else if (commandType == CommandType::kDataflowOrders) showProducts(json);
}

void MoreViewController::showOrders(const QByteArray& json) {
    const auto model = KKMyOrderModel::fromJson(json);
    // A model that fails to parse, or whose code is anything other than "0", is treated as a
    // failure.
    if (!model || model->code != QLatin1String("0")) {
        Toast::show(this, kPackageFailed, Toast::kShort);
        return;
    }
    // The orders screen gets this controller as a QObject* delegate so it can call
    // queryAllDataflow back.
    UIViewController* orders = ScreenFactory::create(ScreenName::kMyOrder,
                                                     {{OrderIntent::kMyOrderItems, QVariant::fromValue(model->dealitems)},
                                                      {OrderIntent::kAllFlow, static_cast<qint64>(model->allflow)},
                                                      {OrderIntent::kDelegate, QVariant::fromValue<QObject*>(this)}});
    if (!orders) return;
    // myCtl is a QPointer, so it turns null once the orders screen is destroyed.
    myCtl = orders;
    presentViewController(orders, true);
}

void MoreViewController::showProducts(const QByteArray& json) {
    const auto model = KKProductModel::fromJson(json);
    if (!model || model->code != QLatin1String("0")) {
        Toast::show(this, kPackageFailed, Toast::kShort);
        return;
    }
    // Pushed with both the orders kept by queryAllDataflow and the package list from this reply.
    pushScreen(ScreenName::kMyProduct,
               {{OrderIntent::kMyOrderItems, QVariant::fromValue(myOrders)},
                {OrderIntent::kYdProductItems, QVariant::fromValue(model->productlist)}});
}
