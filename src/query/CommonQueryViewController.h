#pragma once
// The search screen: lines and stops of the city's local lists (LocalSearch) as the user
// types, and places of the map search's keyword search, page by page with endless scrolling.
// A chosen result opens its screen (goToType 0: the line's live screen, the stop screen, the
// place on the map, each also posted as "historyObserver") or goes back to the field that
// asked (goToType 1: "receviceText" with "name", "lat", "lng" in map coordinates and "tag"
// = startEndTag, then back). A stop of the local list has no position: it is looked up first
// (command 130 by name), so a point never goes out without one. The map button goes to the
// map tab.
//
// searchType: 0 lines, stops and places; 1 lines; 2 stops; 3 places; 4 stops and places.
// Every way out (back, the map button, the screen going) clears AppDelegate::isAddFav.
//
// Place search: asked once per pause in typing (kTypingPause), for the bounded text; a reply
// for another text or another page than the one awaited is dropped, so no page is appended
// twice; no page is asked past the last (the reply's count); a failed page keeps what is
// shown. Main thread only; the pause timer is a child of the screen; the stop look-up is held
// weakly and cancelled when the screen goes. The local index follows "localListsChanged".
#include "platform/MapSearchTypes.h"
#include "platform/ui/UISearchBarDelegate.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/HttpProcessorDelegate.h"
#include "query/LocalSearch.h"
#include "shell/BaseUIViewController.h"
#include "shell/PointDouble.h"

#include <QList>
#include <QPointer>
#include <QString>

class HttpProcessor;
class Timer;
class UISearchBar;

class CommonQueryViewController : public BaseUIViewController,
                                  public UITableViewDataSource,
                                  public UISearchBarDelegate,
                                  public HttpProcessorDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;
    static constexpr double kTypingPause = 0.3;

    // One row: a line or stop of the local lists (index into the search's lists) or a place
    // (index into places()). Small, so a keystroke with thousands of rows stays cheap.
    struct Item {
        enum class Kind { Route, Station, Place };
        Kind kind = Kind::Place;
        int index = -1;
    };

    explicit CommonQueryViewController(QWidget* parent = nullptr);
    ~CommonQueryViewController() override;

    // --- set by the opener (or in intent "searchType", "goToType" through the screen factory)
    qint64 searchType = 0;
    qint64 goToType = 0;
    qint64 startEndTag = 0;
    PointDouble defaultCenterPoint;

    // --- state
    QPointer<UISearchBar> searchBar;
    QList<Item> searchResult;
    [[nodiscard]] const QList<AMapPOI>& places() const { return m_places; }
    QString keywords;          // the text of the place search in progress
    qint64 currentPage = 1;    // the page of the place search to ask for next
    QPointer<UITableView> searchResultTableView;
    [[nodiscard]] const LocalSearch& localSearch() const { return m_local; }
    [[nodiscard]] bool hasMorePlaces() const { return m_hasMore; }
    [[nodiscard]] bool isLoadingPlaces() const { return m_loadingPage; }
    [[nodiscard]] bool isRequestInFlight() const { return !m_resolve.isNull(); }
    [[nodiscard]] int placeSearchCount() const { return m_placeSearches; }

    [[nodiscard]] bool searchesLines() const { return searchType == 0 || searchType == 1; }
    [[nodiscard]] bool searchesStations() const { return searchType == 0 || searchType == 2 || searchType == 4; }
    [[nodiscard]] bool searchesPlaces() const { return searchType == 0 || searchType == 3 || searchType == 4; }
    [[nodiscard]] QString placeholder() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void goBackAction() override;
    void rightButtonAction();
    void reloadData();

    // --- search
    void searchBarTextDidChange(UISearchBar* searchBar, const QString& searchText) override;
    [[nodiscard]] QList<Item> searchRoute(const QString& text) const;
    [[nodiscard]] QList<Item> searchStation(const QString& text) const;
    void searchPlace(const QString& text);
    void onPOISearchDone(const AMapPOISearchBaseRequest& request, const AMapPOISearchResponse& response) override;
    void searchRequestDidFail(const QString& error) override;

    // --- table
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return 64.0; }
    double heightForHeaderInSection(UITableView* tableView, int section) override { return 0.1f; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

    // --- the stop look-up (command 130 by name)
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildLocalIndex();
    void showLocalMatches(const QString& text);
    void nextPlacePage();
    void postPoint(const QString& name, double lat, double lng);
    void resolveStation(const QString& name);
    void chooseForField(const Item& item);
    void openItem(const Item& item);

    LocalSearch m_local;
    QList<AMapPOI> m_places;   // the places of the pages shown, in order
    QPointer<Timer> m_pause;
    QPointer<HttpProcessor> m_resolve;
    bool m_hasMore = false;
    bool m_loadingPage = false;
    int m_placesShown = 0;
    int m_placeSearches = 0;
};
