/*
 * Feeds the application object's city list. reload first fills an empty list from the saved file,
 * then starts a CityListRequest whose callbacks go to AppDelegate's requestFinished and
 * requestFailed. finished parses the body with the chosen city kept marked, replaces cities and
 * versionInfo, rewrites the file and posts "reloadCityResult" with "1". failed posts it with "0".
 * The version alert is posted to a later turn, at most once per run.
 */
#include "shell/CityListSync.h"

#include "platform/BundleInfo.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "shell/AppDelegate.h"
#include "shell/BaseUIViewController.h"
#include "shell/CityList.h"
#include "shell/CityListRequest.h"
#include "shell/LocalFiles.h"

// m_request is a QPointer, so this deletes nothing once the request has deleted itself.
CityListSync::~CityListSync() { delete m_request; }

QUrl CityListSync::url() const {
    const QString address =
        m_app.configsOfDefine.value(BundleInfo::mainBundle().displayName).toMap().value(QStringLiteral("CITYS_FILE_URL")).toString();
    if (address.isEmpty()) return {};
    QUrl url(address, QUrl::StrictMode);
    if (!m_app.cityListHost.isEmpty()) {
        const QUrl host(QStringLiteral("http://") + m_app.cityListHost, QUrl::StrictMode);
        if (!host.isValid() || host.host().isEmpty() || !host.path().isEmpty() || !host.userInfo().isEmpty()) {
            Log::line(QStringLiteral("city list host setting is not a host[:port]; ignored"));
        } else {
            url.setHost(host.host());
            if (host.port() > 0) url.setPort(host.port());
        }
    }
    return url;
}

void CityListSync::loadSaved() {
    QVariantList list;
    // A file of more cities than a list may have (an earlier version kept any) is set aside
    // unread: reading it would hold every start.
    for (const QVariant& v : LocalFiles::loadList(QString::fromLatin1(LocalFiles::kCities), CityList::kMaxStoredCities))
        if (auto city = CityList::checkedCity(v.toMap())) list.append(*city);
    m_app.cities = list;
}

void CityListSync::reload() {
    if (m_app.cities.isEmpty()) loadSaved();
    Log::line(QStringLiteral("加载城市配置列表"));
    // Deleting the old request aborts it without callbacks, so only the newest reply reaches the
    // application object.
    delete m_request;   // a newer request supersedes one in flight
    // Both callbacks check the guarded pointer, so a request that outlives the application object
    // calls nothing.
    QPointer<AppDelegate> self(&m_app);
    auto* request = new CityListRequest(
        url(), &m_app, [self](const QByteArray& body) { if (self) self->requestFinished(body); },
        [self](const QString& message) { if (self) self->requestFailed(message); });
    m_request = request;
    request->start();
}

void CityListSync::finished(const QByteArray& body) {
    QString error;
    // The chosen city stays marked: the current one, or before the first city change of a run
    // the one the saved list marks.
    const QVariantList& cities = m_app.cities;
    // Example: with no current city yet and the saved list marking code "xa", "xa" goes to parse
    // and stays selected in the new list.
    QString selected = m_app.currentCity.value(QStringLiteral("citycode")).toString();
    for (qsizetype i = 0; selected.isEmpty() && i < cities.size(); ++i)
        if (cities.at(i).toMap().value(QStringLiteral("selected")).toString() == QLatin1String("1"))
            selected = cities.at(i).toMap().value(QStringLiteral("citycode")).toString();
    const auto parsed = CityList::parse(body, selected, &error);
    if (!parsed) {
        failed(error);
        return;
    }
    for (const QString& why : parsed->dropped) Log::line(QStringLiteral("city list: dropped %1").arg(why));
    // A list in which every entry was dropped counts as a failure, and the previous list and file
    // stay as they were.
    if (parsed->cities.isEmpty()) {
        failed(QStringLiteral("city list holds no usable city"));
        return;
    }
    m_app.cities = parsed->cities;
    m_app.versionInfo = parsed->versionInfo;
    checkVersionOnce();
    LocalFiles::saveList(QString::fromLatin1(LocalFiles::kCities), m_app.cities);
    Log::line(QStringLiteral("城市列表获取成功"));
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadCityResult"), QStringLiteral("1"));
}

void CityListSync::failed(const QString& statusMessage) {
    Log::line(statusMessage);
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadCityResult"), QStringLiteral("0"));
    Log::line(QStringLiteral("城市列表获取失败"));
}

// Entries that fail checking are left out without a log line, and the file is rewritten even when
// none remain.
void CityListSync::setCities(const QVariantList& list) {
    QVariantList checked;
    for (const QVariant& v : list)
        if (auto city = CityList::checkedCity(v.toMap())) checked.append(*city);
    m_app.cities = checked;
    LocalFiles::saveList(QString::fromLatin1(LocalFiles::kCities), m_app.cities);
}

void CityListSync::checkVersionOnce() {
    // Without version information the flag is not set, so a later list can still raise the one
    // alert.
    if (m_versionChecked || m_app.versionInfo.isEmpty()) return;
    m_versionChecked = true;
    // What "以后再说" recorded in an earlier run; the settings are loaded later, at the city change.
    if (m_app.configs.isEmpty()) LocalFiles::reloadConfigs(m_app);
    QPointer<AppDelegate> self(&m_app);
    // Posted so the alert opens on a later turn, on the view current then, or on the launch screen
    // when that view is not a BaseUIViewController.
    RunLoop::post(&m_app, [self] {
        if (!self) return;
        auto* screen = qobject_cast<BaseUIViewController*>(self->currentView.data());
        if (!screen) screen = qobject_cast<BaseUIViewController*>(self->splash.data());
        if (screen) screen->checkAppVersionAndAlert(self->versionInfo);
    });
}
