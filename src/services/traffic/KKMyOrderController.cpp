/*
 * Builds the modal orders panel: a white, rounded content box centred over a dimmed background,
 * holding two header labels, a table of order rows and two buttons. The data comes from
 * initWithMyOrderItems when it is called before the view loads, and otherwise from the intent
 * values that viewDidLoad reads. Either way the two header texts and the box height are computed
 * once, at that point. viewDidLoad then creates the widgets and sizes them through
 * contentViewHeightChange, and the table pulls its rows back through numberOfRowsInSection and
 * cellForRowAtIndexPath. The query button closes the panel first and only then hands the orders to
 * the delegate.
 */
#include "services/traffic/KKMyOrderController.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"
#include "services/traffic/KKMyOrderTableCell.h"
#include "shell/ScreenNames.h"
#include "shell/menus/KKMyOrderUtil.h"

namespace {
// The box height is header plus footer plus one kRowHeight per order, capped here. For example, 3
// orders give 90 + 70 + 240 = 400, while 6 orders would give 640 and are cut to 560, so the table
// area shrinks and its rows scroll.
constexpr int kHeaderHeight = 90, kFooterHeight = 70, kMaxContentHeight = 560;
}

KKMyOrderController::KKMyOrderController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("KKMyOrderController"));
    setAttribute(Qt::WA_StyledBackground);   // the dimming below is a style-sheet background
}

// Sets the flag that stops viewDidLoad from replacing these values with the intent's. Call this
// before the view loads: viewDidLoad copies the texts into the labels only once.
void KKMyOrderController::initWithMyOrderItems(const QList<KKMyOrderItemModel>& items, qint64 allFlow) {
    m_initialised = true;
    _myOrderItems = items;
    qint64 used = 0;
    // A negative used amount counts as zero, so it cannot lower the sum. For example, 300, -50 and
    // 200 give 500.
    for (const KKMyOrderItemModel& item : items) used += std::max<qint64>(0, item.usedflow);
    _allFlow = QStringLiteral("您目前的套餐如下(%1MB)").arg(KKMyOrderUtil::trafficConvert(allFlow));
    _usedFlow = QStringLiteral("您本月至今已使用：%1MB").arg(KKMyOrderUtil::trafficConvert(used));
    // With no items the box is 160 high and the table between header and footer gets zero height.
    height_ = std::min<double>(kHeaderHeight + kFooterHeight + kRowHeight * items.size(), kMaxContentHeight);
}

void KKMyOrderController::setDelegate(QObject* delegate) { m_delegateObject = delegate; }

// Returns null when no delegate was set, when it has been destroyed (the QPointer is then empty),
// or when the object does not adopt KKMyOrderDelegate.
KKMyOrderDelegate* KKMyOrderController::delegate() const { return dynamic_cast<KKMyOrderDelegate*>(m_delegateObject.data()); }

void KKMyOrderController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // The intent is read only when initWithMyOrderItems was not called first. Absent keys give an
    // empty list and a total of 0.
    if (!m_initialised)
        initWithMyOrderItems(intent.value(OrderIntent::kMyOrderItems).value<QList<KKMyOrderItemModel>>(),
                             intent.value(OrderIntent::kAllFlow).toLongLong());
    // A delegate set directly before the view loads wins over the one in the intent.
    if (!m_delegateObject) setDelegate(intent.value(OrderIntent::kDelegate).value<QObject*>());
    // The class-name selector paints the translucent dimming only because the constructor set
    // WA_StyledBackground. Auto-fill stays off so the palette does not paint an opaque background
    // under it.
    setStyleSheet(QStringLiteral("KKMyOrderController { background: rgba(0,0,0,110); }"));
    setAutoFillBackground(false);

    contentView = new QWidget(this);
    contentView->setObjectName(QStringLiteral("contentView"));
    contentView->setStyleSheet(QStringLiteral("#contentView { background: white; border-radius: 8px; }"));
    trafficLabel1 = new QLabel(contentView);
    trafficLabel1->setObjectName(QStringLiteral("trafficLabel1"));
    trafficLabel2 = new QLabel(contentView);
    trafficLabel2->setObjectName(QStringLiteral("trafficLabel2"));
    // Plain text, so characters in the totals are never read as markup.
    for (QLabel* label : {trafficLabel1.data(), trafficLabel2.data()}) label->setTextFormat(Qt::PlainText);
    trafficLabel1->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;").arg(ui::palette::css(ui::palette::primaryText)));
    trafficLabel2->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(ui::palette::css(ui::palette::secondaryText)));
    tableView = new UITableView(contentView);
    tableView->setObjectName(QStringLiteral("orderTable"));
    tableView->setDelegate(this);
    tableView->setDataSource(this);
    tableView->setSeparatorStyle(UITableView::SeparatorStyle::None);
    queryButton = new UIButton(QStringLiteral("查询可申请套餐"), contentView);
    queryButton->setObjectName(QStringLiteral("queryButton"));
    cancelButton = new UIButton(QStringLiteral("取消"), contentView);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    queryButton->setStyleSheet(ui::filledButtonStyle(ui::palette::accent));
    cancelButton->setStyleSheet(QStringLiteral("QPushButton { background: rgb(200,200,205); color: white; border-radius: 3px; }"));
    connect(queryButton, &QPushButton::clicked, this, [this] { query(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    trafficLabel1->setText(_allFlow);
    trafficLabel2->setText(_usedFlow);
    // Sizes everything before the first reload, so the table already has its final height when it
    // asks for rows.
    contentViewHeightChange();
    tableView->reloadData();
}

void KKMyOrderController::contentViewHeightChange() {
    // The box is a fixed 335 wide at x 20, centred vertically. 667 is used while the controller
    // has no height yet. For example, a height of 667 with a 400-high box gives top 133; a box
    // taller than the controller keeps top at 20.
    const int w = 335, h = static_cast<int>(height_);
    const int top = std::max(20, ((height() > 0 ? height() : 667) - h) / 2);
    contentView->setGeometry(20, top, w, h);
    trafficLabel1->setGeometry(15, 15, w - 30, 28);
    trafficLabel2->setGeometry(15, 48, w - 30, 24);
    // The table fills the space between header and footer; for a 400-high box that is 240 high,
    // starting at y 90.
    tableView->setGeometry(0, kHeaderHeight, w, h - kHeaderHeight - kFooterHeight);
    // Both buttons sit 15 into the footer: 190 wide at x 15, then 105 wide at x 215, leaving 15 at
    // the right of the 335-wide box.
    queryButton->setGeometry(15, h - kFooterHeight + 15, 190, 40);
    cancelButton->setGeometry(215, h - kFooterHeight + 15, 105, 40);
    contentView->show();
}

void KKMyOrderController::query() {
    // The orders and the delegate pointer are copied before dismissing, because dismissal may
    // destroy this controller. The copied QPointer then tells whether the delegate still exists.
    const QList<KKMyOrderItemModel> orders = _myOrderItems;
    QPointer<QObject> delegateObject = m_delegateObject;
    dismissViewController(true);
    if (delegateObject)
        if (auto* d = dynamic_cast<KKMyOrderDelegate*>(delegateObject.data())) d->queryAllDataflow(orders);
}

// Closes with an empty completion; the delegate is told nothing.
void KKMyOrderController::cancel() { dismissViewController(true, [] {}); }

int KKMyOrderController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(_myOrderItems.size()); }

UITableViewCell* KKMyOrderController::cellForRowAtIndexPath(UITableView* table, const IndexPath& indexPath) {
    // The dequeued cell is cast to KKMyOrderTableCell; when nothing is reusable, or the cell is of
    // another class, a new one is made.
    auto* cell = qobject_cast<KKMyOrderTableCell*>(table->dequeueReusableCellWithIdentifier(KKMyOrderTableCell::getCellName()));
    if (!cell) cell = new KKMyOrderTableCell();
    // value() gives a default-constructed model for an out-of-range row instead of failing.
    cell->setMyOrderItem(_myOrderItems.value(indexPath.row), indexPath.row);
    return cell;
}
