// The demo cities' official sites (the city lists' "WXCS") are pages the simulator's web host
// serves, as the simulator program fills them in.
#include "sim/lib/Operator.h"

#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <gtest/gtest.h>

// Builds an operator with only the bus, city-list and web-and-news parts, then checks every
// filled-in "WXCS" site in both city lists against that operator's own web host.
TEST(DemoSitesTest, EveryCitysOfficialSiteIsServedByTheWebHost) {
    TestEnvironment env;
    sim::Operator::Options options;
    options.parts = sim::Operator::Bus | sim::Operator::CityList | sim::Operator::WebAndNews;
    QString error;
    const auto simulated = sim::Operator::create(options, &error);
    // create reports failure through error, which is streamed here so a failing run shows the
    // reason.
    ASSERT_TRUE(simulated) << error.toStdString();
    ASSERT_TRUE(simulated->listen(&error)) << error.toStdString();
    QNetworkAccessManager net;
    int sites = 0;
    for (const char* path : {CityListService::kNewPath, CityListService::kFJPath}) {
        const QJsonArray cities =
            QJsonDocument::fromJson(simulated->cityList()->listFor(QString::fromLatin1(path))).object().value("cities").toArray();
        // An empty list for either path fails at once, so the count at the end cannot pass with
        // one edition missing.
        ASSERT_FALSE(cities.isEmpty()) << path;
        for (const QJsonValue& city : cities) {
            const QString site = city.toObject().value("WXCS").toString();
            // Cities without a site are skipped and not counted, so the expected 4 counts filled
            // entries only.
            if (site.isEmpty()) continue;
            ++sites;
            const QUrl url(site, QUrl::StrictMode);
            ASSERT_TRUE(url.isValid()) << site.toStdString();
            EXPECT_TRUE(url.toString().startsWith(simulated->web()->base() + "/")) << site.toStdString();
            QNetworkReply* reply = net.get(QNetworkRequest(url));
            // Fails instead of reading a reply that never finished within spinUntil's wait.
            ASSERT_TRUE(TestEnvironment::spinUntil([reply] { return reply->isFinished(); })) << site.toStdString();
            EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << site.toStdString();
            EXPECT_TRUE(reply->readAll().contains("<html")) << site.toStdString();
            reply->deleteLater();
        }
    }
    EXPECT_EQ(sites, 4);   // 杭州 and 厦门 in each edition's list
}
