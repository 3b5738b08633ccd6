#pragma once
// --tour DIR: walks the launch screen, the city choice and the main tabs as a person would
// (through the test driver, in real time) and saves a PNG of each in DIR, then the steps added
// with addStep (TourSteps). Main thread only.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AppWiring;
class ScreenDriver;

class AppTour {
public:
    // A step brings its screen up (returning false when it could not) and the tour saves it.
    using Step = std::function<bool(ScreenDriver& driver, AppWiring& wiring)>;
    static void addStep(const QString& name, Step step);

    AppTour(AppWiring& wiring, QString directory);

    // 0 when every screenshot was written; the files are listed on stdout.
    int run(int realTimeoutMs = kStepTimeoutMs);
    [[nodiscard]] const QStringList& written() const { return m_written; }

    // How long a step waits for its screen's condition: generous, since a loaded machine is slow,
    // and only a failing step waits that long.
    static constexpr int kStepTimeoutMs = 30000;
    // Runs the event loop until the predicate holds or the real time is over.
    static bool waitFor(const std::function<bool()>& predicate, int realTimeoutMs = kStepTimeoutMs);

private:
    static constexpr int kNoticeSettleMs = 3000;
    // Closes a pop-up notice, answers any alert with its cancel button and hides toasts.
    static void closeOverlays();
    bool shoot(ScreenDriver& driver, const QString& name, bool settleFirst = true);

    AppWiring& m_wiring;
    QString m_directory;
    QStringList m_written;
    QStringList m_missed;
};
