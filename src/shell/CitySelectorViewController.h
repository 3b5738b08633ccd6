#pragma once
// The city choice: the cities of the city list, filtered as the person types (name or pinyin
// initials), a button with the located city, and a refresh button that downloads the list
// again behind the progress indicator. A chosen city is saved as selected, the screen pops
// itself and "changeCity" is posted with the city; the launch screen carries out the change.
//
// The indicator shown by refresh is dismissed by the next "reloadCityResult", by leaving the
// screen, or after kRefreshLimit seconds at the latest; the list keeps the filter applied.
// Main thread only; the located-city timer is a child of the screen.
#include "platform/Timer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "platform/ui/UITextField.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>
#include <QVariantList>

class QLabel;

class CitySelectorViewController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    static constexpr double kLocateInterval = 1.0;
    static constexpr double kRefreshLimit = 20.0;   // above the download's own time limit

    explicit CitySelectorViewController(QWidget* parent = nullptr);
    ~CitySelectorViewController() override;

    // --- outlets and properties
    QPointer<UITextField> cityInputTextView;
    QPointer<UIButton> locationCityButton;
    QPointer<UITableView> citysTable;
    QPointer<QWidget> locateButtonView;
    QVariantList citys;          // the cities on display (filtered)
    QPointer<Timer> timer;       // refreshes the located-city button every second

    // --- screen
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    [[nodiscard]] bool offersLocatedCityPrompt() const override { return false; }
    // The located city is looked up here at the first position (no prompt, and not the run's
    // one prompt check), so the located-city button does not wait for another screen.
    void didUpdateUserLocation(MKMapView* mapView, const MKUserLocation& userLocation, bool updatingLocation) override;
    void searchRequestDidFail(const QString& error) override;

    void rightButtonAction();
    void receviceNotification(const Notification& notification);
    void changeLocationCityButtonTitle();
    void commonNotificationAction(const Notification& notification) override;
    void LocationCityAction();
    void textFieldDidChange(const QString& text);

    // --- table
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

    // The cities of `cities` that the filter text matches (all for a blank text).
    [[nodiscard]] static QVariantList filtered(const QVariantList& cities, const QString& text);
    // The list city with the located city's name ("杭州市" finds "杭州"); empty when none.
    [[nodiscard]] static QVariantMap cityForLocatedName(const QVariantList& cities, const QString& name);
    [[nodiscard]] bool isRefreshing() const { return m_refreshing; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void chooseCity(const QVariantMap& city);
    void reloadList();
    void endRefresh();
    void startLocateTimer();
    void layoutParts();

    QPointer<QLabel> m_emptyNote;
    QPointer<Timer> m_refreshLimit;
    bool m_refreshing = false;
    bool m_observing = false;
    bool m_locateAsked = false;   // a located-city look-up of this screen is under way or done
    void locateCityIfNeeded();
};
