#pragma once
// The favourites tab ("关注"): the followed lines at stops ("站牌") with their nearest and next
// bus, refreshed (command 146) on the refresh interval while the tab is shown (no timer for
// "手动刷新": once on each showing), and the followed journeys ("换乘"). A line's switch leaves
// it out of the refresh. Rows can be moved up and deleted while editing (the bar's right
// button); each change rewrites the city's "%@-fav-route" or "%@-fav-tran" at once. A row opens
// the line screen, or the plans of the journey ("ZhanZhanResultViewController" through the
// screen factory). The add button picks a new line through the search screen
// ("CommonQueryViewController", lines only) with AppDelegate::isAddFav set, or, on the
// journeys, goes to the query tab.
//
// Main thread only. One refresh timer, a child of the screen, only while it is shown; one live
// request at a time; replies of a request made before the followed lines changed are dropped;
// a failed refresh changes nothing on screen.
#include "platform/Timer.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/BusLineDirectionVector.h"
#include "protocol/HttpProcessorDelegate.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "shell/BaseUIViewController.h"
#include "shell/RTimeLineObj.h"

#include <QHash>
#include <QPointer>
#include <QSet>

class HttpProcessor;
class UIButton;

class FavViewController : public BaseUIViewController, public UITableViewDataSource, public HttpProcessorDelegate {
    Q_OBJECT
public:
    enum Segment { Lines = 0, Journeys = 1 };
    static constexpr int kQueryTab = 1;

    explicit FavViewController(QWidget* parent = nullptr);
    ~FavViewController() override;

    // --- state
    BusLineDirectionVector busLineDirectionVector;   // the switched-on followed lines
    QHash<QString, RTimeLineObj> rtimeDictionary;     // by JourneyRows::rtimeKey
    QHash<QString, bool> openLineFavs;                // switched off: false
    QPointer<Timer> timer;
    [[nodiscard]] bool isRequestInFlight() const { return !m_request.isNull(); }
    [[nodiscard]] int selectedSegment() const { return m_segment; }

    // --- views
    QPointer<UISegmentedControl> segmentView;
    QPointer<QWidget> scView;
    QPointer<UITableView> routeTableView;
    QPointer<UITableView> transTableView;
    QPointer<UIButton> addFavButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void readRTimeBus();
    // A live-arrival reply applied: each followed line's nearest and next bus, rows redrawn.
    void applyRealtime(const RouteRTimeInfoVector& reply);
    void switchAction(int row);
    void segmentChanged(int index);
    void addCollectOrNot();   // editing on and off
    void addFavAction();
    void moveUpAction(UITableView* tableView, int row);
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override {}

    // --- tables
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(UITableView* tableView, int section) override { return 0; }
    bool canEditRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return true; }
    bool canMoveRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return true; }
    QString titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    void commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style, const IndexPath& indexPath) override;
    void moveRowAtIndexPath(UITableView* tableView, const IndexPath& from, const IndexPath& to) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildDirections();
    void startRefresh();
    void stopTimer();
    void cancelRequest();
    void updateEditButton();
    void buildViews();
    void layoutViews();
    [[nodiscard]] static QString keyOf(const QVariantMap& entry);

    QPointer<HttpProcessor> m_request;
    quint64 m_generation = 0;
    int m_segment = Lines;
    bool m_editing = false;
};
