// SplashViewController's pop-up notice: the choice of the notice to show over the current
// screen some seconds after the tab bar opens, and its record in the pop-up history.
#include "shell/SplashViewController.h"

#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UITabBarController.h"
#include "shell/AppDelegate.h"
#include "shell/PopHistory.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/news/PopNotice.h"
#include "shell/web/WebPopupContainer.h"
#include "shell/web/WebViewController.h"

#include <optional>

void SplashViewController::popWindow() {
    ++m_popWindowRuns;
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    if (WebPopupContainer::current()) return;   // one notice at a time
    // One modal at a time: an alert or sheet waiting for an answer goes first, and the notice
    // comes after it, unless the tab bar it was meant for has gone meanwhile. On the turn after
    // the overlay's end: it may go with the screen that holds it, mid-destruction.
    QList<UIChoiceOverlay*> waiting;
    for (UIAlertView* a : UIAlertView::visibleAlerts()) waiting << a;
    for (UIActionSheet* a : UIActionSheet::visibleSheets()) waiting << a;
    if (!waiting.isEmpty()) {
        const QPointer<UITabBarController> opening = main;
        connect(
            waiting.first(), &QObject::destroyed, this,
            [this, opening] {
                if (opening && main == opening) popWindow();
            },
            Qt::QueuedConnection);
        return;
    }
    // Two openings within the delay show one notice between them.
    if (m_lastPopShownMs && Clock::monotonicMSecs() - *m_lastPopShownMs < qint64(kPopWindowDelay * 1000)) return;
    UIViewController* shown = app->currentView;
    if (shown) {
        const QLatin1String name(shown->metaObject()->className());
        for (const char* blocking : {"UserLoginViewController", "SplashViewController", "WebViewController",
                                     "UserRegisterViewController", "CitySelectorViewController"})
            if (name == QLatin1String(blocking)) return;
    }
    randomizedArray(app->newsOfPopWindow);
    if (app->newsOfPopWindow.isEmpty()) return;
    const QString cityCode = app->currentCity.value(QStringLiteral("citycode")).toString();
    const QString mobile = app->user.value(QStringLiteral("mobile")).toString();
    const bool signedIn = !app->user.isEmpty();
    std::optional<NewsItemObj> chosen;
    bool isNew = false;
    int status = 0;
    for (qsizetype i = 0; i < app->newsOfPopWindow.size(); ++i) {
        const NewsItemObj& item = app->newsOfPopWindow[i];
        const auto params = PopNotice::parse(item.clickurl);
        if (!params) continue;
        if (params->needLogin && !signedIn) continue;
        if (!params->package.isEmpty() && params->package != BundleInfo::mainBundle().identifier) continue;
        const auto initial = PopNotice::initialStatus(params->poptype);
        if (!initial) continue;
        if (params->poptype == QLatin1String("install") &&
            (!params->hasInstallPackage || PopNotice::canOpenScheme(params->installScheme)))
            continue;
        if (!PopHistory::checkExistForNewsId(app->popHistory, item.ID, cityCode, mobile)) {
            chosen = item;
            isNew = true;
        } else if (PopHistory::checkTimeNeedPopForNewsId(app->popHistory, item.ID, params->schedule, cityCode, mobile) &&
                   PopHistory::getStatusForNewsId(app->popHistory, item.ID, cityCode, mobile) != 1) {
            chosen = item;
        }
        if (chosen) {
            status = *initial;
            break;
        }
    }
    if (!chosen) return;

    UIViewController* made = ScreenFactory::create(ScreenName::kWeb);
    auto* page = qobject_cast<WebViewController*>(made);
    if (!page) {
        delete made;
        return;
    }
    page->setIsPopWindow(true);
    page->setPopNewsItemObj(*chosen);
    page->setIndexUrl(chosen->clickurl);
    page->initWithoutController();
    if (WebPopupContainer::current() != page) {
        delete page;
        return;
    }
    // Recorded once it is on show.
    m_lastPopShownMs = Clock::monotonicMSecs();
    const QDateTime now = Clock::currentDateTime();
    if (isNew) PopHistory::addPopTimeForNewsId(app->popHistory, chosen->ID, now, status, cityCode, mobile);
    else PopHistory::setPopTimeForNewsId(app->popHistory, chosen->ID, now, status, cityCode, mobile);
}

void SplashViewController::randomizedArray(QList<NewsItemObj>& list) { PopNotice::shuffle(list, PopNotice::shuffleGenerator()); }

QString SplashViewController::URLDecodedString(const QString& text) { return PopNotice::URLDecodedString(text); }

void SplashViewController::setPopTimeForNewsId(int64_t newsId, const QDateTime& time, int64_t flag,
                                               const QString& cityCode, const QString& mobile) {
    if (AppDelegate* app = AppDelegate::app())
        PopHistory::setPopTimeForNewsId(app->popHistory, newsId, time, flag, cityCode, mobile);
}
