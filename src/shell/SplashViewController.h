#pragma once
// The launch screen, root of the window's navigation stack for the whole run: shows the launch
// picture and the launch advertisement (skip button, tap), settles the first city, carries out
// every city change ("changeCity", carried out by CityChange) and opens the main tab bar over
// itself. A city change replaces the tab bar: exactly one is on the stack, and the old one's
// timers and observers end with it. Ten seconds after each opening of the tab bar it runs
// popWindow. The first opening of a run waits firstOpenDelay() seconds with the launch picture
// (skippable); a city the person chose opens at once. Without a saved city the city choice
// opens (its refresh button is the way forward after a failed download).
//
// Main thread only. Timers are children of the screen; the visit report holds it weakly.
#include "protocol/HttpProcessorDelegate.h"
#include "platform/Timer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITabBarController.h"
#include "protocol/NewsItemObj.h"
#include "shell/BaseUIViewController.h"
#include "shell/CityChange.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class HttpExchange;

class SplashViewController : public BaseUIViewController, public HttpProcessorDelegate, private CityChange::Screen {
    Q_OBJECT
public:
    static constexpr double kFirstOpenDelay = CityChange::kFirstOpenDelay;
    static constexpr double kCityListWait = CityChange::kCityListWait;
    static constexpr double kPopWindowDelay = 10.0;  // tab bar opened -> popWindow
    static constexpr double kReachabilityDelay = 1.0;
    static constexpr int kHistoryLimit = 30;         // entries kept per history list
    static constexpr int kVisitType = 5;

    explicit SplashViewController(QWidget* parent = nullptr);
    ~SplashViewController() override;

    // --- properties
    QPointer<UIImageView> loadImage;       // the launch advertisement picture
    QPointer<UIImageView> logoImageView;   // the launch logo
    QPointer<UIButton> skipButton;
    QPointer<UITabBarController> main;     // the main tab bar, replaced by each toMain
    QPointer<Timer> timer;                 // pending toMain of the first opening
    std::optional<NewsItemObj> loadNewItem;
    QString oldCityName;                   // the previous version's city, while not settled

    // --- screen
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    [[nodiscard]] bool offersLocatedCityPrompt() const override { return false; }

    // --- launch and city change
    void delayMethod();
    void skipAction();
    void loadingTap();
    void toMain();
    void receviceNotification(const Notification& notification);
    void sendUserVisitCount();
    void setUpPushAliasAndTags();
    void saveSelectedCity(const QVariantMap& city);
    void loadLoadingImage(const NewsItemObj& item);
    void reloadConfigs();
    void reloadHistory();
    void reloadFav();
    void reloadPopHistory();
    [[nodiscard]] UITabBarController* initMainViewController();
    // Picks and shows at most one pop-up notice; run 10 s after each opening of the tab bar.
    void popWindow();
    // Reorders the pop-up list in place (PopNotice::shuffle; seeded in tests).
    static void randomizedArray(QList<NewsItemObj>& list);
    [[nodiscard]] static QString URLDecodedString(const QString& text);
    // Records the answer or showing of a notice (PopHistory) in the application's history.
    static void setPopTimeForNewsId(int64_t newsId, const QDateTime& time, int64_t flag, const QString& cityCode,
                                    const QString& mobile);

    // --- settings of the previous version ("settinglist")
    [[nodiscard]] static QString getDataFilePath(const QString& name);
    [[nodiscard]] static QVariant getSettingValueForKey(const QString& key);
    [[nodiscard]] static QString getCityNameFromOldVersion();
    static bool deleteDataFile();

    // --- state
    [[nodiscard]] double firstOpenDelay() const { return m_cityChange->firstOpenDelay(); }
    void setFirstOpenDelay(double seconds) { m_cityChange->setFirstOpenDelay(seconds); }
    [[nodiscard]] bool isShowingMain() const;
    [[nodiscard]] bool isShowingCityChoice() const;
    [[nodiscard]] int popWindowRuns() const { return m_popWindowRuns; }
    [[nodiscard]] int visitReports() const { return m_visitReports; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // CityChange::Screen
    void showCityChoice(bool downloadFailed) override;
    void cityChanged(const QVariantMap& city) override;
    void openMain(double delaySeconds) override;

    void retireMain();
    void addHistory(const QVariantMap& entry);
    void loggedIn(const QVariant& object);
    void loggedOut();
    void goHome();
    void observeAll();
    void watchReachability();   // logs "网络不可用" when the network goes
    void layoutParts();
    void dropLaunchPictures();   // the launch picture and the advertisement, once covered for good
    [[nodiscard]] bool beforeFirstOpening() const { return !main; }

    CityChange* m_cityChange;              // child of the screen
    QPointer<UIImageView> m_backdrop;      // the launch picture under loadImage
    QPointer<HttpExchange> m_adReply;
    std::optional<qint64> m_lastPopShownMs;   // Clock::monotonicMSecs() when popWindow last showed a notice
    int m_popWindowRuns = 0;
    int m_visitReports = 0;
};
