/*
 * Runs the search screen, which matches typed text against the app's local route and station lists
 * and, in place mode, queries the map POI search page by page once typing pauses. searchResult
 * holds Items, each a kind plus an index into m_local's lists or into m_places, and the table
 * draws its rows from it. Selecting a row either opens that line, stop or place and posts a
 * history entry, or, when goToType is 1, sends a point back through a notification. Stops are
 * first resolved to coordinates by an HTTP nearby search. keywords, currentPage and m_loadingPage
 * make sure only replies for the current text and page are used.
 */
#include "query/CommonQueryViewController.h"

#include "platform/GPSAdjust.h"
#include "platform/Log.h"
#include "platform/MapSearch.h"
#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIInfiniteScrolling.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITabBarController.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "protocol/MerchantVector.h"
#include "protocol/SearchPoiParam.h"
#include "query/CommonQueryItemViewCell.h"
#include "query/QueryHistory.h"
#include "query/QueryOpeners.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenNames.h"

#include <QPointF>

namespace {
// Index of the tab that the map button selects after the stack is popped.
constexpr int kMapTab = 2;
// Text of the long toast shown when the stop lookup fails.
const QString kReadFailed = QStringLiteral("数据读取失败,请稍候再试...");

// Builds a route row's second line from the route number and its destination, joined by "开往".
QString routeSubtitle(const LocalRouteObj& r) { return QStringLiteral("%1 开往 %2").arg(r.routeNumber, r.to); }
}  // namespace

CommonQueryViewController::CommonQueryViewController(QWidget* parent) : BaseUIViewController(parent) {}

// Cancels a stop lookup still in flight and clears isAddFav, as goBackAction and rightButtonAction
// also do.
CommonQueryViewController::~CommonQueryViewController() {
    if (m_resolve) m_resolve->cancel();
    if (AppDelegate* app = AppDelegate::app()) app->isAddFav = false;
}

// Picks the hint by searchType: 1 lines, 2 stops, 3 places, 4 stops or places, and any other value
// all three.
QString CommonQueryViewController::placeholder() const {
    switch (searchType) {
    case 1: return QStringLiteral("请输入线路");
    case 2: return QStringLiteral("请输入站点");
    case 3: return QStringLiteral("请输入地点");
    case 4: return QStringLiteral("请输入站点或地点");
    default: return QStringLiteral("请输入线路、站点或地点");
    }
}

// ---------------------------------------------------------------- lifecycle

void CommonQueryViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // An opener of another folder (the favourites tab) sets the mode through the screen factory.
    if (intent.contains(SearchIntent::kSearchType)) searchType = intent.value(SearchIntent::kSearchType).toLongLong();
    // goToType 1 makes a selection choose a point for the query home instead of opening the item.
    if (intent.contains(SearchIntent::kGoToType)) goToType = intent.value(SearchIntent::kGoToType).toLongLong();
    // Built before the search bar exists, so the first keystroke already has lists to match
    // against.
    rebuildLocalIndex();
    // When the local lists change, the index is rebuilt. Once the search bar exists, its current
    // text is matched again and the place rows are kept.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("localListsChanged"), [this](const Notification&) {
        rebuildLocalIndex();
        // Indices into the old lists no longer hold: the rows are matched again.
        if (searchBar) showLocalMatches(searchBar->text());
    });

    searchBar = new UISearchBar();
    searchBar->setPlaceholderText(placeholder());
    searchBar->setSearchDelegate(this);
    navigationItem()->setTitleView(searchBar);
    UIBarButtonItem map = UIBarButtonItem::withImage(QStringLiteral("icon_location"), QString(), [this] { rightButtonAction(); });
    map.objectName = QStringLiteral("mapButton");
    map.size = QSize(36, 36);
    navigationItem()->setRightBarButtonItem(map);

    searchResultTableView = new UITableView(this);
    searchResultTableView->setObjectName(QStringLiteral("searchResultTableView"));
    searchResultTableView->setGeometry(rect());
    searchResultTableView->setDataSource(this);
    searchResultTableView->setDelegate(this);
    // Reaching the end of the table asks for the next place page. nextPlacePage stops the spinner
    // when there is nothing to fetch.
    UIInfiniteScrolling::addInfiniteScrollingWithActionHandler(searchResultTableView, [this] { nextPlacePage(); });
}

void CommonQueryViewController::viewDidAppear(bool animated) {
    BaseUIViewController::viewDidAppear(animated);
    // Once shown with its search field in the navigation bar: typing goes there at once.
    if (searchBar) searchBar->becomeFirstResponder();
}

void CommonQueryViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    // Keeps the table filling the whole screen after every resize.
    if (searchResultTableView) searchResultTableView->setGeometry(rect());
}

void CommonQueryViewController::goBackAction() {
    BaseUIViewController::goBackAction();
    // Leaving through back also clears the add-favourite flag.
    if (AppDelegate* app = AppDelegate::app()) app->isAddFav = false;
}

// Clears the flag, pops the whole stack without animation, then selects the map tab if the stack
// sits in a tab bar.
void CommonQueryViewController::rightButtonAction() {
    if (AppDelegate* app = AppDelegate::app()) app->isAddFav = false;
    UINavigationController* nav = navigationController();
    if (!nav) return;
    UITabBarController* tabs = nav->tabBarController();
    nav->popToRootViewControllerAnimated(false);   // this screen goes with it
    if (tabs) tabs->setSelectedIndex(kMapTab);
}

void CommonQueryViewController::reloadData() {
    if (searchResultTableView) searchResultTableView->reloadData();
}

// Copies the app's current route and station lists into m_local, or empty lists when there is no
// app.
void CommonQueryViewController::rebuildLocalIndex() {
    const AppDelegate* app = AppDelegate::app();
    if (app)
        m_local.setLists(app->localRoutes, app->localStations);
    else
        m_local.setLists({}, {});
}

// ---------------------------------------------------------------- search

QList<CommonQueryViewController::Item> CommonQueryViewController::searchRoute(const QString& text) const {
    // Wraps each index matched by m_local as a Route item; the indices point into
    // m_local.routes().
    QList<Item> items;
    const QList<int> found = m_local.searchRoute(text);
    items.reserve(found.size());
    for (int i : found) items.append(Item{Item::Kind::Route, i});
    return items;
}

QList<CommonQueryViewController::Item> CommonQueryViewController::searchStation(const QString& text) const {
    QList<Item> items;
    const QList<int> found = m_local.searchStation(text);
    items.reserve(found.size());
    for (int i : found) items.append(Item{Item::Kind::Station, i});
    return items;
}

// Matches local lines and stops again for text while keeping the place rows already fetched, in
// the order lines, stops, places. Place items keep their indices, because m_places is left
// untouched.
void CommonQueryViewController::showLocalMatches(const QString& text) {
    QList<Item> places;
    for (const Item& item : std::as_const(searchResult))
        if (item.kind == Item::Kind::Place) places.append(item);
    searchResult.clear();
    if (searchesLines()) searchResult.append(searchRoute(text));
    if (searchesStations()) searchResult.append(searchStation(text));
    searchResult.append(places);
    reloadData();
}

// Every change of text rebuilds the rows: local matches appear at once, and the place search
// starts over.
void CommonQueryViewController::searchBarTextDidChange(UISearchBar*, const QString& searchText) {
    searchResult.clear();
    // The bounded text serves both local matching and keywords, and replies are compared against
    // keywords.
    const QString text = LocalSearch::bounded(searchText);
    if (!text.isEmpty()) {
        if (searchesLines()) searchResult = searchRoute(text);
        if (searchesStations()) searchResult.append(searchStation(text));
    }
    reloadData();

    // A new text: earlier place pages and replies no longer count.
    keywords = searchesPlaces() ? text : QString();
    // Paging restarts at page 1 with nothing shown. Clearing m_loadingPage lets the new text's
    // request start at once.
    currentPage = 1;
    m_placesShown = 0;
    m_places.clear();
    m_hasMore = false;
    m_loadingPage = false;
    // A spinner still running from the previous text is stopped.
    if (auto* more = UIInfiniteScrolling::of(searchResultTableView)) more->stopAnimating();
    // The pause timer from the previous keystroke is cancelled, so only the last text of a burst
    // of typing is searched.
    if (m_pause) m_pause->invalidate();
    if (keywords.isEmpty()) return;
    // Asked once the typing pauses.
    m_pause = Timer::scheduledTimer(this, kTypingPause, false, [this] { searchPlace(keywords); });
}

// Asks for page currentPage of kPageSize places for text in the current city. It does nothing
// without a search object, with empty text, or past MapSearch::kMaxPage. Only the reply advances
// currentPage.
void CommonQueryViewController::searchPlace(const QString& text) {
    const AppDelegate* app = AppDelegate::app();
    if (!search || text.isEmpty() || currentPage > MapSearch::kMaxPage) return;
    AMapPOIKeywordsSearchRequest request;
    request.keywords = text;
    // The city name comes from the app's current city, and is empty when there is no app.
    request.city = app ? app->currentCity.value(QStringLiteral("cityname")).toString() : QString();
    request.offset = kPageSize;
    request.page = static_cast<int>(currentPage);
    request.requireExtension = true;
    // Marks a page as in flight, so nextPlacePage waits until a reply or failure arrives before
    // asking again.
    m_loadingPage = true;
    ++m_placeSearches;
    search->setDelegate(this);
    search->AMapPOIKeywordsSearch(request);
}

// Called by infinite scrolling. With no keywords, no further page or a page already loading, it
// only stops the spinner.
void CommonQueryViewController::nextPlacePage() {
    auto* more = UIInfiniteScrolling::of(searchResultTableView);
    if (keywords.isEmpty() || !m_hasMore || m_loadingPage) {
        if (more) more->stopAnimating();
        return;
    }
    searchPlace(keywords);
}

void CommonQueryViewController::onPOISearchDone(const AMapPOISearchBaseRequest& request, const AMapPOISearchResponse& response) {
    // Only the page awaited of the text shown: an older text or a page already in is dropped.
    if (request.keywords != keywords || request.page != currentPage) return;
    m_loadingPage = false;
    // Each place goes into m_places, and a Place row holding its index there is appended, keeping
    // the two in step. With 20 places stored, the next reply's first place gets index 20.
    for (const AMapPOI& poi : response.pois) {
        searchResult.append(Item{Item::Kind::Place, static_cast<int>(m_places.size())});
        m_places.append(poi);
    }
    m_placesShown += static_cast<int>(response.pois.size());
    // More pages remain only if this page was non-empty, fewer places have been shown than the
    // reply's count, and the page limit is not reached. With 20 places per page and a count of 45,
    // 40 are shown after page 2, so page 3 may follow.
    m_hasMore = !response.pois.isEmpty() && m_placesShown < response.count && currentPage < MapSearch::kMaxPage;
    // Advancing here makes a late duplicate of this page fail the page check above.
    ++currentPage;
    reloadData();
    if (auto* more = UIInfiniteScrolling::of(searchResultTableView)) more->stopAnimating();
}

// Logs a blank line and the error, then unblocks paging. currentPage is left unchanged, so while
// m_hasMore holds, the next scroll asks for the same page again.
void CommonQueryViewController::searchRequestDidFail(const QString& error) {
    Log::line(QString());
    Log::line(error);
    m_loadingPage = false;
    if (auto* more = UIInfiniteScrolling::of(searchResultTableView)) more->stopAnimating();
}

// ---------------------------------------------------------------- table

int CommonQueryViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(searchResult.size()); }

// Reuses a queued cell or makes a new one. A row past the end of searchResult gets the cell
// unfilled.
UITableViewCell* CommonQueryViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<CommonQueryItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QLatin1String(CommonQueryItemViewCell::kReuseIdentifier)));
    if (!cell) cell = new CommonQueryItemViewCell();
    if (indexPath.row >= searchResult.size()) return cell;
    const Item& item = searchResult[indexPath.row];
    switch (item.kind) {
    case Item::Kind::Route: {
        // Route indices point into m_local.routes(); the row shows the number and the route
        // subtitle.
        const LocalRouteObj& r = m_local.routes()[item.index];
        cell->setItem(QStringLiteral("tips_route"), r.routeNumber, routeSubtitle(r));
        break;
    }
    case Item::Kind::Station:
        // Stops have no second line, so the name sits in the middle of the row.
        cell->setItem(QStringLiteral("tips_bus"), m_local.stations()[item.index].stationName, QString());
        break;
    case Item::Kind::Place:
        // Place rows show the POI's name over its address.
        cell->setItem(QStringLiteral("tips_nearby"), m_places[item.index].name, m_places[item.index].address);
        break;
    }
    return cell;
}

// Deselects at once; goToType 1 hands the item to chooseForField, and any other value opens it.
void CommonQueryViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= searchResult.size()) return;
    const Item item = searchResult[indexPath.row];
    if (goToType == 1)
        chooseForField(item);
    else
        openItem(item);
}

// Opens the line, stop or place screen and builds its history entry. The entry is posted as
// historyObserver only when the opener reports success.
void CommonQueryViewController::openItem(const Item& item) {
    UINavigationController* nav = navigationController();
    QVariantMap entry;
    bool opened = false;
    switch (item.kind) {
    case Item::Kind::Route: {
        const LocalRouteObj r = m_local.routes()[item.index];
        opened = QueryOpeners::openLine(nav, r.routeNumber, r.upperOrDown);
        entry = QueryHistory::lineEntry(r.routeNumber, r.upperOrDown, r.to);
        break;
    }
    case Item::Kind::Station: {
        const QString name = m_local.stations()[item.index].stationName;
        opened = QueryOpeners::openStation(nav, name);
        entry = QueryHistory::stationEntry(name);
        break;
    }
    case Item::Kind::Place: {
        const AMapPOI place = m_places[item.index];
        const CLLocationCoordinate2D& at = place.location;
        // Coordinates are passed as %f texts with six decimals, so 31.2 becomes "31.200000".
        opened = QueryOpeners::openPlace(nav, place.name, QString::asprintf("%f", at.latitude),
                                         QString::asprintf("%f", at.longitude));
        entry = QueryHistory::placeEntry(place.name, at.latitude, at.longitude);
        break;
    }
    }
    if (opened) NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("historyObserver"), entry);
}

// ---------------------------------------------------------------- a point for the query home

void CommonQueryViewController::chooseForField(const Item& item) {
    if (item.kind == Item::Kind::Place) {
        const AMapPOI& place = m_places[item.index];
        postPoint(place.name, place.location.latitude, place.location.longitude);
    } else if (item.kind == Item::Kind::Station) {
        resolveStation(m_local.stations()[item.index].stationName);
    }
}

// Posts receviceText with name, lat and lng as %f texts and startEndTag as decimal text, so a tag
// of 2 goes as "2". Then it leaves this screen.
void CommonQueryViewController::postPoint(const QString& name, double lat, double lng) {
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("receviceText"), QVariantMap{{QStringLiteral("name"), name},
                                                    {QStringLiteral("lat"), QString::asprintf("%f", lat)},
                                                    {QStringLiteral("lng"), QString::asprintf("%f", lng)},
                                                    {QStringLiteral("tag"), QString::asprintf("%lld", startEndTag)}});
    goBackAction();
}

// Asks the nearby search for one bus stop by that name in the current city. It is ignored with no
// app or while a lookup is pending, so at most one lookup is in flight.
void CommonQueryViewController::resolveStation(const QString& name) {
    const AppDelegate* app = AppDelegate::app();
    if (!app || m_resolve) return;
    SearchPoiParam param;
    param.citycode = app->currentCity.value(QStringLiteral("citycode")).toString();
    param.keyword = name;
    param.searchtype = QStringLiteral("公交站");
    param.perpage_count = 1;
    param.page_index = 1;
    auto* processor = new HttpProcessor(param, CommandType::kNearbySearch, this);
    processor->expectReply<MerchantVector>();
    // The asked name rides on the processor, so the reply can be checked against it.
    processor->setRequestParam(name);
    // Marks the lookup as pending; replies from any other processor are ignored.
    m_resolve = processor;
    processor->beginRequest();
}

void CommonQueryViewController::HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t, HttpProcessor* processor) {
    // Only the pending lookup's reply counts, and clearing m_resolve lets a new lookup start.
    if (processor != m_resolve) return;
    m_resolve = nullptr;
    const QString name = processor->requestParam().toString();
    const MerchantVector* reply = processor->reply<MerchantVector>();
    if (reply) {
        for (const Merchant& m : reply->items) {
            bool okX = false, okY = false;
            const double lng = m.poix.toDouble(&okX);
            const double lat = m.poiy.toDouble(&okY);
            // Takes the first result whose trimmed name equals the asked name and whose poix and
            // poiy both parse and are not both zero. poix is longitude and poiy is latitude.
            if (m.name.trimmed() != name || !okX || !okY || (lat == 0.0 && lng == 0.0)) continue;
            // Device coordinates from the bus server; points are map coordinates.
            const QPointF map = GPSAdjust::adjust(QPointF(lng, lat));
            // postPoint takes latitude first, hence the y value and then the x value.
            postPoint(name, map.y(), map.x());
            return;
        }
    }
    // When no result qualifies, a short toast reports that the stop's position was not found.
    Toast::show(this, QStringLiteral("未找到该站点的位置"), Toast::kShort);
}

// Clears the pending lookup, logs the failure reason, and shows kReadFailed as a long toast.
void CommonQueryViewController::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    if (processor != m_resolve) return;
    m_resolve = nullptr;
    Log::line(QStringLiteral("stop position: %1").arg(QString::fromLatin1(toString(reply.failure))));
    Toast::show(this, kReadFailed, Toast::kLong);
}
