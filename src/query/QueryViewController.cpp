/*
 * Drives the query home. The constructor only sets a title. viewDidLoad registers with
 * AppDelegate, copies its start and end points, builds the widgets and subscribes to receviceText
 * and newsLoaded, and viewWillAppear refreshes position, history, banner, title and the top-up
 * button before laying out again. startParam and endParam are the screen's working points and
 * reach AppDelegate only through setQueryPoints, when the query button or a type 4 history row
 * opens the plan list. The nearest-stops search runs one HttpProcessor at a time through
 * m_request; its success and failure callbacks clear it and undo the progress HUD and animation.
 * History rows live in AppDelegate::historyOfQuery and are shown, opened and deleted through
 * QueryHistory and QueryOpeners.
 */
#include "query/QueryViewController.h"

#include "platform/BluetoothDiscovery.h"
#include "platform/BundleInfo.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextField.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "protocol/MerchantVector.h"
#include "protocol/SearchPoiParam.h"
#include "query/CommonQueryViewController.h"
#include "query/HistoryItemViewCell.h"
#include "query/QueryHistory.h"
#include "query/QueryOpeners.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QLabel>

namespace {
// kLoading goes on the progress HUD while the nearest-stops request runs, kReadFailed is toasted
// when it fails, and kNoPosition when a 我的位置 or 当前位置 point cannot be resolved to coordinates.
const QString kLoading = QStringLiteral("数据加载中,请稍候...");
const QString kReadFailed = QStringLiteral("数据读取失败,请稍候再试...");
const QString kNoPosition = QStringLiteral("未能获取到您的位置，可能您不允许获取位置");
// The inset for full-width rows: layoutViews derives widths as w - 2 * kMargin, so a width of 375
// gives 351.
constexpr int kMargin = 12;
// The animation uses frames xinhao_01 to xinhao_04, and the still image shown before animating is
// the last frame.
constexpr int kXinHaoFrames = 4;

// A missing name key gives an empty string, which changeQueryAction treats as an unset point.
QString nameOf(const QVariantMap& point) { return point.value(QStringLiteral("name")).toString(); }

// A transparent, borderless button that layoutViews lays exactly over another widget, so the
// read-only field beneath looks tappable while the button takes the click.
UIButton* clearButton(QWidget* parent, const char* name) {
    auto* b = new UIButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return b;
}

// The from and to fields are read-only and unfocusable. Their text changes only through showPoint
// or setFromTextValue, and taps reach the button laid on top.
UITextField* pointField(QWidget* parent, const char* name, const QString& placeholder) {
    auto* f = new UITextField(parent);
    f->setObjectName(QLatin1String(name));
    f->setPlaceholderText(placeholder);
    f->setReadOnly(true);
    f->setFocusPolicy(Qt::NoFocus);
    f->setStyleSheet(QStringLiteral("border: none; background: transparent; font-size: 15px;"));
    return f;
}

}  // namespace

// Only the title is set here. The widgets are made in viewDidLoad, so every QPointer view is null
// until then, and layoutViews and the setters check for that.
QueryViewController::QueryViewController(QWidget* parent) : BaseUIViewController(parent) {
    setTitle(QStringLiteral("查询"));
}

QueryViewController::~QueryViewController() {
    // Cancels any nearest-stops request still outstanding before this delegate goes away.
    if (m_request) m_request->cancel();
    // The shared banner belongs to the application object: it outlives this tab bar.
    if (AppDelegate* app = AppDelegate::app(); app && app->bigADImageFlowView && isAncestorOf(app->bigADImageFlowView)) {
        // Detaching the banner before this widget is destroyed keeps Qt from deleting it as a
        // child; showBanner hands it to an adView again later.
        app->bigADImageFlowView->hide();
        app->bigADImageFlowView->setParent(nullptr);
    }
    // Stops the animation and dismisses the HUD if this screen still shows it, so a cancelled
    // request does not leave the HUD up.
    endNearSearch();
}

// ---------------------------------------------------------------- lifecycle

void QueryViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // Registering as app->queryView and copying the app's points makes the fields show the last
    // points the app stored rather than an empty pair.
    AppDelegate* app = AppDelegate::app();
    if (app) {
        app->queryView = this;
        startParam = app->startPoint;
        endParam = app->endPoint;
    }
    // The views must exist before showPoint, which writes into fromTextField and toTextField.
    buildViews();
    showPoint(startParam, true);
    showPoint(endParam, false);
    auto& center = NotificationCenter::defaultCenter();
    // Both notifications go to commonNotificationAction, which tells them apart by name.
    for (const char* name : {"receviceText", "newsLoaded"})
        center.addObserver(this, QLatin1String(name), [this](const Notification& n) { commonNotificationAction(n); });
    showBanner();
}

void QueryViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    // A position that came before this screen was shown counts as one arriving now.
    if (wantsMyPositionAsStart() && isCurrentLngLat()) {
        // Only when the from field is blank. Any tag key is dropped, so startParam keeps just the
        // name and coordinates.
        startParam = myPositionPoint();
        startParam.remove(QStringLiteral("tag"));
        showPoint(startParam, true);
    }
    // History and banner can change while another screen is on top, so both are read again on
    // every appearance.
    reloadHistory();
    showBanner();
    const AppDelegate* app = AppDelegate::app();
    const QString city = app ? app->currentCity.value(QStringLiteral("cityname")).toString() : QString();
    // The title becomes the display name followed by the city in brackets. Without an AppDelegate
    // the brackets are empty.
    setTitle(QStringLiteral("%1 [%2]").arg(BundleInfo::mainBundle().displayName, city));
    // Visibility must be set before layoutViews, which splits the button row according to it.
    if (chargeButton) chargeButton->setVisible(offersCharge());
    layoutViews();
}

void QueryViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
}

void QueryViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutViews();
}

void QueryViewController::buildViews() {
    // The search field is only a picture: it is read-only and unfocusable, and touchActionButton
    // is laid over it to open the search screen.
    touchTextField = new UITextField(this);
    touchTextField->setObjectName(QStringLiteral("touchTextField"));
    touchTextField->setPlaceholderText(QStringLiteral("搜索线路、站点或地点"));
    touchTextField->setReadOnly(true);
    touchTextField->setFocusPolicy(Qt::NoFocus);
    touchTextField->setStyleSheet(
        QStringLiteral("border: 1px solid rgb(220,220,228); border-radius: 15px; padding: 0 14px; background: white;"));
    touchActionButton = clearButton(this, "touchActionButton");
    connect(touchActionButton, &QPushButton::clicked, this, [this] { touchTextFieldAction(); });

    // queryView holds the from/to box and the query button; layoutViews places both relative to
    // its origin.
    queryView = new QWidget(this);
    queryView->setObjectName(QStringLiteral("queryView"));
    changeQueryUIView = new QWidget(queryView);
    changeQueryUIView->setObjectName(QStringLiteral("changeQueryUIView"));
    changeQueryUIView->setStyleSheet(
        QStringLiteral("#changeQueryUIView { border: 1px solid %1; border-radius: 4px; background: white; }").arg(ui::palette::css(ui::palette::separator)));
    changeQueryUIView->setAttribute(Qt::WA_StyledBackground, true);
    fromTextField = pointField(changeQueryUIView, "fromTextField", QStringLiteral("请输入起点"));
    toTextField = pointField(changeQueryUIView, "toTextField", QStringLiteral("请输入终点"));
    fromButton = clearButton(changeQueryUIView, "fromButton");
    toButton = clearButton(changeQueryUIView, "toButton");
    changeStartEnd = new UIButton(QStringLiteral("⇅"), changeQueryUIView);
    changeStartEnd->setObjectName(QStringLiteral("changeStartEnd"));
    changeStartEnd->setFlat(true);
    queryButton = new UIButton(QStringLiteral("查询"), queryView);
    queryButton->setObjectName(QStringLiteral("queryButton"));
    queryButton->setStyleSheet(ui::filledButtonStyle(ui::palette::queryButton, 4, QStringLiteral("font-size: 16px;")));
    connect(fromButton, &QPushButton::clicked, this, [this] { fromButtonAction(); });
    connect(toButton, &QPushButton::clicked, this, [this] { toButtonAction(); });
    connect(changeStartEnd, &QPushButton::clicked, this, [this] { changeStartEndAction(); });
    connect(queryButton, &QPushButton::clicked, this, [this] { changeQueryAction(); });

    nearStationButton = new UIButton(QStringLiteral("附近站点"), this);
    nearStationButton->setObjectName(QStringLiteral("nearStationButton"));
    connect(nearStationButton, &QPushButton::clicked, this, [this] { searchNearStationsAction(); });
    // It starts on the last frame as its still image; the frame list set below plays only while a
    // nearby search runs.
    xinhaoImageView = new UIImageView(QString::asprintf("xinhao_%02d", kXinHaoFrames), nearStationButton);
    xinhaoImageView->setObjectName(QStringLiteral("xinhaoImageView"));
    xinhaoImageView->setFixedSize(20, 20);
    xinhaoImageView->setScaledContents(true);
    // Clicks pass through the icon to nearStationButton, its parent.
    xinhaoImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    QStringList frames;
    for (int i = 1; i <= kXinHaoFrames; ++i) frames << QString::asprintf("xinhao_%02d", i);
    xinhaoImageView->setAnimationImageNames(frames);
    xinhaoImageView->setAnimationDuration(0.8);
    chargeButton = new UIButton(QStringLiteral("手环充值"), this);
    chargeButton->setObjectName(QStringLiteral("chargeButton"));
    connect(chargeButton, &QPushButton::clicked, this, [this] { chargeAction(); });

    // The big banner goes here once news brings one (the news screens fill it).
    adView = new QWidget(this);
    // It stays hidden until showBanner finds banner news; layoutViews reserves its 100 pixels only
    // while it is visible.
    adView->setObjectName(QStringLiteral("adView"));
    adView->hide();
    // The city's service notice (the news' exception item), under the banner.
    exceptionButton = new UIButton(QString(), this);
    exceptionButton->setObjectName(QStringLiteral("exceptionButton"));
    exceptionButton->setFlat(true);
    exceptionButton->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 0 12px; color: rgb(196,96,0); background: rgb(255,246,228); border: 0; }"));
    // It stays hidden until showBanner finds an exception item with a non-blank title.
    exceptionButton->hide();
    connect(exceptionButton, &QPushButton::clicked, this, [this] { handleTapGesture(); });

    historyView = new QWidget(this);
    historyView->setObjectName(QStringLiteral("historyView"));
    auto* header = new QLabel(QStringLiteral("查询历史"), historyView);
    header->setObjectName(QStringLiteral("historyTitle"));
    header->setGeometry(kMargin, 0, 200, 32);
    dustbinButton = new UIButton(QStringLiteral("清空"), historyView);
    dustbinButton->setObjectName(QStringLiteral("dustbinButton"));
    dustbinButton->setFlat(true);
    connect(dustbinButton, &QPushButton::clicked, this, [this] { dustbinAction(); });
    queryHistoryTable = new UITableView(historyView);
    queryHistoryTable->setObjectName(QStringLiteral("queryHistoryTable"));
    // This controller is both data source and delegate; the rows come from
    // AppDelegate::historyOfQuery.
    queryHistoryTable->setDataSource(this);
    queryHistoryTable->setDelegate(this);
    // The recognizer reports a point in the table's viewport, and gestureLongPress adds the scroll
    // offset itself.
    new UILongPressGestureRecognizer(queryHistoryTable, [this](QPoint p) { gestureLongPress(p); });
    // The views are sized here with the current width, and resizeEvent and viewWillAppear lay them
    // out again.
    layoutViews();
}

void QueryViewController::layoutViews() {
    // Guards resize events that arrive before buildViews, when no child exists yet.
    if (!queryView) return;
    const int w = width();
    int y = 10;
    touchTextField->setGeometry(kMargin, y, w - 2 * kMargin, 32);
    touchActionButton->setGeometry(touchTextField->geometry());
    touchActionButton->raise();
    y += 42;
    // Tracing y from the top: the search field is at 10, the 146-high query block at 52 and the
    // button row at 202, then the optional banner and notice, and history fills the rest.
    queryView->setGeometry(0, y, w, 146);
    changeQueryUIView->setGeometry(kMargin, 0, w - 2 * kMargin, 92);
    // The right 56 pixels of the box hold the swap button. A 351-wide box gives a fieldWidth of
    // 295, fields 283 wide from x 12, and the swap button at x 301.
    const int fieldWidth = changeQueryUIView->width() - 56;
    fromTextField->setGeometry(12, 4, fieldWidth - 12, 40);
    toTextField->setGeometry(12, 48, fieldWidth - 12, 40);
    fromButton->setGeometry(fromTextField->geometry());
    toButton->setGeometry(toTextField->geometry());
    changeStartEnd->setGeometry(fieldWidth + 6, 26, 40, 40);
    queryButton->setGeometry(kMargin, 100, w - 2 * kMargin, 40);
    y += 150;
    // isVisibleTo(this) reads the chosen state even while the screen itself is hidden, so the
    // layout done in viewWillAppear sees the choice just made.
    const bool charge = chargeButton->isVisibleTo(this);
    // With top-up shown the row splits in two with a margin between. For w = 375, half = (375 -
    // 36) / 2 = 169 and the buttons sit at x 12 and 193; without top-up the near-stops button
    // spans 351.
    const int half = charge ? (w - 3 * kMargin) / 2 : w - 2 * kMargin;
    nearStationButton->setGeometry(kMargin, y, half, 36);
    // The icon sits 8 pixels inside the corner of the near-stops button, which is its parent.
    xinhaoImageView->move(8, 8);
    chargeButton->setGeometry(2 * kMargin + half, y, half, 36);
    y += 44;
    if (adView->isVisibleTo(this)) {
        adView->setGeometry(0, y, w, 100);
        // The shared banner is resized only while it sits inside this adView, since another screen
        // may hold it.
        if (AppDelegate* app = AppDelegate::app(); app && app->bigADImageFlowView && adView->isAncestorOf(app->bigADImageFlowView))
            app->bigADImageFlowView->setGeometry(0, 0, w, 100);
        y += 104;
    }
    if (exceptionButton && exceptionButton->isVisibleTo(this)) {
        exceptionButton->setGeometry(0, y, w, 30);
        y += 34;
    }
    // std::max keeps the heights from going negative when the content above is taller than the
    // screen.
    historyView->setGeometry(0, y, w, std::max(0, height() - y));
    dustbinButton->setGeometry(w - kMargin - 60, 0, 60, 32);
    queryHistoryTable->setGeometry(0, 32, w, std::max(0, historyView->height() - 32));
}

void QueryViewController::showBanner() {
    AppDelegate* app = AppDelegate::app();
    // The slot is shown only when AppDelegate has big-banner news.
    const bool has = app && !app->newsOfBigBanner.isEmpty();
    // The shared banner comes here (made again if it has gone).
    if (has && adView && (!app->bigADImageFlowView || app->bigADImageFlowView->parentWidget() != adView)) {
        // adView gets its 100-high size before the banner is handed to it.
        adView->resize(width(), 100);
        app->showBigADForView(adView);
    }
    if (adView) adView->setVisible(has);
    // The notice needs a non-blank title. It is trimmed and cut to 60 characters after the warning
    // sign, keeping the 30-pixel strip to a short text.
    const bool notice = app && app->exceptionItem && !app->exceptionItem->title.trimmed().isEmpty();
    if (exceptionButton) {
        exceptionButton->setText(notice ? QStringLiteral("⚠ ") + app->exceptionItem->title.trimmed().left(60) : QString());
        exceptionButton->setVisible(notice);
    }
    // The banner and the notice each move where history starts, so layout runs again.
    layoutViews();
}

// ---------------------------------------------------------------- fields

void QueryViewController::showPoint(const QVariantMap& point, bool start) {
    // Only the visible name is written; the coordinates stay in startParam or endParam.
    UITextField* field = start ? fromTextField : toTextField;
    if (field) field->setText(nameOf(point));
}

void QueryViewController::setFromTextValue(const QString& text) {
    if (fromTextField) fromTextField->setText(text);
}

QString QueryViewController::getFromTextValue() const { return fromTextField ? fromTextField->text() : QString(); }

// A blank from field is what lets viewWillAppear replace the start with the user's position.
bool QueryViewController::wantsMyPositionAsStart() const { return isBlankText(getFromTextValue()); }

void QueryViewController::commonNotificationAction(const Notification& notification) {
    // newsLoaded only refreshes the banner slot and the notice.
    if (notification.name == QLatin1String("newsLoaded")) {
        showBanner();
        return;
    }
    if (notification.name != QLatin1String("receviceText")) return;
    const QVariantMap posted = notification.object.toMap();
    const QString tagText = posted.value(QStringLiteral("tag")).toString();
    // Tag 1 sets the start and tag 2 the end; any other value, including a missing tag, is
    // ignored.
    if (tagText != QLatin1String("1") && tagText != QLatin1String("2")) return;
    // A fresh point is built from the posted name, lat and lng as strings, so other keys in the
    // posted map are not kept.
    QVariantMap point{{QStringLiteral("name"), posted.value(QStringLiteral("name")).toString()},
                      {QStringLiteral("lat"), posted.value(QStringLiteral("lat")).toString()},
                      {QStringLiteral("lng"), posted.value(QStringLiteral("lng")).toString()}};
    const bool start = tagText == QLatin1String("1");
    (start ? startParam : endParam) = point;
    showPoint(point, start);
}

void QueryViewController::changeStartEndAction() {
    // Swapping the maps moves names and coordinates together; nothing reaches AppDelegate until a
    // query runs.
    std::swap(startParam, endParam);
    showPoint(startParam, true);
    showPoint(endParam, false);
}

// ---------------------------------------------------------------- opening the search

namespace {
// The lambda sets the three modes on the new search screen. It captures the arguments by
// reference, so it must not be kept past this call.
void openSearch(QueryViewController* home, qint64 searchType, qint64 goToType, qint64 startEndTag) {
    ScreenFactory::open<CommonQueryViewController>(ScreenName::kCommonQuery, home->navigationController(),
                                                   [&](CommonQueryViewController& search) {
        search.searchType = searchType;
        search.goToType = goToType;
        search.startEndTag = startEndTag;
    });
}
}  // namespace

// From and to open the search with type 4 and goTo 1, and pass startEndTag 1 or 2, the tag values
// commonNotificationAction accepts for start and end. The top search field passes all zeros.
void QueryViewController::fromButtonAction() { openSearch(this, 4, 1, 1); }
void QueryViewController::toButtonAction() { openSearch(this, 4, 1, 2); }
void QueryViewController::touchTextFieldAction() { openSearch(this, 0, 0, 0); }

// ---------------------------------------------------------------- the query

bool QueryViewController::isMyPositionName(const QString& name) {
    // Either spelling counts as the user's position.
    return name == QString::fromUtf8(kMyPosition) || name == QString::fromUtf8(kCurrentPosition);
}

QVariantMap QueryViewController::userPositionPoint(const QString& name) {
    const AppDelegate* app = AppDelegate::app();
    // Latitude and longitude both exactly 0 is treated as having no position, which gives an empty
    // map.
    if (!app || (app->currentLat == 0.0 && app->currentLng == 0.0)) return {};
    // %f prints six decimals, so 39.9 becomes "39.900000".
    return {{QStringLiteral("name"), name},
            {QStringLiteral("lat"), QString::asprintf("%f", app->currentLat)},
            {QStringLiteral("lng"), QString::asprintf("%f", app->currentLng)}};
}

bool QueryViewController::setQueryPoints(QVariantMap start, QVariantMap end) {
    AppDelegate* app = AppDelegate::app();
    if (!app) return false;
    // Each point named 我的位置 or 当前位置 is swapped for the live position and keeps the name it had.
    for (QVariantMap* p : {&start, &end}) {
        const QString name = nameOf(*p).trimmed();
        if (!isMyPositionName(name)) continue;
        const QVariantMap here = userPositionPoint(name);
        // This returns before writing anything, so AppDelegate's points stay as they were when the
        // position is missing.
        if (here.isEmpty()) return false;
        *p = here;
    }
    // Both points are written together, and only after both are resolved.
    app->startPoint = start;
    app->endPoint = end;
    return true;
}

void QueryViewController::toast(const QString& text, double seconds) { Toast::show(this, text, seconds); }

void QueryViewController::changeQueryAction() {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    // The checks run in order: empty start, empty end, identical names, then the position lookup.
    // The first failure shows a toast and stops.
    const QString from = nameOf(startParam).trimmed();
    const QString to = nameOf(endParam).trimmed();
    if (from.isEmpty()) return toast(QStringLiteral("请输入起点"), Toast::kShort);
    if (to.isEmpty()) return toast(QStringLiteral("请输入终点"), Toast::kShort);
    // Names are compared, not coordinates, so two different places with the same name are also
    // refused.
    if (from == to) return toast(QStringLiteral("请选择不同的起始点"), Toast::kShort);
    if (!setQueryPoints(startParam, endParam)) return toast(kNoPosition, Toast::kShort);
    // openPlans takes only the navigation controller; the points travel through the AppDelegate
    // values set just above.
    QueryOpeners::openPlans(navigationController());
}

// ---------------------------------------------------------------- nearest stops

void QueryViewController::startXinHaoAnimation(bool on) {
    if (!xinhaoImageView) return;
    if (on)
        xinhaoImageView->startAnimating();
    else
        xinhaoImageView->stopAnimating();
}

void QueryViewController::endNearSearch() {
    startXinHaoAnimation(false);
    // std::exchange reads and clears the flag in one step, so the HUD is dismissed once even when
    // both a callback and the destructor call this.
    if (std::exchange(m_showsProgress, false)) ProgressHUD::dismiss();
}

void QueryViewController::searchNearStations() {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    // The position check gates the request. The coordinates sent are currentLatReal and
    // currentLngReal, not the currentLat and currentLng used for query points.
    if (!isCurrentLngLat()) return toast(QStringLiteral("未能获取到您的位置，无法感知最近站点"), Toast::kShort);
    if (m_request) return;   // one search at a time
    ProgressHUD::showWithStatus(kLoading);
    // The flag is set right after the HUD appears, so endNearSearch knows to dismiss it.
    m_showsProgress = true;
    startXinHaoAnimation(true);
    SearchPoiParam param;
    param.citycode = app->currentCity.value(QStringLiteral("citycode")).toString();
    // The bus server takes device coordinates.
    param.lat = QString::asprintf("%f", app->currentLatReal);
    param.lng = QString::asprintf("%f", app->currentLngReal);
    // This asks for one page of up to kNearPageSize (20) bus stops within kNearRadius (3000).
    param.radius = QString::number(kNearRadius);
    param.searchtype = QStringLiteral("公交站");
    param.perpage_count = kNearPageSize;
    param.page_index = 1;
    // The processor is a child of this screen, and m_request is a QPointer that turns null if the
    // processor is deleted, which also reopens the one-at-a-time check.
    auto* processor = new HttpProcessor(param, CommandType::kNearbySearch, this);
    processor->expectReply<MerchantVector>();
    // m_request is set before beginRequest, so a reply delivered during that call still matches.
    m_request = processor;
    processor->beginRequest();
}

void QueryViewController::HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t commandType,
                                            HttpProcessor* processor) {
    // Replies from any other processor or command are dropped and leave m_request untouched.
    if (processor != m_request || commandType != CommandType::kNearbySearch) return;
    // m_request is cleared first, so a new search can start even if this reply turns out empty.
    m_request = nullptr;
    endNearSearch();
    const MerchantVector* reply = processor->reply<MerchantVector>();
    QList<Merchant> stops = reply ? reply->items : QList<Merchant>{};
    // Stops without a name are discarded; if none remain, the user gets a toast instead of an
    // empty stop screen.
    stops.removeIf([](const Merchant& m) { return m.name.trimmed().isEmpty(); });
    if (stops.isEmpty()) return toast(QStringLiteral("没有搜索到附近的站点"), Toast::kShort);
    // The server answers nearest first.
    QueryOpeners::openStation(navigationController(), stops.first().name.trimmed(), stops);
}

void QueryViewController::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    // A failure from a stale or foreign processor is ignored.
    if (processor != m_request) return;
    m_request = nullptr;
    // The failure reason goes only to the log; the user sees the generic read-failure toast for
    // the long duration.
    Log::line(QStringLiteral("nearest stops: %1").arg(QString::fromLatin1(toString(reply.failure))));
    endNearSearch();
    toast(kReadFailed, Toast::kLong);
}

// ---------------------------------------------------------------- history

void QueryViewController::reloadHistory() {
    // Before viewDidLoad the table is null and nothing happens.
    if (!queryHistoryTable) return;
    queryHistoryTable->reloadData();
    const AppDelegate* app = AppDelegate::app();
    // The whole history block, header and dustbin included, hides when the list is empty, yet
    // layoutViews still gives it its space.
    historyView->setVisible(app && !app->historyOfQuery.isEmpty());
}

int QueryViewController::numberOfRowsInSection(UITableView*, int) {
    const AppDelegate* app = AppDelegate::app();
    // There is a single section, and the count follows historyOfQuery directly.
    return app ? static_cast<int>(app->historyOfQuery.size()) : 0;
}

UITableViewCell* QueryViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<HistoryItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QLatin1String(HistoryItemViewCell::kReuseIdentifier)));
    // A new cell is made only when the table has none to reuse.
    if (!cell) cell = new HistoryItemViewCell();
    const AppDelegate* app = AppDelegate::app();
    // value() gives an empty map for a row out of range, so rowOf receives an empty entry.
    const QueryHistory::Row row = QueryHistory::rowOf(app ? app->historyOfQuery.value(indexPath.row).toMap() : QVariantMap{});
    cell->setEntry(row.imageName, row.text);
    return cell;
}

void QueryViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    AppDelegate* app = AppDelegate::app();
    // Rows out of range, as after the history shrank, are ignored.
    if (!app || indexPath.row >= app->historyOfQuery.size()) return;
    const QVariantMap entry = app->historyOfQuery[indexPath.row].toMap();
    const QString type = entry.value(QStringLiteral("type")).toString();
    const auto text = [&entry](const char* key) { return entry.value(QLatin1String(key)).toString(); };
    UINavigationController* nav = navigationController();
    bool opened = false;
    // The type is stored as a string: 1 opens a line, 2 a station, 3 a place and 4 a from/to
    // journey. Any other type opens nothing and posts nothing.
    if (type == QLatin1String("1")) {
        opened = QueryOpeners::openLine(nav, text("routenumber"), text("upperordown"));
    } else if (type == QLatin1String("2")) {
        opened = QueryOpeners::openStation(nav, text("stationname"));
    } else if (type == QLatin1String("3")) {
        opened = QueryOpeners::openPlace(nav, text("placename"), text("lat"), text("lng"));
    } else if (type == QLatin1String("4")) {
        // Journey entries go through setQueryPoints like the query button, so a saved 我的位置 is
        // resolved against the current position.
        if (!setQueryPoints(entry.value(QStringLiteral("from")).toMap(), entry.value(QStringLiteral("to")).toMap()))
            return toast(kNoPosition, Toast::kShort);
        opened = QueryOpeners::openPlans(nav);
    }
    // historyObserver is posted with the entry only when an opener reports success.
    if (opened) NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("historyObserver"), entry);
}

void QueryViewController::gestureLongPress(QPoint point) {
    if (!queryHistoryTable) return;
    // The viewport point becomes a content point: a press at y 20 with the table scrolled by 88 is
    // tested against rows at y 108.
    const QPoint content(point.x(), point.y() + queryHistoryTable->contentOffsetY());
    // Only visible rows can be under the finger, so only they are checked, and the first match
    // asks its question and returns.
    for (const IndexPath& path : queryHistoryTable->indexPathsForVisibleRows()) {
        if (!queryHistoryTable->rectForRowAtIndexPath(path).contains(content)) continue;
        auto* alert = new UIAlertView(QString(), QStringLiteral("删除当前选中记录？"), nullptr, QString(),
                                      {QStringLiteral("是"), QStringLiteral("否")});
        // The entry pressed, not whatever sits at that row when the answer comes.
        const AppDelegate* app = AppDelegate::app();
        const QVariantMap entry = app ? app->historyOfQuery.value(path.row).toMap() : QVariantMap{};
        alert->setHandler(this, [this, entry](int button) {
            const AppDelegate* a = AppDelegate::app();
            // Button 0 is 是; 否 does nothing.
            if (button != 0 || !a) return;
            // The row is looked up again by value when the answer comes. An entry that has gone
            // gives -1 and nothing is deleted, and equal duplicates resolve to the first one.
            const int row = static_cast<int>(a->historyOfQuery.indexOf(entry));
            if (row >= 0) deleteHistoryRow(row);
        });
        alert->show();
        return;
    }
}

void QueryViewController::deleteHistoryRow(int row) {
    AppDelegate* app = AppDelegate::app();
    // The table row is removed only after QueryHistory::removeAt succeeds, keeping the table's
    // rows and historyOfQuery in step.
    if (!app || !QueryHistory::removeAt(*app, row)) return;
    if (queryHistoryTable) queryHistoryTable->deleteRowsAtIndexPaths({IndexPath{0, row}});
    // reloadHistory also hides the block once the last entry is gone.
    reloadHistory();
}

void QueryViewController::dustbinAction() {
    auto* alert = new UIAlertView(QString(), QStringLiteral("清空查询历史？"), nullptr, QString(),
                                  {QStringLiteral("是"), QStringLiteral("否")});
    // History is cleared only on 是, button 0.
    alert->setHandler(this, [this](int button) {
        AppDelegate* app = AppDelegate::app();
        if (button != 0 || !app) return;
        QueryHistory::clear(*app);
        reloadHistory();
    });
    alert->show();
}

// ---------------------------------------------------------------- banner and top-up

void QueryViewController::handleTapGesture() {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    // With an exception item the tap hands a one-item list to actionForNews at index 0; without
    // one it opens the city selector.
    if (app->exceptionItem) {
        QList<NewsItemObj> item{*app->exceptionItem};
        app->actionForNews(item, 0, this);
        return;
    }
    UIViewController* choice = ScreenFactory::open(ScreenName::kCitySelector, navigationController());
    if (!choice) return;
    choice->setTitle(QStringLiteral("城市选择"));   // after its own load, which names it too
}

bool QueryViewController::offersCharge() const {
    const AppDelegate* app = AppDelegate::app();
    // Top-up is offered only when the current city's citycode begins with "079"; without an app or
    // a citycode it is not offered.
    return app && app->currentCity.value(QStringLiteral("citycode")).toString().startsWith(QLatin1String("079"));
}

void QueryViewController::chargeAction() {
    // Bluetooth must be powered on before the top-up screen opens; otherwise a toast asks the user
    // to turn it on.
    if (BluetoothDiscovery::bluetoothState() != BluetoothDiscovery::PoweredOn) return toast(QStringLiteral("请先打开蓝牙功能"), Toast::kShort);
    ScreenFactory::open(ScreenName::kLaKaLa, navigationController());
}
