#pragma once
// The in-app web page: loads indexUrl (news and banner targets, sign-in redirects, pop-up
// notices, scanned addresses, test pages) in the web view, names the page's host in
// tipProviderLabel ("网页由 %@ 提供"), follows the loading with a progress bar, and gives the
// page the script bridge "Trovu" with the globals "log" and "alert".
//
// Bridge: getters answer from values injected with the page (WebBridgeScript) and refreshed
// on sign-in, sign-out and position changes; actions (login, share, goHome, the pop-up
// answers) come back through the web view's channel. Personal data and actions only for
// bundled pages and https pages on the operator hosts (WebHostPolicy), decided again at every
// navigation; elsewhere getters answer "" and actions do nothing. Only http, https and
// bundled pages of a bounded address length load (WebHostPolicy::isLoadable), in frames too;
// "tel:" goes to the platform opener; everything else is refused. A
// bundled page loads only as the screen's own step (the address it opens, or its back step
// to such a page), never because a page navigated or framed it.
//
// A page's "alert" shows over the page only, so the navigation bar (关闭, 返回) and a pop-up's
// close button stay usable: one box at a time, a few more wait, further ones are dropped, and
// the screen shows a limited number of them in all, however often its page reloads. "log"
// lines, and console lines when TROVU_WEB_CONSOLE is set, reach the program's log as one plain
// line each; the newest are kept in a short ring. The ring and the waiting alerts are let go
// when the next document is made (not when a navigation merely starts) and when the screen
// closes. A failed load and a renderer that died show the program's own error form, with a
// button that loads the page again.
//
// What a page makes the screen keep stays bounded however often it changes: its title is cut
// to kMaxTitleLength and shown at most once per kTitleIntervalMs (the newest one wins), the
// refused navigations kept and logged are capped.
//
// Intent keys: "indexUrl" (text), "isPopWindow" (bool), "popNewsItemObj" (NewsItemObj).
// As a pop-up notice the page shows in the shared pop-up container (WebPopupContainer);
// hiding the container destroys the page with its observers and timers.
//
// Main thread only. The web view is a child of the screen; its callbacks end with it.
#include "platform/ui/WebViewEngine.h"
#include "protocol/NewsItemObj.h"
#include "shell/BaseUIViewController.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <optional>

class UIAlertView;

class WebViewController : public BaseUIViewController {
    Q_OBJECT
public:
    explicit WebViewController(QWidget* parent = nullptr);
    ~WebViewController() override;

    // --- properties
    QString indexUrl;
    QPointer<QLabel> tipProviderLabel;
    QVariantList urls;
    bool showCloseButton = false;
    bool isPopWindow = false;
    bool isNeedDirect = false;
    std::optional<NewsItemObj> popNewsItemObj;
    void setIndexUrl(const QString& url) { indexUrl = url; }
    void setIsPopWindow(bool on) { isPopWindow = on; }
    void setPopNewsItemObj(const NewsItemObj& item) { popNewsItemObj = item; }

    // The page engine (null before initWithoutController, or when no engine could be loaded).
    [[nodiscard]] WebViewEngine* webView() const { return m_webWidget ? m_engine : nullptr; }
    [[nodiscard]] QProgressBar* progressBar() const { return m_progress; }
    // The program's own notice of a page that failed to load or whose renderer died (hidden
    // otherwise), and its button that loads the page again.
    [[nodiscard]] QLabel* loadErrorLabel() const { return m_loadError; }
    [[nodiscard]] QPushButton* reloadButton() const { return m_reload; }

    // --- screen
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void didUpdateUserLocation(MKMapView* mapView, const MKUserLocation& userLocation, bool updatingLocation) override;
    void initWithoutController();
    void loadURL(const QString& address);
    void receviceNotification(const Notification& notification);
    void back();
    void closeWebView();
    void goBackAction() override;
    void shareDidFinish(const QString& platform, bool success) override;

    // --- web view delegate
    bool shouldStartLoadWithRequest(const QUrl& url, bool isMainFrame);
    void webViewDidStartLoad();
    void webViewDidFinishLoad(bool ok);
    void webViewDidCrash();
    void reload();

    // --- bridge operations (actions arrive through the page's channel)
    void login(qint64 flag);
    void share(const QString& subject, const QString& content, const QString& url);
    void goHome();
    void popOKButton(qint64 hide);
    void popNOButton(qint64 hide);
    void popCancelButton(qint64 hide);
    // Whether the page shown now gets personal data and actions.
    [[nodiscard]] bool pageIsTrusted() const;

    // The address loadURL opens: "timestamp" (yyyyMMddHHmmss) always, "trovu_mobile" only for
    // a signed-in user on a trusted page; bundled pages unchanged. Invalid when not loadable.
    [[nodiscard]] static QUrl pageAddress(const QString& address, const QDateTime& now, const QString& mobile);
    // The characters of a telephone address a dialler takes: digits, "+", "*", "#", ",", ";".
    [[nodiscard]] static QString dialable(const QString& text);

    static constexpr int kMaxWaitingAlerts = 2;      // alerts waiting behind the one shown
    static constexpr int kMaxAlertsPerScreen = 20;   // alerts the screen's pages may show in all
    static constexpr int kMaxLogLines = 200;         // the newest log lines of the page
    static constexpr int kMaxLogLineLength = 256;    // a page's line in the program's log (a one-line text)
    static constexpr int kMaxTitleLength = 64;       // of a page's title on the navigation bar
    static constexpr int kTitleIntervalMs = 250;     // a page's title changes shown at most once per interval
    static constexpr int kMaxRefusedKept = 32;       // the newest refused navigations kept for tests
    static constexpr int kMaxRefusalLogLines = 20;   // refused navigations logged per screen

    // A page's text as one line of the program's log: line breaks become spaces, control
    // characters (terminal escapes) are dropped, and it is cut to kMaxLogLineLength.
    [[nodiscard]] static QString logLine(const QString& text);

    // For tests: the newest navigations refused (an address longer than the loadable bound kept
    // cut to it) and the log lines the page wrote.
    [[nodiscard]] const QList<QUrl>& refusedNavigations() const { return m_refused; }
    [[nodiscard]] const QStringList& pageLog() const { return m_pageLog; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void bridgeCall(const QString& name, const QJsonArray& args);
    void showAlert(const QString& text);
    void showNextAlert();
    void forgetPage();
    void showErrorForm();
    void consoleMessage(const QString& message, int line, const QString& source);
    void pageTitleChanged(const QString& title);
    void showPendingTitle();
    void refuse(const QUrl& url, const QString& logText);
    void openInEngine(const QUrl& url);
    [[nodiscard]] bool takeProgramStep(const QUrl& url);
    void answerPopup(int status, qint64 hide);
    void installBridgeFor(const QUrl& url);
    void refreshBridge();
    void stopObserving();
    void layoutParts();

    WebViewEngine* m_engine = nullptr;
    QPointer<QWidget> m_webWidget;
    QPointer<QProgressBar> m_progress;
    QPointer<QWidget> m_errorForm;
    QPointer<QLabel> m_loadError;
    QPointer<QPushButton> m_reload;
    QUrl m_lastMainFrame;       // the main-frame address let through last
    bool m_mainFramePending = false;   // ... and not finished yet
    bool m_initialised = false;
    QUrl m_trustedFor;          // the main-frame address the bridge values were made for
    QList<QUrl> m_refused;
    int m_refusalsLogged = 0;
    QStringList m_pageLog;
    // The page's newest title not yet shown, and when one was shown last.
    QString m_pendingTitle;
    QElapsedTimer m_titleShown;
    QTimer m_titleTimer;
    QPointer<UIAlertView> m_alert;
    QStringList m_waitingAlerts;
    int m_alertsShown = 0;   // by this screen, whatever its pages
    bool m_alertsDropped = false;
    // The bundled pages this screen opened, and its own navigation waiting for the decision.
    enum class ProgramStep { None, Load, Back };
    ProgramStep m_programStep = ProgramStep::None;
    QUrl m_programUrl;
    QList<QUrl> m_openedBundled;
};
