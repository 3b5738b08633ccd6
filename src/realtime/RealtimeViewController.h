#pragma once
// The real-time line screen: one direction of a line (line mode), the line that carries one
// vehicle (bus-number mode, showType 1), or, while AppDelegate::isAddFav is set, the place to
// pick a stop to follow. Its stops are rows; the selected stop gets the tips panel with the
// nearest vehicles and the arrival reminder. It refreshes on the setting "rate" (no timer for
// "手动刷新", rate 0), follows and unfollows stops ("%@-fav-route"), opens the lines at a stop
// and the map through the screen factory, and posts "receviceRealtime" for the map.
//
// Main thread only. One refresh timer at most, a child of the screen, running while the screen
// is shown or its own map is on top of it, stopped when it leaves. One request at a time;
// replies are tagged with a generation that a change of line or direction moves on, so a
// reply for an earlier line is dropped. Failures of timer-driven refreshes are silent.
//
// It takes its line, stop or vehicle from `intent` (LineIntent). Screens opened through the
// factory get their parameters in `intent`:
//   "StationResultViewController": "busLineQueryParam" (BusLineQueryParam with the stop name).
//   "RealtimeMapViewController": "mapType" 1, "rTimeBus" (QList<RTimeBusObj>), "routeNumber",
//     "upperOrDown", "stationNames", "stationLats", "stationLngs" (QStringList, map
//     coordinates), "nihePoints" (QList<PointDouble>), "focusPointLat", "focusPointLng"
//     (double, from single precision) and "selectedStationIndex".
// "receviceRealtime": object QList<RTimeBusObj> (map coordinates, in line order); userInfo
//   "routeNumber", "upperOrDown" and "sender" (this screen, as QObject*).
#include "platform/Notification.h"
#include "platform/Timer.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/BusLineDirectionObj.h"
#include "protocol/BusLineQueryParam.h"
#include "protocol/BusSearchParamObj.h"
#include "protocol/HttpProcessorDelegate.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "realtime/RealtimeLineModel.h"
#include "shell/BaseUIViewController.h"

#include <QLabel>
#include <QPointer>
#include <QVariantMap>

#include <optional>

class HttpProcessor;
class RealtimeItemViewCell;
class UIButton;
class UIImageView;

class RealtimeViewController : public BaseUIViewController, public HttpProcessorDelegate, public UITableViewDataSource {
    Q_OBJECT
public:
    explicit RealtimeViewController(QWidget* parent = nullptr);
    ~RealtimeViewController() override;

    // --- from the opener's intent (LineIntent in shell/ScreenNames.h), read when the view loads
    BusLineDirectionObj busLineDirectionObj;
    BusSearchParamObj busSearchParamObj;
    qint64 showType = 0;   // 1: bus-number mode
    std::optional<BusLineQueryParam> busLineQueryParam;
    QString selectedStationName;   // the stop to select (then the selected one)

    // --- state
    RouteRTimeInfoVector routeRTimeInfoVector;   // the last reply applied
    QPointer<Timer> timer;
    bool goToMap = false;
    [[nodiscard]] const QStringList& names() const { return m_model.names(); }
    [[nodiscard]] const QStringList& lats() const { return m_model.lats(); }
    [[nodiscard]] const QStringList& lngs() const { return m_model.lngs(); }
    [[nodiscard]] const QList<PointDouble>& nihePoints() const { return m_model.nihePoints(); }
    [[nodiscard]] const QList<RTimeBusObj>& rTimeBus() const { return m_model.rTimeBus(); }
    [[nodiscard]] const StationRelatedRouteBeanVector& stationRelatedRouteBeanVector() const { return m_related; }
    [[nodiscard]] std::optional<IndexPath> selectedIndexPath() const;
    [[nodiscard]] const RealtimeLineModel& model() const { return m_model; }
    [[nodiscard]] quint64 generation() const { return m_generation; }
    [[nodiscard]] bool isRequestInFlight() const { return !m_request.isNull(); }

    // --- outlets
    QPointer<UITableView> stationsTable;
    QPointer<QWidget> infoUIView;
    QPointer<QLabel> fromtoLabel, startEndLabel, commonLabel, planLabel, planTextLabel;
    QPointer<UIButton> changeDirectionButton;
    QPointer<QWidget> tipsView, tips1View, tips2View;
    QPointer<QLabel> tipsNoneLabel1;
    QPointer<QLabel> tips1Label1, tips1Label2, tips1Label3, tips1Label4;
    QPointer<QLabel> tips2Label1, tips2Label2, tips2Label3, tips2Label4;
    QPointer<UIImageView> splitHImage;

    // --- lifecycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- requests
    // The timer's refresh: the request of the mode, failures silent. Skipped while one is out.
    void loadRealData();
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;
    void receviceNotification(const Notification& notification);
    // A live-arrival reply payload shown as a timer refresh shows it (no request; a payload
    // that does not decode changes nothing). For replays and measurements.
    void showReplyPayload(const QByteArray& payload);

    // --- actions (row = the button's tag)
    void changeDirectionAction();
    void stationButtonAction(int row);
    void goToMapButtonAction(int row);
    void searchButtonAction(int row) {}
    void favButtonAction(int row);
    void rightButtonAction();
    // The line's other direction: another direction of the line in the local line list, else
    // "0" -> "1", "1" -> "2", "2" -> "1".
    [[nodiscard]] static QString otherDirection(const QString& routeNumber, const QString& upperOrDown);
    // The intent that opens one direction of a line, at stationName when one is given.
    [[nodiscard]] static QVariantMap lineIntent(const QString& routeNumber, const QString& upperOrDown,
                                                const QString& stationName = {});

    // --- tips panel and rows
    void showTips();
    void showTips1(const QVariantMap& bus);
    void showTips2(const QVariantMap& bus);
    [[nodiscard]] static QList<QVariantMap> getNearAndNextBus(const QList<RTimeBusObj>& buses, qint64 stationIndex,
                                                              qint64 limitCount, const QStringList& lats,
                                                              const QStringList& lngs);
    [[nodiscard]] static std::optional<QVariantMap> findNearBus(const QList<RTimeBusObj>& buses, qint64 stationIndex);
    void checkBusInfoForStation(int32_t stationIndex, int32_t* arrived, int32_t* coming) const;
    void showRealtimeInTableViewCell(int order, RealtimeItemViewCell* cell);

    // --- table
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(UITableView* tableView, int section) override { return 0; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Trigger { User, Timer };
    void buildViews();
    void layoutViews();
    void load(Trigger trigger);
    void startTimer();
    void stopTimer();
    void cancelRequest();
    void startNewQuery(const QString& hudText);
    void showProgress(const QString& text);
    void hideProgress();
    void applyReply(const RouteRTimeInfoVector& reply, Trigger trigger);
    void reportFailure(const QString& message, Trigger trigger, bool close);
    void updateInfo();
    void updateReminderButton();
    void checkReminder();
    [[nodiscard]] bool isBusNumberMode() const { return showType == 1; }
    [[nodiscard]] bool isAddFavMode() const;

    RealtimeLineModel m_model;
    StationRelatedRouteBeanVector m_related;
    QPointer<HttpProcessor> m_request;
    quint64 m_generation = 0;
    bool m_loaded = false;             // a reply was applied at least once
    bool m_historyPosted = false;
    bool m_showsProgress = false;      // the progress indicator on show is this screen's
    QString m_wantedStation;           // the stop to select when the stops come
    QPointer<UIViewController> m_stationScreen;   // the stop screen opened from a row
};
