/*
 * Loads the news and banner lists for two sources, one per value of quanGuo, into lists held on
 * the application object, and feeds them to two banner views it creates lazily. reload cancels a
 * source's pending requests, bumps its generation, records the city, clears that source's items
 * and sends two requests tagged with the source and generation. replied uses that tag to drop
 * stale replies, routes each news item by destination and posts newsLoaded. actionForNews reports
 * a click, then opens a detail screen, a web page, a phone call or an activity link according to
 * the item's image type code.
 */
#include "shell/news/NewsFeed.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/TelephoneCall.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UINavigationController.h"
#include "protocol/CommandTypes.h"
#include "protocol/DataOutputStream.h"
#include "protocol/GeneralParam.h"
#include "protocol/GuangGaoItems.h"
#include "protocol/HttpProcessor.h"
#include "protocol/NewsItemObjs.h"
#include "shell/AppDelegate.h"
#include "shell/BaseUIViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/news/BannerFlowView.h"
#include "shell/news/NewsRouting.h"
#include "shell/web/WebViewController.h"
#include "shell/ScreenNames.h"

#include <QScreen>
#include <QGuiApplication>

namespace {
constexpr int kBigBannerHeight = 120;

// Drops only the items of the given source, so the other source's items stay in the shared lists.
void removeSource(QList<NewsItemObj>& list, bool quanGuo) {
    list.removeIf([quanGuo](const NewsItemObj& item) { return item.isQuanGuo == quanGuo; });
}

bool anyOf(const QString& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == QLatin1String(c)) return true;
    return false;
}

// The request record of both news queries: one empty text.
QByteArray newsQueryBody() {
    DataOutputStream out;
    out.writeUTF(QString());
    return out.toByteArray();
}
}  // namespace

void NewsFeed::reload(bool quanGuo) {
    // Index 1 holds the quanGuo source, index 0 the other.
    NewsSource& source = m_newsSources[quanGuo ? 1 : 0];
    for (const QPointer<HttpProcessor>& p : source.requests)
        if (p) p->cancel();
    source.requests.clear();
    // The new generation lets replied recognise replies to requests sent before this call,
    // including any whose cancel came too late.
    ++source.generation;
    source.cityCode = m_app.currentCity.value(QStringLiteral("citycode")).toString();
    removeSource(m_app.newsOfTextNews, quanGuo);
    removeSource(m_app.newsOfBigBanner, quanGuo);
    removeSource(m_app.newsOfSmallBanner, quanGuo);
    removeSource(m_app.newsOfPopWindow, quanGuo);
    if (m_app.exceptionItem && m_app.exceptionItem->isQuanGuo == quanGuo) m_app.exceptionItem.reset();
    // Banners are refreshed straight away so the views stop showing the removed items while the
    // new ones load.
    showBanners();

    const QByteArray body = newsQueryBody();
    for (int32_t command : {CommandType::kNewsList, CommandType::kBannerList}) {
        auto* processor = new HttpProcessor(body, command, &m_app);
        processor->setIsQuanGuo(quanGuo);
        // replied reads this tag back: element 0 picks the source, and element 1 is compared with
        // that source's generation.
        processor->setRequestParam(QVariantList{quanGuo, source.generation});
        if (command == CommandType::kNewsList) processor->expectReply<NewsItemObjs>();
        else processor->expectReply<GuangGaoItems>();
        source.requests << processor;
        processor->beginRequest();
    }
}

bool NewsFeed::handles(int32_t commandType) {
    return commandType == CommandType::kNewsList || commandType == CommandType::kBannerList;
}

int NewsFeed::pendingRequests() const {
    int n = 0;
    for (const NewsSource& s : m_newsSources)
        for (const QPointer<HttpProcessor>& p : s.requests) n += p ? 1 : 0;
    return n;
}

void NewsFeed::replied(HttpProcessor* processor, bool ok) {
    const QVariantList tag = processor->requestParam().toList();
    // A processor without this two-element tag was not sent by reload and is ignored.
    if (tag.size() != 2) return;
    const bool quanGuo = tag[0].toBool();
    NewsSource& source = m_newsSources[quanGuo ? 1 : 0];
    // Removed before the staleness check, so pendingRequests falls even for a reply that is then
    // dropped.
    source.requests.removeAll(QPointer<HttpProcessor>(processor));
    // A reply of an earlier reload or city is dropped. One of an earlier city still ends the
    // wait of whoever is waiting for it; an earlier reload's successor will announce itself.
    const bool sameReload = tag[1].toULongLong() == source.generation;
    const bool sameCity = source.cityCode == m_app.currentCity.value(QStringLiteral("citycode")).toString();
    if (!sameReload || !sameCity) {
        Log::line(QStringLiteral("news reply of an earlier reload dropped"));
        // Same reload but a changed city: the data is discarded, yet the waiters are still told
        // the load finished.
        if (sameReload) NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("newsLoaded"));
        return;
    }
    if (ok && processor->cmdType() == CommandType::kNewsList) {
        if (const auto* reply = processor->reply<NewsItemObjs>()) {
            // Only the first launch item of a reply is kept, and it is announced only while
            // isFirstChangeCity is set.
            std::optional<NewsItemObj> launch;
            for (NewsItemObj item : reply->items) {
                item.isQuanGuo = quanGuo;
                switch (NewsRouting::destinationOf(item)) {
                case NewsRouting::Destination::TextNews: m_app.newsOfTextNews << item; break;
                case NewsRouting::Destination::BigBanner: m_app.newsOfBigBanner << item; break;
                case NewsRouting::Destination::PopWindow: m_app.newsOfPopWindow << item; break;
                // There is a single exception item, so a later one in the same reply replaces an
                // earlier one.
                case NewsRouting::Destination::Exception: m_app.exceptionItem = item; break;
                case NewsRouting::Destination::Launch:
                    if (!launch) launch = item;
                    break;
                }
            }
            if (launch && m_app.isFirstChangeCity)
                NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("loadLaunchImage"),
                                                                         QVariant::fromValue(*launch));
        }
    } else if (ok && processor->cmdType() == CommandType::kBannerList) {
        if (const auto* reply = processor->reply<GuangGaoItems>()) {
            for (const GuangGaoItem& banner : reply->items) {
                NewsItemObj item = NewsRouting::fromBanner(banner);
                item.isQuanGuo = quanGuo;
                m_app.newsOfSmallBanner << item;
            }
        }
    } else if (!ok) {
        Log::line(QStringLiteral("news request %1 failed").arg(processor->cmdType()));
    }
    showBanners();
    // Posted after every reply of the current reload and city, failed or not, so a listener sees
    // it twice per reload.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("newsLoaded"));
}

// ---------------------------------------------------------------- banners

void NewsFeed::initBigBanners() {
    auto* big = new BannerFlowView();
    big->setObjectName(QStringLiteral("bigADImageFlowView"));
    // The index is checked against the list as it is at tap time; actionForNews also rejects an
    // out-of-range row.
    big->didTapPage = [this](int index) {
        // The list shown, and a row it still has.
        if (index >= 0 && index < m_app.newsOfBigBanner.size()) m_app.actionForNews(m_app.newsOfBigBanner, index, nullptr);
    };
    auto* small = new BannerFlowView();
    small->setObjectName(QStringLiteral("smallADImageFlowView"));
    small->didTapPage = [this](int index) {
        if (index >= 0 && index < m_app.newsOfSmallBanner.size()) m_app.actionForNews(m_app.newsOfSmallBanner, index, nullptr);
    };
    // Owned by the application object until a screen takes them in; they go with it at the latest.
    QObject::connect(&m_app, &QObject::destroyed, big, [big] { delete big; });
    QObject::connect(&m_app, &QObject::destroyed, small, [small] { delete small; });
    m_app.bigADImageFlowView = big;
    m_app.smallADImageFlowView = small;
    showBanners();
}

void NewsFeed::showBanners() {
    // The lists are copied into bigImages and smallImages before the views receive them.
    m_app.bigImages = m_app.newsOfBigBanner;
    m_app.smallImages = m_app.newsOfSmallBanner;
    if (auto* big = qobject_cast<BannerFlowView*>(m_app.bigADImageFlowView.data())) big->setItems(m_app.bigImages);
    if (auto* small = qobject_cast<BannerFlowView*>(m_app.smallADImageFlowView.data())) small->setItems(m_app.smallImages);
}

QWidget* NewsFeed::showBigADForView(QWidget* view) {
    if (!m_app.bigADImageFlowView) initBigBanners();
    // With no view, the banner is returned unparented and not shown, after being created on the
    // first call.
    if (!view) return m_app.bigADImageFlowView;
    m_app.bigADImageFlowView->setParent(view);
    // A view of zero height gets a banner 120 pixels high.
    m_app.bigADImageFlowView->setGeometry(0, 0, view->width(), view->height() > 0 ? view->height() : kBigBannerHeight);
    m_app.bigADImageFlowView->show();
    return m_app.bigADImageFlowView;
}

// ---------------------------------------------------------------- taps

int NewsFeed::slotForList(const QList<NewsItemObj>& list) const {
    // Matches by address, not by content, so only the application's own lists get their slot; a
    // copy such as bigImages gets 5. The slot is sent with the click report.
    if (&list == &m_app.newsOfPopWindow) return 20;
    if (&list == &m_app.newsOfTextNews) return 3;
    if (&list == &m_app.newsOfBigBanner) return 2;
    if (&list == &m_app.newsOfSmallBanner) return 1;
    return 5;
}

void NewsFeed::openWebPage(UIViewController* target, const QString& address) {
    ScreenFactory::open(ScreenName::kWeb, target ? target->navigationController() : nullptr,
                        {.intent = {{WebIntent::kIndexUrl, address}}});
}

void NewsFeed::actionForNews(QList<NewsItemObj>& list, int row, UIViewController* controller) {
    UIViewController* target = controller ? controller : m_app.currentView.data();
    const int slot = slotForList(list);
    // An out-of-range row does nothing, not even send the click report.
    if (row < 0 || row >= list.size()) return;
    NewsItemObj& item = list[row];

    // For a signed-out user, an item flagged as needing login opens the login screen instead of
    // the item, and no click is reported.
    if (item.loginflag == QLatin1String("1") && m_app.user.isEmpty()) {
        ScreenFactory::open(ScreenName::kUserLogin, target ? target->navigationController() : nullptr,
                            {.prepare = [](UIViewController* login) {
                                login->setTitle(QStringLiteral("用户中心"));
                                return true;
                            }});
        return;
    }

    GeneralParam report;
    report.int1 = item.ID;
    report.int2 = slot;
    // The click report is sent before the item is acted on, and also when the action below gives
    // up.
    auto* processor = new HttpProcessor(report.serialize(), CommandType::kNewsClick);
    processor->setIsQuanGuo(item.isQuanGuo);
    processor->beginRequest();

    const QString& code = item.imgtype;
    // Codes come in groups of three, and any code in a group selects that group's action; a code
    // in no group is only reported.
    if (anyOf(code, {"2", "12", "92"})) {
        ScreenFactory::open(ScreenName::kNewsDetail, target ? target->navigationController() : nullptr,
                            {.intent = {{NewsIntent::kNewsItem, QVariant::fromValue(item)}}});
    } else if (anyOf(code, {"3", "13", "93"})) {
        const QString address = item.clickurl.trimmed();
        if (address.isEmpty()) return;
        const QString lower = address.toLower();
        if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
            item.clickurl = QStringLiteral("http://") + address;
        const QUrl url(item.clickurl.trimmed(), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) {
            Log::line(QStringLiteral("news item: web target is not an address"));
            return;
        }
        openWebPage(target, item.clickurl.trimmed());
    } else if (anyOf(code, {"4", "14", "94"})) {
        // An empty result from dialable means no number was found, so nothing is dialled.
        const QString number = WebViewController::dialable(item.clickurl);
        if (number.isEmpty()) return;
        TelephoneCall::confirmAndDial(number, target);
    } else if (anyOf(code, {"5", "15", "95"})) {
        const QString address = item.clickurl.trimmed();
        if (address.isEmpty()) return;
        const QUrl activity(address, QUrl::StrictMode);
        // Only links whose path contains YaoYiYaoActivity are handled; any other gets a toast when
        // there is a screen to show it on.
        if (!activity.isValid() || !activity.path().contains(QLatin1String("YaoYiYaoActivity"))) {
            if (target) Toast::show(target, QStringLiteral("暂不支持此类型广告"), Toast::kShort);
            return;
        }
        // The real target is the percent-encoded clickUrl query value of the activity link,
        // decoded before checking. It must be an http or https address with a host.
        const QString inner =
            QUrl::fromPercentEncoding(AppDelegate::parseDictWithURL(address).value(QStringLiteral("clickUrl")).toString().toUtf8());
        const QUrl url(inner.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            Log::line(QStringLiteral("news item: activity target is not a web address"));
            return;
        }
        openWebPage(target, inner.trimmed());
    }
}
