#pragma once
// The launch screen's city workflow, without widgets: settles the first city of a run and
// carries out every city change on the application object's state; what needs the screen
// (the city choice, the visit report, push tags, the district search, the main tab bar) it
// asks of its Screen.
//
// First city: a city saved as selected (or named by the previous version's "settinglist") is
// taken again ("changeCity" is posted) once the fresh city list arrived or after kCityListWait
// seconds; without one the city choice opens once the download ended, also when it failed.
// A city change loads the city's settings, user, favourites, histories and pop-up history at
// once; its stop and line lists are emptied at once and read on a later turn, never the last
// city's; a change to another city clears the journey's start and end points. The first opening of the tab bar in a run waits firstOpenDelay() seconds; later
// ones (a city the person chose) open at once.
//
// Main thread only. Timers are children of this object.
#include "platform/Timer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

class CityChange : public QObject {
    Q_OBJECT
public:
    static constexpr double kFirstOpenDelay = 2.0;   // launch picture before the first tab bar
    static constexpr double kCityListWait = 3.0;     // a saved city waits this long for a fresh list

    // What the screen does for the workflow.
    class Screen {
    public:
        virtual ~Screen() = default;
        // Nothing saved to go on: the person chooses (downloadFailed: the list did not arrive).
        virtual void showCityChoice(bool downloadFailed) = 0;
        // The application's state is the city's: report the visit, register push tags, look up
        // the city's district.
        virtual void cityChanged(const QVariantMap& city) = 0;
        // Open the main tab bar for the current city, after delaySeconds (0: at once).
        virtual void openMain(double delaySeconds) = 0;
    };

    // oldCityName: the previous version's city, owned by the screen; cleared once a city is
    // settled.
    CityChange(Screen& screen, QString& oldCityName, QObject* parent = nullptr);

    // Notes the saved choice as it stands before this run's download replaces the list.
    void begin();
    // Settles the first city once the list arrived or the wait is over.
    void delayMethod();
    // The outcome of a city list download ("reloadCityResult").
    void cityListArrived(bool ok);
    // "changeCity": a usable city dictionary becomes the current city.
    void change(const QVariantMap& city);
    // The main tab bar opened: no longer the first change; the settings are written.
    void mainOpened();
    // Records the chosen city in the city list and its file.
    static void saveSelectedCity(const QVariantMap& city);

    [[nodiscard]] double firstOpenDelay() const { return m_firstOpenDelay; }
    void setFirstOpenDelay(double seconds) { m_firstOpenDelay = seconds < 0 ? 0 : seconds; }
    [[nodiscard]] bool isSettled() const { return m_settle == Settle::Settled; }

private:
    enum class Settle { Waiting, WaitingForList, Settled };

    void settleSavedCity(bool listArrived);

    Screen& m_screen;
    QString& m_oldCityName;
    double m_firstOpenDelay = kFirstOpenDelay;
    Settle m_settle = Settle::Waiting;
    std::optional<bool> m_listResult;      // outcome of the launch download, once known
    QString m_savedCityCode;               // the city waited for while WaitingForList
    QPointer<Timer> m_listWait;
};
