// The remote-image loader's hand-over: a picture reaches its caller only while the caller's
// object lives, also when that object goes with the request still open.
#include "platform/ui/RemoteImageLoader.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>

namespace {

// A host that takes the connection and never answers.
class SilentHost {
public:
    SilentHost() { listening = server.listen(QHostAddress::LocalHost); }
    [[nodiscard]] QUrl picture() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/a.png").arg(server.serverPort())); }
    bool waitForRequest() {
        return TestEnvironment::spinUntil([this] {
            while (QTcpSocket* s = server.nextPendingConnection()) taken << s;
            for (QTcpSocket* s : taken)
                if (s && s->bytesAvailable() > 0) return true;
            return false;
        });
    }
    bool listening = false;

private:
    QTcpServer server;
    QList<QPointer<QTcpSocket>> taken;
};

TEST(RemoteImageLoaderTest, AWidgetThatGoesWithItsPictureOnTheWayIsNeverCalled) {
    SilentHost host;
    ASSERT_TRUE(host.listening);
    auto* view = new QWidget();
    int calls = 0;
    RemoteImageLoader::load(host.picture(), view, [&calls](const QPixmap&) { ++calls; });
    ASSERT_TRUE(host.waitForRequest());
    delete view;   // its destruction cancels the request
    TestEnvironment::spinUntil([] { return false; }, 200);
    EXPECT_EQ(calls, 0);
}

}  // namespace
