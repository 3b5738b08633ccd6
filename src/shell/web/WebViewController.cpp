/*
 * Runs the in-app web page screen: it builds the page view from the engine factory, with a host
 * label, a progress strip and its own error form, and turns the engine's callbacks into navigation
 * decisions, load feedback, bridge calls and alerts. Loading goes loadURL → pageAddress →
 * installBridgeFor → openInEngine, which records a one-shot program step so that
 * shouldStartLoadWithRequest lets a bundled page through only as the screen's own navigation.
 * Trust is set for each main-frame navigation and checked again by pageIsTrusted before any bridge
 * action other than log and alert. The page log and waiting alerts are cleared by forgetPage, but
 * the alert total lasts as long as the screen.
 */
#include "shell/web/WebViewController.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/StoredText.h"
#include "platform/ui/Palette.h"
#include "platform/ui/TelephoneCall.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/WebViewFactory.h"
#include "shell/AppDelegate.h"
#include "shell/PopHistory.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/web/WebBridgeScript.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebPopupContainer.h"

#include <QFile>
#include <QVBoxLayout>
#include <QResizeEvent>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

namespace {
// Height of the host label row; the page and error form start below it only while the label is
// visible and the screen is not a pop-up.
constexpr int kLabelHeight = 22;
constexpr int kProgressHeight = 2;
const QString kLogin = QStringLiteral("loginSuccess");
const QString kLogout = QStringLiteral("logoutSuccess");

QString originOf(const QUrl& url) {
    if (WebHostPolicy::isBundled(url)) return QStringLiteral("*");
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

// The same bundled page, however the engine spells the address ("qrc:/a" or "qrc:///a").
bool samePage(const QUrl& a, const QUrl& b) {
    // Fragment, user info and port are not compared, so "qrc:/a#x" and "qrc:/a#y" count as one
    // page.
    return a.scheme() == b.scheme() && a.host() == b.host() && a.path() == b.path() && a.query() == b.query();
}

// Numbers are truncated toward zero and strings trimmed and parsed: 1.9 gives 1, " 7 " gives 7,
// while "x" or a missing argument gives 0.
qint64 integerArg(const QJsonArray& args, int i) {
    const QJsonValue v = args.at(i);
    if (v.isDouble()) return static_cast<qint64>(v.toDouble());
    return v.toString().trimmed().toLongLong();
}
}  // namespace

WebViewController::WebViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("WebViewController"));
    // Single-shot, so any number of title changes within one interval schedule one showing.
    m_titleTimer.setSingleShot(true);
    connect(&m_titleTimer, &QTimer::timeout, this, [this] { showPendingTitle(); });
}

WebViewController::~WebViewController() {
    // The observers' handlers capture this, so they must be removed before the object goes.
    stopObserving();
    // The page's alert goes with the page.
    if (m_alert) {
        m_alert->hide();
        m_alert->deleteLater();
    }
}

void WebViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // A setter's value stays unless the intent carries the key, because the current field is the
    // default.
    indexUrl = intent.value(WebIntent::kIndexUrl, indexUrl).toString();
    isPopWindow = intent.value(WebIntent::kIsPopWindow, isPopWindow).toBool();
    const QVariant item = intent.value(WebIntent::kPopNewsItemObj);
    if (item.canConvert<NewsItemObj>()) popNewsItemObj = item.value<NewsItemObj>();
    initWithoutController();
    // A pop-up is not loaded here; initWithoutController loads it once it is placed in the
    // container.
    if (!isPopWindow) loadURL(indexUrl);
}

void WebViewController::initWithoutController() {
    // Runs once; later calls return, so callers may call it directly as well as through
    // viewDidLoad.
    if (m_initialised) return;
    m_initialised = true;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    setPalette(pal);
    setAutoFillBackground(true);

    tipProviderLabel = new QLabel(this);
    tipProviderLabel->setObjectName(QStringLiteral("tipProviderLabel"));
    tipProviderLabel->setTextFormat(Qt::PlainText);
    tipProviderLabel->setAlignment(Qt::AlignCenter);
    tipProviderLabel->setStyleSheet(QStringLiteral("color:%1; font-size:11px;").arg(ui::palette::css(ui::palette::tertiaryText)));
    tipProviderLabel->hide();

    // Without an engine there is no web widget, and every method that checks m_engine and
    // m_webWidget then does nothing.
    m_engine = WebViewFactory::make(this);
    if (m_engine) {
        m_webWidget = m_engine->widget();
        m_webWidget->setObjectName(QStringLiteral("webView"));
        // Callbacks posted to a later turn hold this guarded pointer, so a screen deleted in
        // between is skipped; the others run at once and capture this directly.
        QPointer<WebViewController> self(this);
        WebViewEngine::Callbacks cb;
        cb.decideNavigation = [this](const QUrl& url, bool main) { return shouldStartLoadWithRequest(url, main); };
        cb.loadStarted = [this] { webViewDidStartLoad(); };
        cb.loadProgress = [this](int p) {
            if (!m_progress) return;
            m_progress->setValue(p);
            // The strip disappears at 100.
            m_progress->setVisible(p < 100);
        };
        cb.loadFinished = [this](bool ok) { webViewDidFinishLoad(ok); };
        cb.loadStopped = [this] {
            if (m_progress) m_progress->hide();
            // Clearing the flag keeps a later failed finish of a stopped load from showing the
            // error form.
            m_mainFramePending = false;
        };
        cb.titleChanged = [this](const QString& t) { pageTitleChanged(t); };
        // Channel calls are handled on a later turn: a call may close the page.
        cb.bridgeCall = [self](const QString& name, const QJsonArray& args) {
            RunLoop::post(self, [self, name, args] {
                if (self) self->bridgeCall(name, args);
            });
        };
        cb.scriptAlert = [self](const QString& text) {
            RunLoop::post(self, [self, text] {
                if (self) self->showAlert(text);
            });
        };
        // In order with the calls: those of the earlier document come first.
        cb.documentCreated = [self] {
            RunLoop::post(self, [self] {
                if (self) self->forgetPage();
            });
        };
        cb.pageCrashed = [this] { webViewDidCrash(); };
        cb.consoleMessage = [this](const QString& message, int line, const QString& source) {
            consoleMessage(message, line, source);
        };
        m_engine->setCallbacks(std::move(cb));
        m_webWidget->show();
    } else {
        Log::line(QStringLiteral("web page cannot be shown: no web engine"));
    }
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("webProgress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(
        QStringLiteral("QProgressBar{border:0;background:transparent;} QProgressBar::chunk{background:%1;}").arg(ui::palette::css(ui::palette::link)));
    m_progress->hide();
    // Instead of the engine's own error page, and of the blank view a dead renderer leaves.
    m_errorForm = new QWidget(this);
    m_errorForm->setObjectName(QStringLiteral("webErrorForm"));
    m_errorForm->setAutoFillBackground(true);
    m_errorForm->setStyleSheet(QStringLiteral("#webErrorForm{background:#F4F4F4;}"));
    auto* column = new QVBoxLayout(m_errorForm);
    column->setContentsMargins(16, 16, 16, 16);
    column->addStretch(1);
    m_loadError = new QLabel(m_errorForm);
    m_loadError->setObjectName(QStringLiteral("webLoadError"));
    m_loadError->setTextFormat(Qt::PlainText);
    m_loadError->setAlignment(Qt::AlignCenter);
    m_loadError->setWordWrap(true);
    // Transparent over the form: the window's sheet would give every label a white box.
    m_loadError->setStyleSheet(QStringLiteral("color:#555; font-size:14px; background:transparent;"));
    column->addWidget(m_loadError);
    m_reload = new QPushButton(QStringLiteral("重新加载"), m_errorForm);
    m_reload->setObjectName(QStringLiteral("webReload"));
    m_reload->setCursor(Qt::PointingHandCursor);
    m_reload->setStyleSheet(QStringLiteral("QPushButton{border:0; color:%1; font-size:15px; padding:10px; background:transparent;}")
                                .arg(ui::palette::css(ui::palette::link)));
    connect(m_reload, &QPushButton::clicked, this, [this] { reload(); });
    column->addWidget(m_reload, 0, Qt::AlignHCenter);
    column->addStretch(2);
    m_errorForm->hide();

    UIBarButtonItem close = UIBarButtonItem::withTitle(QStringLiteral("关闭"), [this] { closeWebView(); });
    close.objectName = QStringLiteral("closeWebView");
    navigationItem()->setRightBarButtonItem(close);

    auto& center = NotificationCenter::defaultCenter();
    // Registered under this screen; stopObserving removes both, and back and goHome call it.
    center.addObserver(this, kLogin, [this](const Notification& n) { receviceNotification(n); });
    center.addObserver(this, kLogout, [this](const Notification& n) { receviceNotification(n); });
    layoutParts();

    // A pop-up without an engine would be an empty box: it is not shown at all.
    if (isPopWindow && !parentWidget() && m_engine && m_webWidget) {
        WebPopupContainer::show(this);
        loadURL(indexUrl);
    }
}

void WebViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutParts();
}

void WebViewController::layoutParts() {
    // For a 400×600 screen with the host shown: page at y 22, height 578, progress at y 22, height
    // 2. Raising stacks error form over page, progress over form and the alert on top.
    const int labelHeight = tipProviderLabel && tipProviderLabel->isVisibleTo(this) && !isPopWindow ? kLabelHeight : 0;
    if (tipProviderLabel) tipProviderLabel->setGeometry(0, 0, width(), kLabelHeight);
    if (m_webWidget) m_webWidget->setGeometry(0, labelHeight, width(), height() - labelHeight);
    if (m_errorForm) {
        m_errorForm->setGeometry(0, labelHeight, width(), height() - labelHeight);
        m_errorForm->raise();
    }
    if (m_progress) {
        m_progress->setGeometry(0, labelHeight, width(), kProgressHeight);
        m_progress->raise();
    }
    if (m_alert) m_alert->raise();
}

QUrl WebViewController::pageAddress(const QString& address, const QDateTime& now, const QString& mobile) {
    // An address that is not loadable returns an invalid URL; a bundled one returns untouched.
    QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!WebHostPolicy::isLoadable(url)) return {};
    if (WebHostPolicy::isBundled(url)) return url;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("timestamp"), now.toString(QStringLiteral("yyyyMMddHHmmss")));
    if (!mobile.isEmpty() && WebHostPolicy::isTrusted(url)) query.addQueryItem(QStringLiteral("trovu_mobile"), mobile);
    url.setQuery(query);
    return url;
}

void WebViewController::loadURL(const QString& address) {
    const AppDelegate* app = AppDelegate::app();
    // Empty when there is no application or no signed-in user, so no mobile item is added.
    const QString mobile = app ? app->user.value(QStringLiteral("mobile")).toString() : QString();
    const QUrl url = pageAddress(address, Clock::currentDateTime(), mobile);
    if (!url.isValid()) {
        // Refused before the engine check, so the address is recorded even when no engine exists.
        refuse(QUrl(address), QStringLiteral("web page not opened: not an http, https or bundled address of a loadable length"));
        return;
    }
    if (!m_engine || !m_webWidget) return;
    // The document script for the new address is set before loading, so the first document already
    // gets its trust.
    installBridgeFor(url);
    openInEngine(url);
}

void WebViewController::openInEngine(const QUrl& url) {
    // Each bundled page is recorded once; a later back step may return to any of them.
    if (WebHostPolicy::isBundled(url)
        && std::none_of(m_openedBundled.cbegin(), m_openedBundled.cend(), [&](const QUrl& u) { return samePage(u, url); }))
        m_openedBundled << url;
    m_programStep = ProgramStep::Load;
    m_programUrl = url;
    m_engine->load(url);
}

bool WebViewController::takeProgramStep(const QUrl& url) {
    // One-shot: reading resets the step, so only the first main-frame decision after a program
    // navigation can use it. Load passes only the address opened, Back any bundled page opened
    // before.
    const ProgramStep step = std::exchange(m_programStep, ProgramStep::None);
    if (step == ProgramStep::Load) return samePage(url, m_programUrl);
    if (step == ProgramStep::Back)
        return std::any_of(m_openedBundled.cbegin(), m_openedBundled.cend(), [&](const QUrl& u) { return samePage(u, url); });
    return false;
}

void WebViewController::pageTitleChanged(const QString& title) {
    if (title.isEmpty()) return;
    m_pendingTitle = title.left(kMaxTitleLength);
    if (m_titleTimer.isActive()) return;
    // Delay is the rest of the interval: shown at 0 ms, changed at 100 ms, it shows at 250 ms.
    // With nothing shown yet, since is the full interval and the delay 0.
    const qint64 since = m_titleShown.isValid() ? m_titleShown.elapsed() : kTitleIntervalMs;
    m_titleTimer.start(static_cast<int>(std::max<qint64>(0, kTitleIntervalMs - since)));
}

void WebViewController::showPendingTitle() {
    // Restarts the interval even when nothing was pending.
    m_titleShown.start();
    if (!m_pendingTitle.isEmpty()) setTitle(std::exchange(m_pendingTitle, QString()));
}

void WebViewController::refuse(const QUrl& url, const QString& logText) {
    // The first 20 refusals log their text; the 21st logs the "further" notice and pushes the
    // counter past the bound, so later ones log nothing. An empty text neither logs nor counts.
    if (!logText.isEmpty() && m_refusalsLogged <= kMaxRefusalLogLines) {
        Log::line(++m_refusalsLogged > kMaxRefusalLogLines ? QStringLiteral("web page: further refused navigations not logged")
                                                           : logText);
    }
    // A ring of the newest 32; an address beyond the loadable length is kept cut to it.
    if (m_refused.size() >= kMaxRefusedKept) m_refused.removeFirst();
    const QString address = url.toString(QUrl::FullyEncoded);
    m_refused << (address.size() > WebHostPolicy::kMaxAddressLength
                      ? QUrl(address.left(WebHostPolicy::kMaxAddressLength), QUrl::TolerantMode)
                      : url);
}

bool WebViewController::shouldStartLoadWithRequest(const QUrl& url, bool isMainFrame) {
    const QString scheme = url.scheme().toLower();
    // Telephone addresses are never loaded: the number goes to the confirm-and-dial box and the
    // refusal is recorded without a log line.
    if (scheme == QLatin1String("tel")) {
        const QString number = dialable(url.path().left(WebHostPolicy::kMaxAddressLength));
        TelephoneCall::confirmAndDial(number, this);
        refuse(url, {});
        return false;
    }
    if (!WebHostPolicy::isLoadable(url)) {
        refuse(url, QStringLiteral("web page: navigation refused (%1)").arg(logLine(scheme.left(20))));
        return false;
    }
    // The step is taken only for a main frame, so a framed bundled page is refused without using
    // up the screen's own step.
    if (WebHostPolicy::isBundled(url) && !(isMainFrame && takeProgramStep(url))) {
        // A web page must not reach the application's own pages, which the bridge trusts.
        refuse(url, QStringLiteral("web page: navigation to a bundled page refused"));
        return false;
    }
    // Frames load without touching main-frame state.
    if (!isMainFrame) return true;
    // A main frame that reaches here ends any pending program step, so a stale Load or Back cannot
    // later pass a bundled page.
    m_programStep = ProgramStep::None;
    m_lastMainFrame = url;
    m_mainFramePending = true;
    if (tipProviderLabel) {
        tipProviderLabel->hide();
        // Bundled addresses have no host, so the label stays hidden for them.
        if (!url.host().isEmpty()) {
            tipProviderLabel->setText(QStringLiteral("网页由 %1 提供").arg(url.host()));
            tipProviderLabel->show();
        }
        layoutParts();
    }
    installBridgeFor(url);
    return true;
}

void WebViewController::installBridgeFor(const QUrl& url) {
    if (!m_engine || !m_webWidget) return;
    const bool trusted = WebHostPolicy::isTrusted(url);
    // The address is recorded so pageIsTrusted can later require the page shown to be on the same
    // origin.
    m_trustedFor = trusted ? url : QUrl();
    m_engine->setDocumentScript(WebBridgeScript::documentScript(WebBridgeScript::bridgeValues(trusted), originOf(url)));
}

bool WebViewController::pageIsTrusted() const {
    if (!m_engine || !m_webWidget) return false;
    const QUrl shown = m_engine->url();
    // Both conditions are needed: a trusted host now, and the origin trust was given for; bundled
    // pages match as "*" on both sides.
    return WebHostPolicy::isTrusted(shown) && m_trustedFor.isValid() && originOf(shown) == originOf(m_trustedFor);
}

void WebViewController::refreshBridge() {
    if (!m_engine || !m_webWidget) return;
    const QUrl shown = m_engine->url();
    const bool trusted = pageIsTrusted();
    const QJsonObject values = WebBridgeScript::bridgeValues(trusted);
    // The document script serves later documents; the refresh script updates the one already
    // shown.
    m_engine->setDocumentScript(WebBridgeScript::documentScript(values, originOf(shown)));
    m_engine->runJavaScript(WebBridgeScript::refreshScript(values));
}

void WebViewController::webViewDidStartLoad() {
    // A new load undoes the error form.
    if (m_errorForm) m_errorForm->hide();
    if (m_webWidget) m_webWidget->show();
    if (m_progress) {
        m_progress->setValue(0);
        m_progress->show();
        m_progress->raise();
    }
    if (m_alert) m_alert->raise();
}

void WebViewController::webViewDidFinishLoad(bool ok) {
    if (m_progress) m_progress->hide();
    // Only a main-frame navigation still pending counts, so refused or stopped loads do not show
    // the error form.
    const bool failed = !ok && m_mainFramePending;   // not an abandoned or refused navigation
    m_mainFramePending = false;
    if (failed) showErrorForm();
    if (!ok || !m_engine || !m_webWidget) return;
    const QString title = m_engine->title();
    const QUrl shown = m_engine->url();
    // A page without a title keeps the screen's title (the engine then reports its address).
    if (!title.isEmpty() && title != shown.toString() && !shown.toString().endsWith(title)) setTitle(title.left(kMaxTitleLength));
    m_engine->runJavaScript(WebBridgeScript::finishScript(width()));
}

void WebViewController::webViewDidCrash() {
    Log::line(QStringLiteral("web page: its renderer stopped"));
    if (m_progress) m_progress->hide();
    m_mainFramePending = false;
    showErrorForm();
}

void WebViewController::showErrorForm() {
    if (!m_errorForm || !m_loadError || !m_webWidget) return;
    // User info removed and cut to 200 characters before it is shown.
    const QString address = m_lastMainFrame.toDisplayString(QUrl::RemoveUserInfo).left(200);
    m_loadError->setText(QStringLiteral("页面加载失败\n\n%1").arg(address));
    m_webWidget->hide();
    m_errorForm->show();
    layoutParts();
}

void WebViewController::reload() {
    // With no main frame let through yet, the index page is loaded afresh with a new timestamp.
    if (!m_lastMainFrame.isValid()) {
        loadURL(indexUrl);
        return;
    }
    if (!m_engine || !m_webWidget) return;
    installBridgeFor(m_lastMainFrame);
    // Going through openInEngine makes a bundled last page pass as the screen's own step.
    openInEngine(m_lastMainFrame);
}

void WebViewController::didUpdateUserLocation(MKMapView* map, const MKUserLocation& location, bool updating) {
    BaseUIViewController::didUpdateUserLocation(map, location, updating);
    // Only updates that are still running refresh the values.
    if (updating) refreshBridge();
}

void WebViewController::receviceNotification(const Notification& notification) {
    const bool login = notification.name == kLogin;
    // Other notification names are ignored.
    if (!login && notification.name != kLogout) return;
    refreshBridge();
    if (m_engine && m_webWidget) m_engine->runJavaScript(WebBridgeScript::stateCallbackScript(login));
}

void WebViewController::stopObserving() {
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, kLogin);
    center.removeObserver(this, kLogout);
}

void WebViewController::forgetPage() {
    // The alert total is not reset, so the per-screen limit holds across reloads.
    m_pageLog.clear();
    m_waitingAlerts.clear();
}

void WebViewController::back() {
    forgetPage();
    // A pop-up shown in the container closes it instead of going back in a navigation stack.
    if (isPopWindow && WebPopupContainer::current() == this) {
        stopObserving();
        WebPopupContainer::hide();
        return;
    }
    BaseUIViewController::goBackAction();
    stopObserving();
}

void WebViewController::closeWebView() {
    if (m_engine && m_webWidget) m_engine->stop();
    back();
}

void WebViewController::goBackAction() {
    // The engine's history comes first; marking Back lets a bundled page in it pass the decision.
    if (m_engine && m_webWidget && m_engine->canGoBack()) {
        m_programStep = ProgramStep::Back;
        m_engine->back();
        return;
    }
    back();
}

void WebViewController::viewWillDisappear(bool animated) { BaseUIViewController::viewWillDisappear(animated); }

// ---------------------------------------------------------------- bridge

void WebViewController::bridgeCall(const QString& name, const QJsonArray& args) {
    // Non-string or missing arguments read as empty text.
    const auto text = [&args](int i) { return args.at(i).isString() ? args.at(i).toString() : QString(); };
    // log and alert work for any page; every other name needs a trusted page, and unknown names
    // are ignored.
    if (name == QLatin1String("log")) {
        const QString line = logLine(text(0));
        // The newest 200 lines are kept, the oldest dropped first.
        if (m_pageLog.size() >= kMaxLogLines) m_pageLog.removeFirst();
        m_pageLog << line;
        Log::line(QStringLiteral("web page log: ") + line);
        return;
    }
    if (name == QLatin1String("alert")) {
        showAlert(text(0));
        return;
    }
    if (!pageIsTrusted()) {
        Log::line(QStringLiteral("web page: bridge action %1 refused outside the operator hosts").arg(logLine(name.left(32))));
        return;
    }
    if (name == QLatin1String("login")) login(integerArg(args, 0));
    else if (name == QLatin1String("share")) share(text(0), text(1), text(2));
    else if (name == QLatin1String("goHome")) goHome();
    else if (name == QLatin1String("popOKButton")) popOKButton(integerArg(args, 0));
    else if (name == QLatin1String("popNOButton")) popNOButton(integerArg(args, 0));
    else if (name == QLatin1String("popCancelButton")) popCancelButton(integerArg(args, 0));
}

void WebViewController::showAlert(const QString& text) {
    // With one box shown and two waiting, the next is dropped; the 21st alert of the screen is
    // dropped too. The drop is logged once per screen.
    if (m_alertsShown >= kMaxAlertsPerScreen || (m_alert && m_waitingAlerts.size() >= kMaxWaitingAlerts)) {
        if (!m_alertsDropped) Log::line(QStringLiteral("web page: further alerts dropped"));
        m_alertsDropped = true;
        return;
    }
    ++m_alertsShown;
    m_waitingAlerts << text.left(WebBridgeScript::kMaxMessageLength);
    if (!m_alert) showNextAlert();
}

void WebViewController::showNextAlert() {
    if (m_waitingAlerts.isEmpty()) return;
    // Each box shows one waiting text; its handler clears m_alert and shows the next, so boxes
    // follow one another.
    auto* alert = new UIAlertView(QString(), m_waitingAlerts.takeFirst(), nullptr, QStringLiteral("确定"));
    m_alert = alert;
    alert->setHandler(this, [this](int) {
        m_alert = nullptr;
        showNextAlert();
    });
    // Over the page only: the navigation bar and a pop-up's close button stay within reach.
    alert->showWithin(this);
}

void WebViewController::consoleMessage(const QString& message, int line, const QString& source) {
    if (!qEnvironmentVariableIsSet("TROVU_WEB_CONSOLE")) return;
    // The page's address without its query, which may carry the user's number.
    const QUrl from(source.left(2048));
    const QString where = from.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    Log::line(QStringLiteral("web console: %1:%2 %3").arg(logLine(where), QString::number(line), logLine(message)));
}

QString WebViewController::logLine(const QString& text) {
    // Cut first, so that the work stays bounded too; the text then keeps most of its room.
    return StoredText::singleLine(text.left(4 * kMaxLogLineLength)).left(kMaxLogLineLength);
}

// The flag is not used.
void WebViewController::login(qint64) {
    UINavigationController* nav = navigationController();
    const bool popUp = !nav;
    if (popUp) {
        // A pop-up has no navigation stack: the sign-in goes onto the screen shown under it.
        UIViewController* under = WebPopupContainer::current() == this ? WebPopupContainer::screenUnder() : nullptr;
        nav = under ? under->navigationController() : nullptr;
    }
    ScreenFactory::open(ScreenName::kUserLogin, nav, {.prepare = [popUp](UIViewController* screen) {
                            // Runs before the sign-in screen shows, so the pop-up is hidden first;
                            // returning true lets the screen open.
                            if (popUp) WebPopupContainer::hide();
                            screen->setTitle(QStringLiteral("用户中心"));
                            return true;
                        }});
}

void WebViewController::share(const QString& subject, const QString& content, const QString& url) {
    // The result comes back through shareDidFinish.
    shareWithSubject(subject, content, url);
}

void WebViewController::shareDidFinish(const QString& platform, bool success) {
    BaseUIViewController::shareDidFinish(platform, success);
    if (m_engine && m_webWidget)
        m_engine->runJavaScript(WebBridgeScript::shareCallbackScript(success ? platform : QString()));
}

void WebViewController::goHome() {
    // Observers go first, since hiding the container ends the page.
    stopObserving();
    if (isPopWindow && WebPopupContainer::current() == this) WebPopupContainer::hide();
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("goHome"));
}

// Recorded status: 1 for OK, 2 for NO, 0 for cancel.
void WebViewController::popOKButton(qint64 hide) { answerPopup(1, hide); }
void WebViewController::popNOButton(qint64 hide) { answerPopup(2, hide); }
void WebViewController::popCancelButton(qint64 hide) { answerPopup(0, hide); }

void WebViewController::answerPopup(int status, qint64 hide) {
    // Only a pop-up notice records an answer.
    if (!isPopWindow || !popNewsItemObj) {
        Log::line(QStringLiteral("web page: pop-up answer from a page that is not a pop-up ignored"));
        return;
    }
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    PopHistory::setPopTimeForNewsId(app->popHistory, popNewsItemObj->ID, Clock::currentDateTime(), status,
                                    app->currentCity.value(QStringLiteral("citycode")).toString(),
                                    app->user.value(QStringLiteral("mobile")).toString());
    // A non-zero hide closes the container only while this page is the one shown in it.
    if (hide != 0 && WebPopupContainer::current() == this) WebPopupContainer::hide();
}

QString WebViewController::dialable(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128) out += c;
        else if (c == u'+' || c == u'*' || c == u'#' || c == u',' || c == u';') out += c;
    return out.left(32);
}
