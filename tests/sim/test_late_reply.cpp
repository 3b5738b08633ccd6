// A late answer from the simulated services reaches a client still waiting, and is dropped for
// one that hung up meanwhile (its connection is deleted by then).
#include "sim/lib/TopUpService.h"

#include "platform/RunLoop.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

bool spinUntil(const std::function<bool()>& done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

std::unique_ptr<QTcpSocket> askToPay(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    socket->write("GET /KELDROS/wallet/pay?result=cancel HTTP/1.1\r\nHost: localhost\r\n\r\n");
    return socket;
}

TEST(LateReply, AWaitingClientGetsTheAnswerAndOneThatHungUpIsSkipped) {
    TestEnvironment env;
    TopUpService service("secret", QByteArray(16, 'l'), QByteArray(16, 't'));
    const quint16 port = service.listen();
    ASSERT_NE(port, 0);
    TopUpService::Fault late;
    late.lateSeconds = 30;
    late.times = 2;
    service.setFault("pay", late);

    auto gone = askToPay(port);
    ASSERT_TRUE(spinUntil([&] { return service.requestCount("pay") == 1; }));
    auto waiting = askToPay(port);
    ASSERT_TRUE(spinUntil([&] { return service.requestCount("pay") == 2; }));

    gone->abort();
    gone.reset();
    // Let the server see the hang-up and delete that connection.
    spinUntil([] { return false; }, 500);

    RunLoop::advance(late.lateSeconds + 1);
    ASSERT_TRUE(spinUntil([&] { return waiting->bytesAvailable() > 0 && waiting->peek(4096).contains("}"); }));
    const QByteArray reply = waiting->readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.constData();
    EXPECT_TRUE(reply.contains(R"({"result":"2"})")) << reply.constData();
}

}  // namespace
