#pragma once
// The stop screen: the lines serving one stop, one section each, with their live arrival at
// the stop (command 145) refreshed while the screen is shown. A line can be followed at the
// stop, turned to its other direction, or opened: on a new line screen (canQueryRealtime), or
// handed back to the line screen that opened this one ("changeQueryParam"). With nearby stops
// from the opener, "不在 %@ ?" moves to another of them.
//
// Opened with busLineQueryParam (the stop's name), or NFCTagID (showType 2: the stop found by
// its identifier, command 28). A screen of another folder opening it through the screen factory
// puts these in intent: "busLineQueryParam" (a BusLineQueryParam), "NFCTagID" (text),
// "showType" (number), "canQueryRealtime" (Boolean).
//
// Main thread only. One refresh timer, a child of the screen, only while it is shown and its
// lines are known; no live request goes out before. One request at a time; a stop change moves
// a generation on so replies for the earlier stop are dropped. Live refresh failures are silent.
#include "platform/Notification.h"
#include "platform/Timer.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/BusLineQueryParam.h"
#include "protocol/HttpProcessorDelegate.h"
#include "protocol/Merchant.h"
#include "query/StationLinesModel.h"
#include "shell/BaseUIViewController.h"

#include <QLabel>
#include <QList>
#include <QPointer>

class HttpProcessor;
class UIButton;

class StationResultViewController : public BaseUIViewController,
                                    public UITableViewDataSource,
                                    public HttpProcessorDelegate {
    Q_OBJECT
public:
    explicit StationResultViewController(QWidget* parent = nullptr);
    ~StationResultViewController() override;

    // --- set by the opener
    BusLineQueryParam busLineQueryParam;
    QString NFCTagID;
    qint64 showType = 0;          // 2: by stop identifier
    bool canQueryRealtime = false;
    QList<Merchant> nearStations; // nearby stops (poix longitude, poiy latitude, device coordinates)
    bool isNeedDoFilter = false;

    // --- state
    RouteRTimeInfoVector routeRTimeInfoVector;
    QPointer<Timer> timer;
    [[nodiscard]] const StationLinesModel& model() const { return m_model; }
    [[nodiscard]] const BusLineQueryResultVer2& allLines() const { return m_model.allLines(); }
    [[nodiscard]] const BusLineQueryResultVer2& tmpLines() const { return m_model.tmpLines(); }
    [[nodiscard]] const BusLineDirectionVector& tmpBldv() const { return m_model.tmpBldv(); }
    [[nodiscard]] const QHash<QString, RTimeLineObj>& rtimeDictionary() const { return m_model.rtimeDictionary(); }
    [[nodiscard]] bool isRequestInFlight() const { return !m_request.isNull(); }

    // --- views
    QPointer<UITableView> stationResultTable;
    QPointer<QLabel> titleLabel;
    QString hiddenStation;
    QPointer<UIButton> notAtStationButton;
    QPointer<QWidget> notAtStationView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void startQueryNFCTagID();
    void startQueryRouteByStation();
    void startReadRealtime();
    void readRTimeBus();
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;

    // --- actions (section = the button's tag)
    bool changeRouteDirectionAction(int section);
    void switchAction(int section);
    void addOrRemoveFavWithRouteNumberAction(int section);
    bool addFavWithRouteNumber(const QString& routeNumber, const QString& direction, const QString& from,
                               const QString& to, const QString& stationName);
    void notAtStationAction();
    void handleSwipeFrom(int section);
    void handleTapGesture() {}
    // The nearby stops other than this one, nearest first: {name, whole metres}.
    [[nodiscard]] QList<QPair<QString, qint64>> nearStationsByDistance() const;

    // --- table
    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override { return 1; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return 80.0; }
    double heightForHeaderInSection(UITableView* tableView, int section) override { return 8.0; }
    double heightForFooterInSection(UITableView* tableView, int section) override { return 0.1f; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildViews();
    void layoutViews();
    void stopTimer();
    void cancelRequest();
    void showProgress();
    void hideProgress();
    void send(const ISerializeObject& record, int32_t command);   // a record that does not encode fails like a request
    void orderResult(const BusLineQueryResultVer2& reply);
    void updateTitle();

    StationLinesModel m_model;
    QPointer<HttpProcessor> m_request;
    quint64 m_generation = 0;
    bool m_linesKnown = false;
    bool m_showsProgress = false;   // the progress indicator on show is this screen's
};
