#pragma once

// Test fixture helper: while a TestEnvironment lives, the documents directory is a fresh
// temporary directory, the local time zone is Asia/Shanghai, and RunLoop runs in virtual
// time starting at 2026-12-13 08:00:00 (startTime()). Destruction restores all three.
// Main thread only; one at a time.
//
//     TestEnvironment env;
//     Timer::scheduledTimer(&owner, 10, false, [&] { fired = true; });
//     RunLoop::advance(10);

#include "platform/Clock.h"
#include "platform/DeviceInfo.h"
#include "platform/DocumentStore.h"
#include "platform/RunLoop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <ctime>
#include <functional>

class TestEnvironment {
public:
    TestEnvironment()
        : m_previousDocuments(DocumentStore::instance().documentsDirectory()),
          m_previousVirtual(RunLoop::isVirtualTime()),
          m_previousVirtualStart(m_previousVirtual ? Clock::currentDateTime() : QDateTime()),
          m_hadTimeZone(qEnvironmentVariableIsSet("TZ")),
          m_previousTimeZone(qgetenv("TZ")) {
        setTimeZone("Asia/Shanghai");
        DocumentStore::instance().setDocumentsDirectory(m_documents.path());
        DeviceInfo::currentDevice().setAdvertisingIdentifierForTest({});
        RunLoop::setVirtualTime(true, startTime());
    }

    ~TestEnvironment() {
        RunLoop::setVirtualTime(m_previousVirtual, m_previousVirtualStart);
        DeviceInfo::currentDevice().setAdvertisingIdentifierForTest({});
        DocumentStore::instance().setDocumentsDirectory(m_previousDocuments);
        if (m_hadTimeZone)
            setTimeZone(m_previousTimeZone);
        else
            unsetTimeZone();
    }

    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    [[nodiscard]] QString documentsDirectory() const { return m_documents.path(); }

    // 2026-12-13 08:00:00 in Asia/Shanghai, where the virtual clock starts.
    [[nodiscard]] static QDateTime startTime() {
        return QDateTime(QDate(2026, 12, 13), QTime(8, 0), QTimeZone("Asia/Shanghai"));
    }

    // Processes Qt events until predicate() holds; false if it still does not after
    // realTimeoutMs of real time. A safety bound for work done by real sockets, not a sleep.
    // Virtual timers do not move: call RunLoop::advance for those.
    static bool spinUntil(const std::function<bool()>& predicate, int realTimeoutMs = 5000) {
        QDeadlineTimer deadline(realTimeoutMs);
        QTimer wake;   // makes sure the wait below returns now and then
        wake.start(10);
        while (!predicate()) {
            if (deadline.hasExpired())
                return predicate();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            RunLoop::processEvents();
        }
        return true;
    }

private:
    static void setTimeZone(const QByteArray& zone) {
        qputenv("TZ", zone);
        tzset();
    }
    static void unsetTimeZone() {
        qunsetenv("TZ");
        tzset();
    }

    QTemporaryDir m_documents;
    QString m_previousDocuments;
    bool m_previousVirtual;
    QDateTime m_previousVirtualStart;
    bool m_hadTimeZone;
    QByteArray m_previousTimeZone;
};
