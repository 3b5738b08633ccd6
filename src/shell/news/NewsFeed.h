#pragma once
// The news of the application object: the reload of the four news lists from the city's and
// the nationwide server, the two banner views, and the dispatch of a tap on any news item.
// The lists, the exception item and the banner views stay in the application object, which is
// the requests' delegate and hands their replies here.
//
// Main thread only. Owned by the application object.
#include "protocol/NewsItemObj.h"

#include <QList>
#include <QPointer>
#include <QString>

class AppDelegate;
class HttpProcessor;
class QWidget;
class UIViewController;

class NewsFeed {
public:
    explicit NewsFeed(AppDelegate& app) : m_app(app) {}
    NewsFeed(const NewsFeed&) = delete;
    NewsFeed& operator=(const NewsFeed&) = delete;

    // See AppDelegate::reloadNewsForQuanGuo.
    void reload(bool quanGuo);
    // Whether commandType is one of the two news queries.
    [[nodiscard]] static bool handles(int32_t commandType);
    // A reply (ok) or failure of one of the news queries.
    void replied(HttpProcessor* processor, bool ok);
    [[nodiscard]] int pendingRequests() const;

    void initBigBanners();
    QWidget* showBigADForView(QWidget* view);

    [[nodiscard]] int slotForList(const QList<NewsItemObj>& list) const;
    void actionForNews(QList<NewsItemObj>& list, int row, UIViewController* controller);

private:
    // The banner views show bigImages and smallImages, taken from the two banner lists.
    void showBanners();
    void openWebPage(UIViewController* target, const QString& address);

    struct NewsSource {
        quint64 generation = 0;
        QString cityCode;
        QList<QPointer<HttpProcessor>> requests;
    };

    AppDelegate& m_app;
    NewsSource m_newsSources[2];   // [0] the city's server, [1] the nationwide one
};
