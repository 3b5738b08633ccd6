/*
 * Runs the city choice screen: a filter field, a button for the city found by location, and a
 * table of the application's cities filtered by name or pinyin initials. Choosing a row or the
 * located city rewrites every entry's "selected" flag through setCities, leaves the screen and
 * posts "changeCity". The refresh button starts a reload and shows a progress indicator until
 * "reloadCityResult" arrives or kRefreshLimit passes, whichever comes first. That notification is
 * observed only between viewWillAppear and viewWillDisappear, while a repeating timer polls for
 * the located name until one is known.
 */
#include "shell/CitySelectorViewController.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "shell/AppDelegate.h"
#include "shell/CityItemViewCell.h"

#include <QLabel>
#include <QResizeEvent>

namespace {

const QString kReloadCityResult = QStringLiteral("reloadCityResult");
const QString kLocating = QStringLiteral("定位中...");
constexpr int kFieldHeight = 34;
constexpr int kLocateHeight = 50;
constexpr int kMargin = 10;

QString withoutCitySuffix(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.endsWith(QStringLiteral("市")) && trimmed.size() > 1 ? trimmed.chopped(1) : trimmed;
}

}  // namespace

CitySelectorViewController::CitySelectorViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("CitySelectorViewController"));
}

CitySelectorViewController::~CitySelectorViewController() {
    // ProgressHUD is called statically, so a screen destroyed while a refresh is still pending
    // dismisses the indicator here.
    if (m_refreshing) ProgressHUD::dismiss();
}

// ---------------------------------------------------------------- screen

void CitySelectorViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    setTitle(QStringLiteral("选择城市"));

    auto* field = new UITextField(this);
    field->setObjectName(QStringLiteral("cityInputTextView"));
    field->setPlaceholderText(QStringLiteral("输入城市名称或拼音首字母"));
    field->setStyleSheet(QStringLiteral("QLineEdit { %1 padding: 0 8px; font-size: %2px; }")
                             .arg(ui::hairlineBorder())
                             .arg(ui::fonts::formPixels));
    field->setDelegate(this);
    // Every edit refilters the application's full city list, not the rows already shown.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { textFieldDidChange(text); });
    cityInputTextView = field;

    auto* locateArea = new QWidget(this);
    locateArea->setObjectName(QStringLiteral("locateButtonView"));
    auto* line = new QWidget(locateArea);
    line->setObjectName(QStringLiteral("locateLine"));
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ui::palette::css(ui::palette::separator)));
    locateButtonView = locateArea;

    auto* locate = new UIButton(kLocating, locateArea);
    locate->setObjectName(QStringLiteral("locationCityButton"));
    locate->setStyleSheet(QStringLiteral("QPushButton { background: #f2f6fc; color: #2d7be5; border: 1px solid #c9dcf5;"
                                         " border-radius: 3px; padding: 0 12px; font-size: 14px; text-align: left; }"));
    connect(locate, &QPushButton::clicked, this, [this] { LocationCityAction(); });
    locationCityButton = locate;

    auto* table = new UITableView(this);
    table->setObjectName(QStringLiteral("citysTable"));
    table->setRowHeight(CityItemViewCell::kHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    citysTable = table;

    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("emptyNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(ui::palette::css(ui::palette::hintText)));
    note->hide();
    m_emptyNote = note;

    // Filled before the first layout so the table has rows at once; viewWillAppear refreshes the
    // list again through reloadList.
    if (const AppDelegate* app = AppDelegate::app()) citys = filtered(app->cities, QString());
    layoutParts();

    startLocateTimer();

    UIBarButtonItem refresh;
    // Falls back to a text button when no refresh image exists.
    if (UIImage::exists(QStringLiteral("refresh"))) {
        refresh.imageName = QStringLiteral("refresh");
        refresh.highlightedImageName = QStringLiteral("refresh_selected");
        refresh.size = QSize(22, 22);
    } else {
        refresh.title = QStringLiteral("刷新");
    }
    // The button action may run after the screen is gone, so it goes through a guarded pointer.
    QPointer<CitySelectorViewController> self(this);
    refresh.action = [self] {
        if (self) self->rightButtonAction();
    };
    navigationItem()->setRightBarButtonItem(refresh);
}

void CitySelectorViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHidden(false);
    // Observed while shown, so a refresh started on this screen always hears its outcome.
    if (!m_observing) {
        NotificationCenter::defaultCenter().addObserver(this, kReloadCityResult,
                                                        [this](const Notification& n) { receviceNotification(n); });
        m_observing = true;
    }
    // The timer is restarted only while no real city name is known; once a name was shown, the
    // timer was stopped.
    if (!timer || !timer->isValid()) {
        const AppDelegate* app = AppDelegate::app();
        if (app && (app->locationCityName.isEmpty() || app->locationCityName == kLocating)) startLocateTimer();
    }
    locateCityIfNeeded();
    reloadList();
}

void CitySelectorViewController::didUpdateUserLocation(MKMapView* map, const MKUserLocation& location, bool updating) {
    BaseUIViewController::didUpdateUserLocation(map, location, updating);
    if (updating) locateCityIfNeeded();
}

void CitySelectorViewController::searchRequestDidFail(const QString& error) {
    BaseUIViewController::searchRequestDidFail(error);
    m_locateAsked = false;   // the next position asks again
}

void CitySelectorViewController::locateCityIfNeeded() {
    const AppDelegate* app = AppDelegate::app();
    // m_locateAsked blocks a second lookup and is cleared when a lookup fails. A lookup also needs
    // isCurrentLngLat and no real name yet; the placeholder text counts as no name.
    if (m_locateAsked || !app || !isCurrentLngLat()) return;
    if (!app->locationCityName.isEmpty() && app->locationCityName != kLocating) return;
    m_locateAsked = true;
    startRequestLocateCity();
}

void CitySelectorViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    if (timer) timer->invalidate();
    NotificationCenter::defaultCenter().removeObserver(this, kReloadCityResult);
    m_observing = false;
    if (m_refreshing) endRefresh();
}

void CitySelectorViewController::didReceiveMemoryWarning() { BaseUIViewController::didReceiveMemoryWarning(); }

void CitySelectorViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutParts();
}

void CitySelectorViewController::layoutParts() {
    // Before the widget has a size, 375 by 667 is assumed.
    const int w = width() > 0 ? width() : 375;
    const int h = height() > 0 ? height() : 667;
    int y = kMargin;
    if (cityInputTextView) cityInputTextView->setGeometry(kMargin, y, w - 2 * kMargin, kFieldHeight);
    // Example with the defaults: field at y 10, 34 high; locate area at y 49, 50 high; table from
    // y 99 to the bottom; empty note 40 below the table's top.
    y += kFieldHeight + kMargin / 2;
    if (locateButtonView) {
        locateButtonView->setGeometry(0, y, w, kLocateHeight);
        // The button takes three fifths of the width and is inset 8 at the top and bottom.
        if (locationCityButton) locationCityButton->setGeometry(kMargin, 8, w * 3 / 5, kLocateHeight - 16);
        if (auto* line = locateButtonView->findChild<QWidget*>(QStringLiteral("locateLine")))
            line->setGeometry(0, kLocateHeight - 1, w, 1);
    }
    y += kLocateHeight;
    if (citysTable) citysTable->setGeometry(0, y, w, h - y);
    if (m_emptyNote) m_emptyNote->setGeometry(20, y + 40, w - 40, 60);
}

// ---------------------------------------------------------------- located city

void CitySelectorViewController::startLocateTimer() {
    if (timer) timer->invalidate();
    QPointer<CitySelectorViewController> self(this);
    // Repeats every kLocateInterval; the direct call below sets the title at once instead of after
    // the first tick.
    timer = Timer::scheduledTimer(this, kLocateInterval, true, [self] {
        if (self) self->changeLocationCityButtonTitle();
    });
    changeLocationCityButtonTitle();
}

void CitySelectorViewController::changeLocationCityButtonTitle() {
    Log::line(QStringLiteral("检测定位情况。。。"));
    const AppDelegate* app = AppDelegate::app();
    const QString name = app ? app->locationCityName : QString();
    if (!locationCityButton) return;
    // The placeholder counts as no name, so the timer keeps running until a real name appears and
    // then stops.
    if (name.isEmpty() || name == kLocating) {
        locationCityButton->setText(kLocating);
        return;
    }
    locationCityButton->setText(QStringLiteral("定位城市:%1").arg(name));
    Log::line(QStringLiteral("定位城市成功"));
    if (timer) timer->invalidate();
}

void CitySelectorViewController::commonNotificationAction(const Notification& notification) {
    if (notification.name != QLatin1String("cityLocate") || !locationCityButton) return;
    const AppDelegate* app = AppDelegate::app();
    // The application's name wins; the notification's object is read only when there is no
    // application object.
    const QString name = app ? app->locationCityName : notification.object.toString();
    if (name.isEmpty() || name == kLocating) return;
    locationCityButton->setText(QStringLiteral("定位城市:%1").arg(name));
    if (timer) timer->invalidate();
}

void CitySelectorViewController::LocationCityAction() {
    const AppDelegate* app = AppDelegate::app();
    // An empty match (no location yet, or no listed city of that name) shows a toast instead of
    // choosing.
    const QVariantMap city = app ? cityForLocatedName(app->cities, app->locationCityName) : QVariantMap();
    if (city.isEmpty()) {
        Toast::show(this, QStringLiteral("定位尚未完成或定位失败"));
        return;
    }
    chooseCity(city);
}

QVariantMap CitySelectorViewController::cityForLocatedName(const QVariantList& cities, const QString& name) {
    // An exact name match wins first. Otherwise both sides lose one trailing 市 and are compared
    // again, so a name with the suffix finds one without it and the other way round; a lone 市 is
    // kept.
    if (name.trimmed().isEmpty() || name == kLocating) return {};
    for (const QVariant& v : cities)
        if (v.toMap().value(QStringLiteral("cityname")).toString() == name) return v.toMap();
    const QString bare = withoutCitySuffix(name);
    for (const QVariant& v : cities)
        if (withoutCitySuffix(v.toMap().value(QStringLiteral("cityname")).toString()) == bare) return v.toMap();
    return {};
}

// ---------------------------------------------------------------- choosing

void CitySelectorViewController::chooseCity(const QVariantMap& city) {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    const QString code = city.value(QStringLiteral("citycode")).toString();
    // Every entry is rewritten so only the chosen code carries "1" (none, if the code is not
    // listed); setCities then checks and saves the list.
    QVariantList list;
    for (const QVariant& v : app->cities) {
        QVariantMap entry = v.toMap();
        entry.insert(QStringLiteral("selected"),
                     entry.value(QStringLiteral("citycode")).toString() == code ? QStringLiteral("1") : QStringLiteral("0"));
        list << entry;
    }
    app->setCities(list);
    // Cleared before "changeCity" is posted, so that notification's handlers see it false.
    app->isFirstChangeCity = false;
    QVariantMap chosen = city;
    chosen.insert(QStringLiteral("selected"), QStringLiteral("1"));

    // Leaves by pop when pushed onto a stack of more than one screen, by dismissal when presented,
    // otherwise stays; "changeCity" is posted in every case.
    if (UINavigationController* nav = navigationController(); nav && nav->viewControllers().size() > 1)
        nav->popViewControllerAnimated(true);
    else if (presentingViewController())
        dismissViewController(true);
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("changeCity"), chosen);
}

void CitySelectorViewController::didSelectRowAtIndexPath(UITableView*, const IndexPath& indexPath) {
    // Rows index the filtered list citys, not the application's full list.
    if (indexPath.row < 0 || indexPath.row >= citys.size()) return;
    chooseCity(citys.at(indexPath.row).toMap());
}

// ---------------------------------------------------------------- filter and refresh

QVariantList CitySelectorViewController::filtered(const QVariantList& cities, const QString& text) {
    const QString wanted = text.trimmed();
    // An empty filter returns the list as is. Otherwise a name matches if it contains the text
    // anywhere or its pinyin starts with it, case-insensitively.
    if (wanted.isEmpty()) return cities;
    QVariantList out;
    for (const QVariant& v : cities) {
        const QString name = v.toMap().value(QStringLiteral("cityname")).toString();
        if (name.contains(wanted, Qt::CaseInsensitive) ||
            AppDelegate::string2Pinyin(name).startsWith(wanted, Qt::CaseInsensitive))
            out << v;
    }
    return out;
}

void CitySelectorViewController::textFieldDidChange(const QString&) { reloadList(); }

void CitySelectorViewController::reloadList() {
    const AppDelegate* app = AppDelegate::app();
    const QString text = cityInputTextView ? cityInputTextView->text() : QString();
    citys = filtered(app ? app->cities : QVariantList(), text);
    if (!citysTable) return;
    citysTable->reloadData();
    // Rows marked "1" are selected again after reloadData, without scrolling.
    for (int row = 0; row < citys.size(); ++row)
        if (citys.at(row).toMap().value(QStringLiteral("selected")).toString() == QLatin1String("1"))
            citysTable->selectRowAtIndexPath(IndexPath{0, row}, false, UITableView::ScrollPosition::None);
    if (m_emptyNote) {
        // The note tells an empty list apart from a filter that matched nothing.
        m_emptyNote->setText(text.trimmed().isEmpty() ? QStringLiteral("没有城市列表,请点右上角刷新")
                                                      : QStringLiteral("没有找到这个城市"));
        m_emptyNote->setVisible(citys.isEmpty());
        m_emptyNote->raise();
    }
}

void CitySelectorViewController::rightButtonAction() {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    ProgressHUD::showWithStatus(QStringLiteral("数据加载中,请稍候..."));
    // A second tap restarts the time limit and calls reloadCitys again.
    m_refreshing = true;
    if (m_refreshLimit) m_refreshLimit->invalidate();
    QPointer<CitySelectorViewController> self(this);
    // If no result arrived within kRefreshLimit, the indicator closes and the failure toast shows.
    // A result that comes later still reloads the list but shows no toast, since m_refreshing is
    // false by then.
    m_refreshLimit = Timer::scheduledTimer(this, kRefreshLimit, false, [self] {
        if (!self || !self->m_refreshing) return;
        self->endRefresh();
        Toast::show(self, QStringLiteral("数据加载失败,请稍候再试..."), Toast::kLong);
    });
    app->reloadCitys();
}

void CitySelectorViewController::endRefresh() {
    m_refreshing = false;
    if (m_refreshLimit) m_refreshLimit->invalidate();
    ProgressHUD::dismiss();
}

void CitySelectorViewController::receviceNotification(const Notification& notification) {
    if (notification.name != kReloadCityResult) return;
    // The list reloads on every result, including downloads started elsewhere; only a refresh
    // started here ends with a toast.
    reloadList();
    if (!m_refreshing) return;
    endRefresh();
    // Any object other than "0" counts as success.
    const bool failed = notification.object.toString() == QLatin1String("0");
    Toast::show(this, failed ? QStringLiteral("数据加载失败,请稍候再试...") : QStringLiteral("数据加载成功"),
                failed ? Toast::kLong : Toast::kShort);
}

// ---------------------------------------------------------------- table

int CitySelectorViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(citys.size()); }

double CitySelectorViewController::heightForRowAtIndexPath(UITableView*, const IndexPath&) {
    return CityItemViewCell::kHeight;
}

UITableViewCell* CitySelectorViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    // Cells are reused, so the name, both badges and the checkmark are set on every call rather
    // than only on new cells.
    auto* cell = qobject_cast<CityItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(CityItemViewCell::kIdentifier)));
    if (!cell) cell = new CityItemViewCell();
    const QVariantMap city = citys.value(indexPath.row).toMap();
    if (cell->cityNameLabel) cell->cityNameLabel->setText(city.value(QStringLiteral("cityname")).toString());
    if (cell->hasRealImage) cell->hasRealImage->setVisible(city.value(QStringLiteral("hasreal")).toString() == QLatin1String("1"));
    if (cell->isNewImage) cell->isNewImage->setVisible(city.value(QStringLiteral("isnew")).toString() == QLatin1String("1"));
    const bool selected = city.value(QStringLiteral("selected")).toString() == QLatin1String("1");
    // The checkmark follows "selected" in the data, apart from the table's own row selection.
    cell->setAccessoryType(selected ? UITableViewCell::Accessory::Checkmark : UITableViewCell::Accessory::None);
    // Runs after the visibility changes, so a hidden badge gives up its place to the next.
    cell->layoutParts();
    return cell;
}
