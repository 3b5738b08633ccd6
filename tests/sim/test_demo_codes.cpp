// The demo camera's codes: every web address among them that is not a stop code is a page
// the simulator's web hosts serve.
#include "sim/lib/QrCodeImage.h"
#include "sim/lib/WebHost.h"

#include "support/TestEnvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

TEST(DemoCodesTest, EveryPageAddressIsServedAndEveryCodeIsWritten) {
    TestEnvironment env;
    WebHost web;
    ASSERT_TRUE(web.listen());
    const QStringList texts = sim::QrCodeImage::demoTexts(web.base(), web.otherBase());
    QNetworkAccessManager net;
    int pages = 0;
    for (const QString& text : texts) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("http") || text.contains(QLatin1String("/?stationid=")))
            continue;
        ++pages;
        QNetworkReply* reply = net.get(QNetworkRequest(url));
        ASSERT_TRUE(TestEnvironment::spinUntil([reply] { return reply->isFinished(); })) << text.toStdString();
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << text.toStdString();
        reply->deleteLater();
    }
    EXPECT_EQ(pages, 2);   // the operator's page and the other host's
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(sim::QrCodeImage::writeDemoFrames(dir.path(), web.base(), web.otherBase()).size(), texts.size());
}
