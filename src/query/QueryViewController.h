#pragma once
// The query home (the query tab): from and to fields with a swap button and the query button
// that opens the plan list; a search field that opens the search screen; the nearest-stops
// button (command 130 around the user, positions in device coordinates) that opens the stop
// screen of the nearest stop; the query history of the current city (tap reopens, long press
// deletes, the dustbin clears); the big-banner slot; the bracelet top-up entry "手环充值" for
// the cities that offer it (code starting "079").
//
// The from field is filled with "我的位置" when a position arrives and the field is blank
// (the screen base posts "receviceText"). Points are map coordinates; "我的位置" and
// "当前位置" stand for the user's position until the query button replaces them.
//
// Main thread only. The nearest-stops request is held weakly and cancelled when the screen
// goes; its animation timer is a child of the screen.
#include "platform/Notification.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/HttpProcessorDelegate.h"
#include "shell/BaseUIViewController.h"

#include <QLabel>
#include <QPointer>
#include <QVariantMap>

class HttpProcessor;
class UIButton;
class UIImageView;
class UITextField;

class QueryViewController : public BaseUIViewController, public UITableViewDataSource, public HttpProcessorDelegate {
    Q_OBJECT
public:
    static constexpr char kMyPosition[] = "我的位置";
    static constexpr char kCurrentPosition[] = "当前位置";
    static constexpr int kNearRadius = 3000;
    static constexpr int kNearPageSize = 20;

    explicit QueryViewController(QWidget* parent = nullptr);
    ~QueryViewController() override;

    // --- properties
    QVariantMap startParam;   // point dictionaries ("name", "lat", "lng")
    QVariantMap endParam;
    QPointer<QLabel> titleLabel;
    qint64 tag = 0;

    // --- views
    QPointer<QWidget> changeQueryUIView;   // the from/to box
    QPointer<UIButton> queryButton, fromButton, toButton, changeStartEnd;
    QPointer<UITextField> touchTextField, fromTextField, toTextField;
    QPointer<UIButton> touchActionButton, dustbinButton, nearStationButton, chargeButton;
    QPointer<UITableView> queryHistoryTable;
    QPointer<QWidget> queryView, adView, historyView;
    QPointer<UIButton> exceptionButton;   // the city's service notice; a tap: handleTapGesture
    QPointer<UIImageView> xinhaoImageView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void commonNotificationAction(const Notification& notification) override;
    [[nodiscard]] bool wantsMyPositionAsStart() const override;

    // --- actions
    void fromButtonAction();
    void toButtonAction();
    void touchTextFieldAction();
    void changeStartEndAction();
    void setFromTextValue(const QString& text);
    [[nodiscard]] QString getFromTextValue() const;
    void changeQueryAction();
    void searchNearStationsAction() { searchNearStations(); }
    void searchNearStations();
    void dustbinAction();
    void gestureLongPress(QPoint point);
    // The notice under the banner: opens the exception item, or the city choice without one.
    void handleTapGesture();
    void chargeAction();
    void reloadHistory();
    // Deletes the history entry of a row after "是" (as the long press asks).
    void deleteHistoryRow(int row);
    [[nodiscard]] bool offersCharge() const;
    [[nodiscard]] bool isRequestInFlight() const { return !m_request.isNull(); }

    // --- bus server
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;

    // --- table
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return 44.0; }
    double heightForHeaderInSection(UITableView* tableView, int section) override { return 0.0; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

    // The user's position as a point (map coordinates, "%f"); empty without a position.
    [[nodiscard]] static QVariantMap userPositionPoint(const QString& name);
    [[nodiscard]] static bool isMyPositionName(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildViews();
    void layoutViews();
    void showPoint(const QVariantMap& point, bool start);
    void startXinHaoAnimation(bool on);
    void endNearSearch();
    void showBanner();
    void toast(const QString& text, double seconds);
    // AppDelegate's start and end points from these, "我的位置" and "当前位置" replaced by the
    // user's position; false (nothing set) without a position.
    bool setQueryPoints(QVariantMap start, QVariantMap end);

    QPointer<HttpProcessor> m_request;
    bool m_showsProgress = false;
};
