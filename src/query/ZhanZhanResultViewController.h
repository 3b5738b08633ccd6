#pragma once
// The plan list: the journey plans between two points (command 120), plans on one line first,
// each with its lines' live arrivals at the stops where they are boarded (command 146) on the
// refresh interval while the list is shown. The journey can be reversed (never saved to the
// history) and followed or unfollowed ("%@-fav-tran"). A plan opens its detail; a line opens
// its line screen.
//
// Opened with startPoint, endPoint (point dictionaries, map coordinates) and needSaveHistory,
// set directly or through the screen factory in intent: "startPoint", "endPoint" (QVariantMap),
// "needSaveHistory" (bool); with neither point given, the application object's startPoint and
// endPoint (as the query home sets them). The device's own position ("我的位置" with empty coordinates) is
// taken from the application object when the plans are asked for.
//
// The screen keeps its own points: it hands them to the application object's startPoint and
// endPoint (which the map screen reads) each time it appears, so two plan lists on different
// tabs do not take each other's points. A point named by a stop alone is handed on with the
// position the answer gives it (in map coordinates), so the map does not take it for the
// device's own position; history and favourites keep it as it was given.
//
// Main thread only. One refresh timer, a child of the screen, only while it is shown. A new
// query moves a generation on: replies of an earlier query (plans or live arrivals) are
// dropped. A failed query says so once; a failed live tick says nothing.
#include "platform/Timer.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/HttpProcessorDelegate.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "protocol/ZhanZhanSearchResultObj.h"
#include "shell/BaseUIViewController.h"
#include "shell/RTimeLineObj.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class HttpProcessor;
class StationItemViewCell;
class UIButton;
class ZhanZhanResultItemViewCell;

class ZhanZhanResultViewController : public BaseUIViewController,
                                     public UITableViewDataSource,
                                     public HttpProcessorDelegate {
    Q_OBJECT
public:
    explicit ZhanZhanResultViewController(QWidget* parent = nullptr);
    ~ZhanZhanResultViewController() override;

    // --- set by the opener
    QVariantMap startPoint;
    QVariantMap endPoint;
    bool needSaveHistory = false;

    // --- state
    std::optional<ZhanZhanSearchResultObj> zhanZhanSearchResultObj;
    QVariantList dataArray;              // plan rows (JourneyRows)
    bool showRealtime = false;
    QPointer<Timer> timer;
    RouteRTimeInfoVector routeRTimeInfoVector;
    QHash<QString, RTimeLineObj> rtimeDictionary;   // by JourneyRows::rtimeKey
    [[nodiscard]] bool isRequestInFlight() const { return !m_query.isNull() || !m_live.isNull(); }
    [[nodiscard]] bool isFollowed() const;

    // --- views
    QPointer<UITableView> zhanzhanResultTableView;
    QPointer<QLabel> startPointNameLabel;
    QPointer<QLabel> endPointNameLabel;
    QPointer<QWidget> operView;
    QPointer<UIButton> changeTranDirectionButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void showTransfersByStart(const QVariantMap& start, const QVariantMap& end, bool save);
    void changeTranDirectionAction();
    void addCollectOrNot();
    void initTimerAndFire();
    void readRTimeBus();
    // A live-arrival reply applied to the rows of the plans shown.
    void applyRealtime(const RouteRTimeInfoVector& reply);
    // The switch of a line row: the plan's section and its line (0 first, 1 second).
    void switchAction(int section, int line);
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;

    // --- table: one section per plan; row 0 the plan, then one row per line
    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(UITableView* tableView, int section) override { return 0; }
    double heightForFooterInSection(UITableView* tableView, int section) override { return 8.0; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct LineAt {
        QString route, direction, station, ends, begin, end, comments;
    };
    [[nodiscard]] QList<LineAt> linesOf(int section) const;
    void fillLineCell(StationItemViewCell* cell, const IndexPath& indexPath) const;
    void buildViews();
    void layoutViews();
    void updateFollowButton();
    void updatePoints();
    void shareThePoints();
    void locatePoints(const BusProposalReusult& proposal);
    void stopTimer();
    void cancelRequests();
    void hideProgress();

    QSet<QString> m_switchedOff;   // live-arrival keys of the lines switched off
    QPointer<ZhanZhanResultItemViewCell> m_measurePlan;   // hidden rows that measure the rows' heights
    QPointer<StationItemViewCell> m_measureLine;
    QPointer<HttpProcessor> m_query;
    QPointer<HttpProcessor> m_live;
    quint64 m_generation = 0;
    bool m_showsProgress = false;
    QVariantMap m_locatedStart, m_locatedEnd;   // the points as handed on (see above)
};
