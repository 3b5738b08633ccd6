/*
 * Runs the offline-map screen. The store's packages are copied into a nationwide item, a
 * municipality list, a province list (each province with its cities) and a flat city list, and the
 * table reads them through one section/row mapping. Row buttons start, pause or delete a package
 * in the store. Download reports arrive on the store's thread and are queued to the main thread.
 * There they are filtered by a per-adcode serial and recorded in downloadingItems and
 * downloadStages, and the row is then refreshed from the store and reloaded. _expandedSections
 * decides which province sections have rows, and a completed download or a delete reloads the map
 * when the screen disappears.
 */
#include "realtime/OfflineDetailViewController.h"

#include "platform/Log.h"
#include "platform/OfflineMapStore.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITableViewCell.h"
#include "shell/AppDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// The first three sections carry a plain title and no package of their own, so province p lives in
// section p + 3.
constexpr int kTitledSections = 3;   // 全国, 直辖市, 省份
constexpr int kToolBarHeight = 44;
const QString kCellId = QStringLiteral("cityCellIdentifier");
// Dynamic property stamped on every accessory button with the adcode of the row it currently
// shows; checkButtonTapped reads it back to find the row again.
const char* kAdcodeProperty = "adcode";

// Case-insensitive substring test against each of the five fields in turn; the first field that
// contains the key decides.
bool matchesKey(const OfflineItem& item, const QString& key) {
    for (const QString& field : {item.name, item.cityCode, item.jianpin, item.pinyin, item.adcode})
        if (field.contains(key, Qt::CaseInsensitive)) return true;
    return false;
}
}  // namespace

// Lists and title are filled before viewDidLoad builds the table, so the data source already
// answers when the table first asks; the version check comes last and may refresh both later.
OfflineDetailViewController::OfflineDetailViewController(QWidget* parent) : BaseUIViewController(parent) {
    setupCities();
    setupPredicate();
    setupTitle();
    checkNewestVersionAction();
}

OfflineDetailViewController::~OfflineDetailViewController() = default;

// ---------------------------------------------------------------- data

void OfflineDetailViewController::setupCities() {
    // Replaces every list with the store's current copies, so cells built from the old lists must
    // be reloaded afterwards; expansion flags go by section index, so a flag stays with a
    // position, not with a province.
    OfflineMapStore& store = OfflineMapStore::shared();
    sectionTitles = {QStringLiteral("全国"), QStringLiteral("直辖市"), QStringLiteral("省份")};
    cities = store.cities();
    provinces = store.provinces();
    municipalities = store.municipalities();
    nationwide = store.nationwide();
    // One flag per section; the flags of sections that stay keep their value.
    _expandedSections.resize(kTitledSections + provinces.size(), 0);
}

// Kept as text only; the search itself goes through matchesKey, which checks the same five fields
// case-insensitively.
void OfflineDetailViewController::setupPredicate() {
    predicate = QStringLiteral("name CONTAINS[cd] $KEY OR cityCode CONTAINS[cd] $KEY OR jianpin CONTAINS[cd] $KEY OR "
                               "pinyin CONTAINS[cd] $KEY OR adcode CONTAINS[cd] $KEY");
}

void OfflineDetailViewController::setupTitle() { setTitle(OfflineMapStore::shared().version()); }

void OfflineDetailViewController::checkNewestVersionAction() {
    // Guarded pointer, so a callback arriving after the screen is destroyed does nothing.
    QPointer<OfflineDetailViewController> self(this);
    OfflineMapStore::shared().checkNewestVersion([self](bool refresh) {
        // No newer data: title and lists stay as they are.
        if (!refresh) return;
        // On the store's thread: the refresh runs on the main thread, if the screen is still there.
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (!self) return;
                self->setupTitle();
                // setupCities runs before reloadData so the table's row counts come from the new
                // lists.
                self->setupCities();
                if (self->tableView) self->tableView->reloadData();
            },
            Qt::QueuedConnection);
    });
}

// Linear scan of the flat city list; results keep the order of cities.
QList<OfflineItem> OfflineDetailViewController::citiesFilterWithKey(const QString& key) const {
    QList<OfflineItem> found;
    for (const OfflineItem& city : cities)
        if (matchesKey(city, key)) found.append(city);
    return found;
}

// Runs the fixed kSearchKey and only logs the hits; the table is left untouched.
void OfflineDetailViewController::searchAction() {
    const QString key = QString::fromLatin1(kSearchKey);
    const QList<OfflineItem> found = citiesFilterWithKey(key);
    Log::line(QStringLiteral("key = %1, result count = %2").arg(key).arg(found.size()));
    for (int i = 0; i < found.size(); ++i) {
        const OfflineItem& c = found.at(i);
        Log::line(QStringLiteral("idx = %1, cityName = %2, cityCode = %3, adCode = %4, pinyin = %5, jianpin = %6, size = %7")
                      .arg(i)
                      .arg(c.name, c.cityCode, c.adcode, c.pinyin, c.jianpin)
                      .arg(c.size));
    }
}

// Maps a position to its item. Section 0 row 0 is nationwide (nullopt if the store has none),
// section 1 row r is municipalities[r], and section 2 has no items. Section s ≥ 3 is province s −
// 3, with row 0 its own package and row r its city r − 1, e.g. {4, 2} gives
// provinces[1].cities[1]. Any out-of-range position gives nullopt.
std::optional<OfflineItem> OfflineDetailViewController::itemForIndexPath(const IndexPath& indexPath) const {
    const int section = indexPath.section, row = indexPath.row;
    if (section == 0) return row == 0 ? nationwide : std::nullopt;
    if (section == 1) return row >= 0 && row < municipalities.size() ? std::optional(municipalities.at(row)) : std::nullopt;
    const int p = section - kTitledSections;
    if (p < 0 || p >= provinces.size()) return std::nullopt;
    if (row == 0) return provinces.at(p).item;
    const int city = row - 1;
    return city >= 0 && city < provinces.at(p).cities.size() ? std::optional(provinces.at(p).cities.at(city)) : std::nullopt;
}

// Inverse of itemForIndexPath, searched in table order, so the first match wins if an adcode
// appears twice; expansion is ignored, so a city of a collapsed province still gets a path.
std::optional<IndexPath> OfflineDetailViewController::indexPathForItem(const QString& adcode) const {
    if (nationwide && nationwide->adcode == adcode) return IndexPath{0, 0};
    for (int i = 0; i < municipalities.size(); ++i)
        if (municipalities.at(i).adcode == adcode) return IndexPath{1, i};
    for (int p = 0; p < provinces.size(); ++p) {
        if (provinces.at(p).item.adcode == adcode) return IndexPath{kTitledSections + p, 0};
        for (int c = 0; c < provinces.at(p).cities.size(); ++c)
            if (provinces.at(p).cities.at(c).adcode == adcode) return IndexPath{kTitledSections + p, c + 1};
    }
    return std::nullopt;
}

// The store's latest copy of the item, or the item unchanged when the store has nothing under its
// adcode.
OfflineItem OfflineDetailViewController::current(const OfflineItem& item) const {
    return OfflineMapStore::shared().item(item.adcode).value_or(item);
}

// Adds the status suffix; None shows the bare name.
QString OfflineDetailViewController::cellLabelTextForItem(const OfflineItem& item) const {
    switch (item.itemStatus) {
    case OfflineItemStatus::Installed: return item.name + QStringLiteral("(已安装)");
    case OfflineItemStatus::Cached: return item.name + QStringLiteral("(缓存)");
    case OfflineItemStatus::Expired: return item.name + QStringLiteral("(有更新)");
    case OfflineItemStatus::None: break;
    }
    return item.name;
}

// With no recorded stage the row shows the package size; otherwise it shows the last reported
// stage, which stays after a download ends.
QString OfflineDetailViewController::cellDetailTextForItem(const OfflineItem& item) const {
    const auto stage = downloadStages.constFind(item.adcode);
    if (stage == downloadStages.constEnd()) return QStringLiteral("大小:%1").arg(item.size);
    switch (stage->stage) {
    case OfflineMapStage::Waiting: return QStringLiteral("等待");
    case OfflineMapStage::Start: return QStringLiteral("开始");
    case OfflineMapStage::Progress:
        // Without a positive total the percentage is left out, which also keeps the division below
        // from using zero.
        if (stage->total <= 0) return QStringLiteral("%1/%2").arg(stage->received).arg(stage->total);
        // E.g. received 512 of total 2048 gives "512/2048(25.0%)".
        return QStringLiteral("%1/%2(%3%)")
            .arg(stage->received)
            .arg(stage->total)
            .arg(100.0 * double(stage->received) / double(stage->total), 0, 'f', 1);
    case OfflineMapStage::Unzip: return QStringLiteral("解压中");
    case OfflineMapStage::Unzipped: return QStringLiteral("结束");
    case OfflineMapStage::Completed: return QStringLiteral("下载完成");
    case OfflineMapStage::Cancelled: return QStringLiteral("取消");
    case OfflineMapStage::Error: return QStringLiteral("错误");
    }
    return {};
}

// ---------------------------------------------------------------- actions

void OfflineDetailViewController::download(const OfflineItem& item, const IndexPath& indexPath) {
    Q_UNUSED(indexPath)
    Log::line(QStringLiteral("download :%1").arg(item.name));
    QPointer<OfflineDetailViewController> self(this);
    // Each start gets a new serial. Only reports carrying the serial stored for that adcode reach
    // downloadProgress, so reports from an earlier download of the same package, or from one since
    // deleted or cleared, are dropped.
    const quint64 serial = ++m_lastDownload;
    const bool started = OfflineMapStore::shared().download(
        item, true, [self, serial](const OfflineItem& reported, OfflineMapStage stage, qint64 received, qint64 total) {
            // On the store's thread: everything else happens on the main thread, and only for
            // the download the row still shows (not one deleted or cleared meanwhile).
            QMetaObject::invokeMethod(
                self.data(),
                [self, serial, reported, stage, received, total] {
                    // Reports are queued to the main thread, which is running download(), so none
                    // is checked before the serial is stored below.
                    if (self && self->m_downloads.value(reported.adcode) == serial)
                        self->downloadProgress(reported, stage, received, total);
                },
                Qt::QueuedConnection);
        });
    // Bookkeeping only when the store accepts the download; until the first report the row shows
    // 等待 with the package size as total.
    if (started) {
        m_downloads.insert(item.adcode, serial);
        downloadingItems.insert(item.adcode);
        downloadStages.insert(item.adcode, {OfflineMapStage::Waiting, 0, item.size});
    }
}

// Completed, Cancelled and Error end a download and drop its adcode from downloadingItems; any
// other stage (re)adds it. Every stage is stored for the detail text. Only Completed asks for a
// map reload. The row is redrawn only if the adcode is found in the table's lists.
void OfflineDetailViewController::downloadProgress(const OfflineItem& item, OfflineMapStage stage, qint64 received,
                                                   qint64 total) {
    const bool ended = stage == OfflineMapStage::Completed || stage == OfflineMapStage::Cancelled ||
                       stage == OfflineMapStage::Error;
    if (ended) downloadingItems.remove(item.adcode);
    else downloadingItems.insert(item.adcode);
    downloadStages.insert(item.adcode, {stage, received, total});
    if (stage == OfflineMapStage::Completed) needReloadWhenDisappear = true;
    if (const auto path = indexPathForItem(item.adcode)) updateUIForItem(item, *path);
}

// Only asks the store; downloadingItems and the stage change when the store reports back.
void OfflineDetailViewController::pause(const OfflineItem& item) {
    Log::line(QStringLiteral("pause :%1").arg(item.name));
    OfflineMapStore::shared().pause(item);
}

// Forgets the serial, so reports of this download still queued are dropped, then clears its state
// and marks the map for reload on leaving.
void OfflineDetailViewController::remove(const OfflineItem& item) {
    Log::line(QStringLiteral("delete :%1").arg(item.name));
    OfflineMapStore::shared().remove(item);
    m_downloads.remove(item.adcode);
    downloadingItems.remove(item.adcode);
    downloadStages.remove(item.adcode);
    needReloadWhenDisappear = true;
}

void OfflineDetailViewController::cancelAllAction() { OfflineMapStore::shared().cancelAll(); }

// Asks first; the handler works only for the 是 button, matched by its title rather than its index.
void OfflineDetailViewController::clearOfflineMap() {
    auto* alert = new UIAlertView(QString(), QStringLiteral("是否删除已下载的离线地图？"), nullptr, QStringLiteral("是"),
                                  {QStringLiteral("否")});
    QPointer<UIAlertView> guard(alert);
    alert->setHandler(this, [this, guard](int index) {
        // guard covers the alert already being gone when the handler runs.
        if (!guard || guard->buttonTitleAtIndex(index) != QStringLiteral("是")) return;
        // Running downloads are cancelled before the files are deleted, and all serials are
        // forgotten, so reports still queued are dropped.
        cancelAllAction();
        OfflineMapStore::shared().clearDisk();
        m_downloads.clear();
        downloadingItems.clear();
        downloadStages.clear();
        // The shared map reloads at once here rather than on leaving the screen.
        if (const AppDelegate* app = AppDelegate::app(); app && app->mapView) app->mapView->reloadMap();
        Toast::show(window(), QStringLiteral("离线地图清空完成！"), Toast::kShort);
        // Lists are reloaded from the emptied store before the table; _expandedSections keeps its
        // flags.
        setupCities();
        if (tableView) tableView->reloadData();
        // A new version check may refresh title and lists again.
        checkNewestVersionAction();
    });
    alert->showInView(this);
}

// The button knows only an adcode, restamped on each configure, so a reused cell acts on the item
// it shows now. Tags 0, 1 and 2 are download, pause and delete, as set in accessoryView; any other
// tag does nothing.
void OfflineDetailViewController::checkButtonTapped(UIButton* button) {
    const QString adcode = button->property(kAdcodeProperty).toString();
    const auto path = indexPathForItem(adcode);
    if (!path) return;
    const auto item = itemForIndexPath(*path);
    if (!item) return;
    switch (button->tag()) {
    case 0: download(*item, *path); break;
    case 1: pause(*item); break;
    case 2: remove(*item); break;
    default: return;
    }
    // Redraws the row at once with the item refreshed from the store; the store's own reports
    // redraw it again later.
    updateUIForItem(*item, *path);
}

// ---------------------------------------------------------------- views

void OfflineDetailViewController::viewDidLoad() {
    // The table comes before the toolbar; both are sized from the current size here and kept in
    // place by resizeEvent.
    BaseUIViewController::viewDidLoad();
    initNavigationBar();
    initTableView();
    initToolBar();
}

void OfflineDetailViewController::initNavigationBar() {
    QPointer<OfflineDetailViewController> self(this);
    // The action holds a guarded pointer, so a tap after the screen is gone does nothing.
    UIBarButtonItem clear = UIBarButtonItem::textButton(QStringLiteral("清空"), QSize(40, 25), QStringLiteral("clearOfflineMaps"), [self] {
        if (self) self->clearOfflineMap();
    });
    navigationItem()->setRightBarButtonItem(clear);
}

void OfflineDetailViewController::initTableView() {
    tableView = new UITableView(this);
    tableView->setObjectName(QStringLiteral("offlineTable"));
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    // The table fills the height above the 44-point toolbar, clamped at 0 when the screen is
    // shorter than the toolbar.
    tableView->setGeometry(0, 0, width(), std::max(0, height() - kToolBarHeight));
    tableView->show();
}

void OfflineDetailViewController::initToolBar() {
    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("offlineToolBar"));
    // A dark bar under the white label (a style sheet: the window's own sheet paints over a palette).
    m_toolBar->setAttribute(Qt::WA_StyledBackground);
    m_toolBar->setStyleSheet(QStringLiteral("#offlineToolBar { background: #5A5A5A; }"));
    auto* row = new QHBoxLayout(m_toolBar);
    auto* label = new QLabel(QStringLiteral("默认关键字是\"%1\", 结果在console打印").arg(QLatin1String(kSearchKey)), m_toolBar);
    // Plain text, so the key and its quotes show as written.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 15px;"));
    auto* search = new QPushButton(QStringLiteral("搜索"), m_toolBar);
    search->setObjectName(QStringLiteral("offlineSearch"));
    connect(search, &QPushButton::clicked, this, [this] { searchAction(); });
    row->addStretch();
    row->addWidget(label);
    row->addStretch();
    row->addWidget(search);
    row->addStretch();
    // Pinned to the bottom edge, full width.
    m_toolBar->setGeometry(0, height() - kToolBarHeight, width(), kToolBarHeight);
    m_toolBar->show();
}

// Same geometry as initTableView and initToolBar; the null checks cover a resize before
// viewDidLoad has built them.
void OfflineDetailViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    if (tableView) tableView->setGeometry(0, 0, width(), std::max(0, height() - kToolBarHeight));
    if (m_toolBar) m_toolBar->setGeometry(0, height() - kToolBarHeight, width(), kToolBarHeight);
}

void OfflineDetailViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    // The map reload waits until the screen is left, so several completed downloads or deletes
    // cause one reload.
    if (!needReloadWhenDisappear) return;
    // No map view given: the application's shared one.
    MKMapView* map = mapView ? mapView.data() : (AppDelegate::app() ? AppDelegate::app()->mapView.data() : nullptr);
    if (map) map->reloadMap();
    // The flag is cleared even when no map view was found.
    needReloadWhenDisappear = false;
}

// A 90×30 holder with three 30-wide buttons side by side: download at x 0, pause at 30, delete at
// 60. updateAccessoryViewForCell later hides some of them and centres the rest.
QWidget* OfflineDetailViewController::accessoryView() {
    auto* view = new QWidget();
    view->setFixedSize(90, 30);
    view->setStyleSheet(QStringLiteral("background: transparent;"));   // the row's colour shows through
    buttonWithImage(QStringLiteral("download"), 0, view);
    buttonWithImage(QStringLiteral("pause"), 1, view);
    buttonWithImage(QStringLiteral("delete"), 2, view);
    return view;
}

UIButton* OfflineDetailViewController::buttonWithImage(const QString& image, int tag, QWidget* parent) {
    auto* button = new UIButton(parent);
    button->setObjectName(image);
    button->setImageNamed(image);
    button->setTag(tag);
    button->setFlat(true);
    button->setGeometry(tag * 30, 0, 30, 30);
    // The captured button is a child of the accessory view, so it lives as long as the
    // connection's receiver needs it within that cell.
    connect(button, &QPushButton::clicked, this, [this, button] { checkButtonTapped(button); });
    return button;
}

// Download shows when the package is not downloading and not installed, pause only while
// downloading, and delete when it is not downloading and the package is on disk in any status.
// E.g. an Expired package that is not downloading shows download and delete.
void OfflineDetailViewController::updateAccessoryViewForCell(UITableViewCell* cell, const OfflineItem& item) {
    QWidget* view = cell->accessoryView();
    if (!view) return;
    const bool downloading = downloadingItems.contains(item.adcode);
    const bool installed = item.itemStatus == OfflineItemStatus::Installed;
    const bool onDisk = item.itemStatus != OfflineItemStatus::None;
    const bool show[3] = {!downloading && !installed, downloading, !downloading && onDisk};
    QList<UIButton*> visible;
    for (UIButton* b : view->findChildren<UIButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Every button, hidden or not, is stamped with this row's adcode, since cells are reused
        // for other items.
        b->setProperty(kAdcodeProperty, item.adcode);
        const int tag = b->tag();
        b->setVisible(tag >= 0 && tag < 3 && show[tag]);
        // Visibility is checked relative to the holder, so the test works while the cell itself is
        // not shown.
        if (b->isVisibleTo(view)) visible.append(b);
    }
    std::sort(visible.begin(), visible.end(), [](UIButton* a, UIButton* b) { return a->tag() < b->tag(); });
    // E.g. two visible buttons in the 90-wide holder: left = (90 − 60) / 2 = 15, so they sit at x
    // 15 and 45.
    const int left = (view->width() - 30 * static_cast<int>(visible.size())) / 2;   // centred
    for (int i = 0; i < visible.size(); ++i) visible.at(i)->move(left + 30 * i, 0);
}

void OfflineDetailViewController::updateCell(UITableViewCell* cell, const OfflineItem& item) {
    updateAccessoryViewForCell(cell, item);
    cell->textLabel()->setText(cellLabelTextForItem(item));
    cell->detailTextLabel()->setText(cellDetailTextForItem(item));
}

// Every copy in every list is replaced, so the table rows and the search see the same state; an
// adcode unknown to the store leaves the lists unchanged.
void OfflineDetailViewController::refreshItem(const QString& adcode) {
    const auto fresh = OfflineMapStore::shared().item(adcode);
    if (!fresh) return;
    auto replace = [&fresh](OfflineItem& item) {
        if (item.adcode == fresh->adcode) item = *fresh;
    };
    if (nationwide) replace(*nationwide);
    for (OfflineItem& m : municipalities) replace(m);
    for (OfflineProvince& p : provinces) {
        replace(p.item);
        for (OfflineItem& c : p.cities) replace(c);
    }
    for (OfflineItem& c : cities) replace(c);
}

void OfflineDetailViewController::updateUIForItem(const OfflineItem& item, const IndexPath& indexPath) {
    if (!tableView) return;
    refreshItem(item.adcode);   // its state comes from the store; the other rows' did not change
    QList<IndexPath> rows{indexPath};
    // A province's own package changes the look of its cities' rows too.
    if (indexPath.section >= kTitledSections && indexPath.row == 0) {
        const int p = indexPath.section - kTitledSections;
        // City rows exist only in an expanded province, so in a collapsed one only row 0 is
        // reloaded.
        if (p < provinces.size() && _expandedSections.value(indexPath.section))
            for (int c = 0; c < provinces.at(p).cities.size(); ++c) rows.append(IndexPath{indexPath.section, c + 1});
    }
    tableView->reloadRowsAtIndexPaths(rows);
}

// ---------------------------------------------------------------- table

int OfflineDetailViewController::numberOfSectionsInTableView(UITableView*) {
    return kTitledSections + static_cast<int>(provinces.size());
}

int OfflineDetailViewController::numberOfRowsInSection(UITableView*, int section) {
    if (section == 0) return nationwide ? 1 : 0;
    if (section == 1) return static_cast<int>(municipalities.size());
    // The 省份 section has no rows; it only heads the province sections below it.
    if (section == 2) return 0;
    const int p = section - kTitledSections;
    if (p < 0 || p >= provinces.size()) return 0;
    // A collapsed province has no rows, not even its own package row; an expanded one has that row
    // plus one per city.
    return _expandedSections.value(section) ? 1 + static_cast<int>(provinces.at(p).cities.size()) : 0;
}

UITableViewCell* OfflineDetailViewController::cellForRowAtIndexPath(UITableView* table, const IndexPath& indexPath) {
    // New cells get the subtitle style, no selection highlight and their accessory view once;
    // reused cells keep these and are reconfigured below.
    UITableViewCell* cell = table->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = new UITableViewCell(UITableViewCell::Style::Subtitle, kCellId);
        cell->setSelectionStyle(UITableViewCell::SelectionStyle::None);
        cell->setAccessoryView(accessoryView());
    }
    // Text and buttons are rewritten on every call, since a dequeued cell may have shown another
    // item.
    if (const auto item = itemForIndexPath(indexPath)) updateCell(cell, *item);
    return cell;
}

// 22 for the three titled sections, 42 for the collapsible province headers.
double OfflineDetailViewController::heightForHeaderInSection(UITableView*, int section) {
    return section < kTitledSections ? kTitledHeaderHeight : kProvinceHeaderHeight;
}

QWidget* OfflineDetailViewController::viewForHeaderInSection(UITableView* table, int section) {
    if (section < kTitledSections) {
        // A new label on every call, indented by two spaces.
        auto* header = new QLabel(QStringLiteral("  ") + sectionTitles.value(section));
        header->setTextFormat(Qt::PlainText);
        header->setStyleSheet(QStringLiteral("background: #D3D3D3; color: %1;").arg(ui::palette::css(ui::palette::primaryText)));
        header->setFixedHeight(static_cast<int>(kTitledHeaderHeight));
        return header;
    }
    const int p = section - kTitledSections;
    // Takes the table's width when a table is given, else the screen's; the header starts open or
    // closed from the section's flag.
    auto* header = new MAHeaderView(QRect(0, 0, table ? table->width() : width(), static_cast<int>(kProvinceHeaderHeight)),
                                    _expandedSections.value(section) != 0);
    header->setText(p < provinces.size() ? provinces.at(p).item.name : QString());
    // The header reports its own section back through headerView.
    header->section = section;
    header->delegate = this;
    return header;
}

void OfflineDetailViewController::willDisplayCell(UITableView*, UITableViewCell* cell, const IndexPath& indexPath) {
    // The titled sections' rows are white, the province rows light grey.
    cell->setBackgroundColor(indexPath.section < kTitledSections ? QColor(Qt::white) : QColor(0xF4, 0xF4, 0xF4));
}

// Section numbers outside the flags are ignored. The flag is stored before the section reloads, so
// numberOfRowsInSection then gives 0, or 1 plus the city count.
void OfflineDetailViewController::headerView(MAHeaderView*, qint64 section, bool expanded) {
    if (section < 0 || section >= _expandedSections.size()) return;
    _expandedSections[static_cast<int>(section)] = expanded ? 1 : 0;
    if (tableView) tableView->reloadSections({static_cast<int>(section)});
}
