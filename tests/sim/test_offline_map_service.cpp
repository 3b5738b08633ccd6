// The simulated offline-map store on a machine of one core: Qt's global thread pool has one
// thread there, and the program's other work on it (the demo pictures main() waits for) must
// not wait for the packages to be drawn.
#include "sim/lib/OfflineMapService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

TEST(OfflineMapService, BuildsBesideAGlobalPoolOfOneThread) {
    QThreadPool* global = QThreadPool::globalInstance();
    const int threads = global->maxThreadCount();
    global->setMaxThreadCount(1);
    {
        auto service = std::make_unique<OfflineMapService>();
        service->setMaxZoom(13);
        ASSERT_NE(service->listen(0), 0);   // starts drawing every package
        // As main() does: other work on the global pool, waited for on the main thread.
        std::atomic<bool> ran{false};
        QFuture<void> other = QtConcurrent::run([&ran] { ran = true; });
        QDeadlineTimer deadline(120000);
        while (!ran && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(service->isBuilt()) << "the other work waited for the whole build";
        other.waitForFinished();
        // Ended while drawing: the build stops.
    }
    global->setMaxThreadCount(threads);
}
