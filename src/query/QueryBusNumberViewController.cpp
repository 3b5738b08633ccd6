/*
 * Reads a bus number from the field or from a history row and opens the line screen in vehicle
 * mode through the screen factory, with the city name and the bounded number in the intent.
 * History rows are read from AppDelegate::historyOfBusnumber on each request and the table is
 * reloaded whenever the screen appears; deleting a row removes it from that list, rewrites the
 * city's history file, then removes the row from the table.
 */
#include "query/QueryBusNumberViewController.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextField.h"
#include "query/HistoryItemViewCell.h"
#include "protocol/BusSearchParamObj.h"
#include "shell/AppDelegate.h"
#include "shell/LocalFiles.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace {
constexpr int kMargin = 12;
}

QueryBusNumberViewController::QueryBusNumberViewController(QWidget* parent) : BaseUIViewController(parent) {
    setTitle(QStringLiteral("车辆查询"));
}

void QueryBusNumberViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    busnumberTextField = new UITextField(this);
    busnumberTextField->setObjectName(QStringLiteral("busnumberTextField"));
    busnumberTextField->setPlaceholderText(QStringLiteral("请输入车牌号或车号"));
    // The field takes up to 64 characters, more than kMaxNumberLength; showBusNumberRealtime cuts
    // the rest.
    busnumberTextField->setMaxLength(64);
    // Inset text behind a 15-point left view; thin border of (235, 235, 242).
    busnumberTextField->setStyleSheet(QStringLiteral(
        "%1 padding-left: 15px; background: white;").arg(ui::hairlineBorder()));
    busnumberTextField->setDelegate(this);
    queryButton = new UIButton(QStringLiteral("查询"), this);
    queryButton->setObjectName(QStringLiteral("queryButton"));
    queryButton->setStyleSheet(ui::filledButtonStyle(ui::palette::queryButton, 3, QStringLiteral("font-size: 16px;")));
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonAction(); });
    // The return key takes the same path as the button, so both get the blank check.
    connect(busnumberTextField, &QLineEdit::returnPressed, this, [this] { queryButtonAction(); });
    busnumberHistrotyTable = new UITableView(this);
    busnumberHistrotyTable->setObjectName(QStringLiteral("busnumberHistrotyTable"));
    busnumberHistrotyTable->setDataSource(this);
    busnumberHistrotyTable->setDelegate(this);
    layoutViews();
}

void QueryBusNumberViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    if (busnumberHistrotyTable) busnumberHistrotyTable->reloadData();   // the line screen may have added one
}

void QueryBusNumberViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutViews();
}

void QueryBusNumberViewController::layoutViews() {
    // Returns until viewDidLoad has made the widgets, since resizeEvent also calls here.
    if (!busnumberTextField) return;
    const int w = width();
    // Field and 72-point button share one row with a margin at each side and between them: at
    // width 360 the field is 360 - 36 - 72 = 252 wide and the button starts at x 276.
    busnumberTextField->setGeometry(kMargin, 14, w - 3 * kMargin - 72, 40);
    queryButton->setGeometry(w - kMargin - 72, 14, 72, 40);
    // The table fills the height below that row and never gets a negative height.
    busnumberHistrotyTable->setGeometry(0, 66, w, std::max(0, height() - 66));
}

void QueryBusNumberViewController::queryButtonAction() {
    const QString number = busnumberTextField ? busnumberTextField->text().trimmed() : QString();
    if (number.isEmpty()) {
        Toast::show(this, QStringLiteral("请输入车牌号或车号"), Toast::kShort);
        return;
    }
    showBusNumberRealtime(number);
}

void QueryBusNumberViewController::showBusNumberRealtime(const QString& number) {
    const AppDelegate* app = AppDelegate::app();
    UINavigationController* nav = navigationController();
    if (!app || !nav) return;
    // Trimmed again because history rows arrive without the field's trim; a 25-character number
    // keeps its first 20, and a high surrogate left last by the cut is dropped so no half pair
    // goes out.
    QString bounded = number.trimmed().left(kMaxNumberLength);
    if (!bounded.isEmpty() && bounded.back().isHighSurrogate()) bounded.chop(1);
    // A number that is empty once trimmed, or was a lone surrogate, opens nothing.
    if (bounded.isEmpty()) return;
    BusSearchParamObj vehicle;
    vehicle.cityName = app->currentCity.value(QStringLiteral("cityname")).toString();
    vehicle.busNumber = bounded;
    vehicle.isFirstSearch = true;
    ScreenFactory::open(ScreenName::kRealtime, nav,
                        {.intent = {{LineIntent::kShowType, 1}, {LineIntent::kBusSearchParamObj, QVariant::fromValue(vehicle)}}});
}

int QueryBusNumberViewController::numberOfRowsInSection(UITableView*, int) {
    const AppDelegate* app = AppDelegate::app();
    return app ? static_cast<int>(app->historyOfBusnumber.size()) : 0;
}

UITableViewCell* QueryBusNumberViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<HistoryItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QLatin1String(HistoryItemViewCell::kReuseIdentifier)));
    if (!cell) cell = new HistoryItemViewCell();
    const AppDelegate* app = AppDelegate::app();
    // A row past the end gives an empty map and so an empty text.
    const QString number =
        app ? app->historyOfBusnumber.value(indexPath.row).toMap().value(QStringLiteral("busnumber")).toString() : QString();
    cell->setEntry(QStringLiteral("tips_bus"), number);
    return cell;
}

void QueryBusNumberViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, false);
    const AppDelegate* app = AppDelegate::app();
    if (!app || indexPath.row >= app->historyOfBusnumber.size()) return;
    showBusNumberRealtime(app->historyOfBusnumber[indexPath.row].toMap().value(QStringLiteral("busnumber")).toString());
}

void QueryBusNumberViewController::commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style,
                                                      const IndexPath& indexPath) {
    AppDelegate* app = AppDelegate::app();
    // Only a delete of a row that is still in the list changes anything.
    if (style != UITableViewCellEditingStyle::Delete || !app || indexPath.row >= app->historyOfBusnumber.size()) return;
    app->historyOfBusnumber.removeAt(indexPath.row);
    // The whole list is written before the row leaves the table, so the file matches the rows
    // left.
    LocalFiles::saveCityList(*app, LocalFiles::kHistoryBusnumber, app->historyOfBusnumber);
    tableView->deleteRowsAtIndexPaths({indexPath});
}
