/*
 * Settles the city at launch and applies each posted city change. begin records the saved city
 * code, and must run before delayMethod. delayMethod then waits, through the shared m_settle
 * state, for the city-list result (cityListArrived) or the kCityListWait timer. settleSavedCity
 * either posts "changeCity" with the found city or asks the screen to show the city choice. change
 * reloads the application's per-city data and opens the main screen, and mainOpened then clears
 * the first-change flag. m_oldCityName refers to the caller's string and is cleared here once a
 * city is settled.
 */
#include "shell/CityChange.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "shell/AppDelegate.h"
#include "shell/CityList.h"
#include "shell/LocalFiles.h"

namespace {

const QString kChangeCity = QStringLiteral("changeCity");

// The first entry whose key equals value wins. An empty value never matches, even entries whose
// key is empty.
QVariantMap cityNamed(const QVariantList& cities, const QString& key, const QString& value) {
    if (value.isEmpty()) return {};
    for (const QVariant& v : cities) {
        const QVariantMap city = v.toMap();
        if (city.value(key).toString() == value) return city;
    }
    return {};
}

}  // namespace

CityChange::CityChange(Screen& screen, QString& oldCityName, QObject* parent)
    : QObject(parent), m_screen(screen), m_oldCityName(oldCityName) {}

void CityChange::begin() {
    if (const AppDelegate* app = AppDelegate::app()) {
        const QVariantMap old = cityNamed(app->cities, QStringLiteral("cityname"), m_oldCityName);
        const QVariantMap saved =
            old.isEmpty() ? cityNamed(app->cities, QStringLiteral("selected"), QStringLiteral("1")) : old;
        m_savedCityCode = saved.value(QStringLiteral("citycode")).toString();
    }
}

// ---------------------------------------------------------------- first city

void CityChange::delayMethod() {
    AppDelegate* app = AppDelegate::app();
    if (!app || m_settle != Settle::Waiting) return;
    m_settle = Settle::WaitingForList;
    // The list result may already have arrived before this call, in which case the city is settled
    // at once.
    if (m_listResult) {
        settleSavedCity(true);
        return;
    }
    // Without a saved code no timer is started, and cityListArrived alone settles the city.
    if (m_savedCityCode.isEmpty()) return;   // the city choice opens when the download ends
    // The guarded pointer makes a timer firing after this object is gone do nothing.
    QPointer<CityChange> self(this);
    m_listWait = Timer::scheduledTimer(this, kCityListWait, false, [self] {
        if (self) self->settleSavedCity(false);
    });
}

void CityChange::cityListArrived(bool ok) {
    m_listResult = ok;
    if (m_settle == Settle::WaitingForList) settleSavedCity(true);
}

void CityChange::settleSavedCity(bool listArrived) {
    AppDelegate* app = AppDelegate::app();
    if (!app || m_settle != Settle::WaitingForList) return;
    if (m_listWait) m_listWait->invalidate();
    // The freshest entry of the city: the previous version's city by name, else the saved one.
    QVariantMap city = cityNamed(app->cities, QStringLiteral("cityname"), m_oldCityName);
    if (city.isEmpty()) city = cityNamed(app->cities, QStringLiteral("citycode"), m_savedCityCode);
    if (!city.isEmpty()) {
        m_settle = Settle::Settled;
        NotificationCenter::defaultCenter().postNotificationName(kChangeCity, city);
        return;
    }
    // A timeout with no matching city leaves the state at WaitingForList, so the later download
    // can still settle it.
    if (!listArrived) return;   // nothing saved to go on: wait for the download
    m_settle = Settle::Settled;
    // The argument is true when the download failed. m_listResult is always set on this path,
    // since listArrived is true only after a result was stored.
    m_screen.showCityChoice(!m_listResult.value_or(false));
}

// ---------------------------------------------------------------- city change

void CityChange::change(const QVariantMap& posted) {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    const auto city = CityList::checkedCity(posted);
    if (!city) {
        Log::line(QStringLiteral("city change ignored: the city dictionary is not usable"));
        return;
    }
    // Settling here makes any pending first-city step return early.
    m_settle = Settle::Settled;
    if (m_listWait) m_listWait->invalidate();

    LocalFiles::reloadConfigs(*app);
    // A journey's points are stops and places of their city: another city starts without them.
    if (app->currentCity.value(QStringLiteral("citycode")) != city->value(QStringLiteral("citycode"))) {
        app->startPoint.clear();
        app->endPoint.clear();
    }
    app->currentCity = *city;
    saveSelectedCity(*city);
    app->user = LocalFiles::loadUser().value_or(QVariantMap{});
    LocalFiles::reloadFav(*app);
    LocalFiles::reloadHistory(*app);
    LocalFiles::reloadPopHistory(*app);
    app->busLineAndStations.clear();
    // The city's stop and line lists (files of thousands of entries in a big city) are read on
    // the next turn, once the tab bar is up; meanwhile the lists are empty, not the last city's.
    app->localStations.clear();
    app->localRoutes.clear();
    app->localStationVersion.clear();
    app->localRouteVersion.clear();
    const QString code = city->value(QStringLiteral("citycode")).toString();
    // The captured code skips the deferred load if another change has replaced the current city
    // before it runs.
    RunLoop::post(this, [code] {
        AppDelegate* a = AppDelegate::app();
        if (a && a->currentCity.value(QStringLiteral("citycode")).toString() == code) a->loadLocalData();
    });
    app->reloadNewsForQuanGuo(false);
    if (!m_oldCityName.isEmpty()) {
        // A city is settled: the previous version's setting has served.
        LocalFiles::deleteDataFile();
        m_oldCityName.clear();
    }
    m_screen.cityChanged(*city);
    // Only the first change of the run delays opening the main screen, by m_firstOpenDelay.
    m_screen.openMain(app->isFirstChangeCity ? m_firstOpenDelay : 0);
}

void CityChange::mainOpened() {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    app->isFirstChangeCity = false;
    LocalFiles::saveConfigs(*app);
}

void CityChange::saveSelectedCity(const QVariantMap& city) {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    const QString code = city.value(QStringLiteral("citycode")).toString();
    QVariantList list;
    bool found = false;
    for (const QVariant& v : app->cities) {
        QVariantMap entry = v.toMap();
        // Every entry with the chosen code gets "1" and all others get "0". Example: A selected
        // and B not; choosing B gives A "0" and B "1".
        const bool chosen = entry.value(QStringLiteral("citycode")).toString() == code;
        found = found || chosen;
        entry.insert(QStringLiteral("selected"), chosen ? QStringLiteral("1") : QStringLiteral("0"));
        list << entry;
    }
    // A city absent from the list is appended, already marked selected.
    if (!found) {
        QVariantMap entry = city;
        entry.insert(QStringLiteral("selected"), QStringLiteral("1"));
        list << entry;
    }
    app->setCities(list);
    app->currentCity.insert(QStringLiteral("selected"), QStringLiteral("1"));
}
