#pragma once
// The plan detail: the steps of one plan from the start point to the end point (the walk to
// the first stop, each line ridden with its first and last bus, distance, time and nearest
// bus, the change stop, the end point), a header saying which plan of how many is shown, swipes
// (or the header's arrows) to the neighbouring plans of the list, a live refresh of the lines'
// nearest buses (command 146) while shown, and the plan on the map screen ("换乘地图").
//
// Opened with dataList (the plan rows of the plan list) and detail_Transfer_Index, and in
// intent "startPoint" and "endPoint" (point dictionaries, map coordinates; without them the
// application object's). Row dictionaries: "ListItemType" "0" start, "1" end, "2" a line,
// "3" the change stop; "Lat"/"Lng" are map coordinates.
//
// Main thread only. One refresh timer, a child of the screen, only while it is shown; a
// swipe moves a generation on so a reply for the plan left is dropped; refresh failures are
// silent and clear the live reply.
#include "platform/Timer.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/HttpProcessorDelegate.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "protocol/Transfer.h"
#include "protocol/WalkStationParamObj.h"
#include "shell/BaseUIViewController.h"

#include <QLabel>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class HttpProcessor;
class ZhanZhanResultDetailItemViewCell;
class UIButton;

class ZhanZhanResultDetailViewController : public BaseUIViewController,
                                           public UITableViewDataSource,
                                           public HttpProcessorDelegate {
    Q_OBJECT
public:
    static constexpr char kStartPoint[] = "0";
    static constexpr char kEndPoint[] = "1";
    static constexpr char kBusRoute[] = "2";
    static constexpr char kHcStation[] = "3";
    // Swipe directions: the finger moving right shows the previous plan, left the next.
    enum class Swipe { Right, Left };

    explicit ZhanZhanResultDetailViewController(QWidget* parent = nullptr);
    ~ZhanZhanResultDetailViewController() override;

    // --- set by the opener
    QVariantList dataList;
    qint64 detail_Transfer_Index = 0;

    // --- state
    QVariantList allDataList;
    std::optional<Transfer> ti;
    std::optional<WalkStationParamObj> walkStationParam;
    QString startPointName, startPointLat, startPointLng;
    QString endPointName, endPointLat, endPointLng;
    QPointer<Timer> timer;
    std::optional<RouteRTimeInfoVector> routeRTimeInfoVector;
    [[nodiscard]] bool isRequestInFlight() const { return !m_request.isNull(); }

    // --- views
    QPointer<QWidget> selectorView;
    QPointer<QWidget> topView;
    QPointer<QLabel> fanganLabel, huanchengLabel, commentsLabel, startPointNameLabel, endPointNameLabel;
    QPointer<UITableView> detailTableView;
    QPointer<UIButton> previousButton, nextButton, transferDetailButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void refreshListData();
    [[nodiscard]] QVariantList getStartCommentsData() const;
    [[nodiscard]] QVariantList getStartDetailData() const;
    [[nodiscard]] QVariantList getHcCommentsData() const;
    [[nodiscard]] QVariantList getHcDetailData() const;
    [[nodiscard]] QVariantList getEndCommentsData() const;
    static QVariantMap& getSetMapNullData(QVariantMap& row);
    void initTimerAndFire();
    void readRTimeBus();
    void handleSwipeFrom(Swipe direction);
    void showInMapAction();
    void showTransferDetail();
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The rows of one line ridden: from boarding at order 'from' to leaving at 'to'.
    [[nodiscard]] QVariantMap lineRow(const QString& route, const QString& direction, const QString& board,
                                      int fromOrder, int toOrder, const QString& leave, qint64 walkAfter,
                                      const QString& begin, const QString& end, const QString& metres,
                                      const QString& minutes, const QString& comments, const QString& chengZuo,
                                      const QString& terminus) const;
    [[nodiscard]] QString nearestBusText(const QString& route, const QString& direction, const QString& station) const;
    void openMap(const std::optional<std::pair<double, double>>& focus);
    void buildViews();
    void layoutViews();
    void stopTimer();
    void cancelRequest();

    QPointer<HttpProcessor> m_request;
    QPointer<ZhanZhanResultDetailItemViewCell> m_measure;   // a hidden row that measures the rows' heights
    quint64 m_generation = 0;
};
