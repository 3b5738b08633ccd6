/*
 * Keeps the current city's stop and line lists up to date. Each check first loads the saved list
 * and its version into the application object and announces them, then asks the server whether a
 * newer version exists. A reply is matched to its kind by command type and dropped when the city
 * has changed since the request. It is applied only when it carries a new, non-empty version
 * within the size limit; the new list is saved before it replaces the one in memory, and the
 * change is announced again. Starting a check cancels the earlier request of the same kind.
 */
#include "shell/LocalListSync.h"

#include "platform/BundleInfo.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "protocol/OnlineStationObj.h"
#include "protocol/RoutesVersionAndData.h"
#include "protocol/VersionParamObj.h"
#include "shell/AppDelegate.h"
#include "shell/CityList.h"
#include "shell/LocalLists.h"

LocalListSync::~LocalListSync() {
    if (m_stationRequest) m_stationRequest->cancel();
    if (m_routeRequest) m_routeRequest->cancel();
}

void LocalListSync::checkStations() {
    if (m_stationRequest) m_stationRequest->cancel();
    const QString code = m_app.currentCity.value(QStringLiteral("citycode")).toString();
    // Without a safe city code, the lists are emptied and listeners are told, and no request is
    // made.
    if (!CityList::isSafeCityCode(code)) {
        m_app.localStations.clear();
        m_app.localStationVersion.clear();
        announceLocalListsChanged();
        return;
    }
    LocalLists::Stations saved = LocalLists::loadStations(code);
    m_app.localStations = std::move(saved.stations);
    m_app.localStationVersion = saved.version;
    // Listeners see the saved list straight away, before the server has answered.
    announceLocalListsChanged();

    VersionParamObj param;
    // The saved version goes with the request, and handleStationReply ignores a reply carrying
    // that same version.
    param.stationVersion = m_app.localStationVersion;
    auto* processor = new HttpProcessor(param, CommandType::kStationVersion, &m_app);
    // The city code is kept on the request, and that is how a later reply is checked against the
    // current city.
    processor->setRequestParam(code);
    processor->expectReply<OnlineStationObj>();
    m_stationRequest = processor;
    processor->beginRequest();
}

void LocalListSync::checkRoutes() {
    if (m_routeRequest) m_routeRequest->cancel();
    const QString code = m_app.currentCity.value(QStringLiteral("citycode")).toString();
    if (!CityList::isSafeCityCode(code)) {
        m_app.localRoutes.clear();
        m_app.localRouteVersion.clear();
        announceLocalListsChanged();
        return;
    }
    LocalLists::Routes saved = LocalLists::loadRoutes(code, m_app.currentCity.value(QStringLiteral("cityname")).toString());
    m_app.localRoutes = std::move(saved.routes);
    m_app.localRouteVersion = saved.version;
    announceLocalListsChanged();

    VersionParamObj param;
    param.iPhoneVersion = BundleInfo::mainBundle().buildVersion;
    const QString mobile = m_app.user.value(QStringLiteral("mobile")).toString();
    // The user's mobile is sent only when someone is signed in.
    if (!mobile.isEmpty()) param.userPhone = mobile;
    param.stationVersion = m_app.localRouteVersion;
    auto* processor = new HttpProcessor(param, CommandType::kRouteVersion, &m_app);
    processor->setRequestParam(code);
    processor->expectReply<RoutesVersionAndData>();
    m_routeRequest = processor;
    processor->beginRequest();
}

void LocalListSync::announceLocalListsChanged() {
    NotificationCenter::defaultCenter().postNotificationName(QLatin1String(AppDelegate::kLocalListsChanged));
}

bool LocalListSync::handles(int32_t commandType) {
    return commandType == CommandType::kStationVersion || commandType == CommandType::kRouteVersion;
}

void LocalListSync::forgetRequest(HttpProcessor* processor) {
    // Clearing the pointer before handling the reply means a later check will not cancel a request
    // that has already answered.
    if (processor && processor == m_stationRequest) m_stationRequest = nullptr;
    if (processor && processor == m_routeRequest) m_routeRequest = nullptr;
}

bool LocalListSync::belongsToCurrentCity(HttpProcessor* processor) const {
    // A user who switches city before the reply arrives makes this false. For example, a request
    // made for code 010 no longer matches once the current code is 020.
    return processor &&
           processor->requestParam().toString() == m_app.currentCity.value(QStringLiteral("citycode")).toString();
}

void LocalListSync::replied(const HttpReply& reply, int32_t commandType, HttpProcessor* processor) {
    forgetRequest(processor);
    if (commandType == CommandType::kStationVersion) handleStationReply(reply, processor);
    else if (commandType == CommandType::kRouteVersion) handleRouteReply(reply, processor);
}

void LocalListSync::failed(const HttpReply& reply, HttpProcessor* processor) {
    forgetRequest(processor);
    Log::line(QStringLiteral("数据异常: %1").arg(QString::fromLatin1(toString(reply.failure))));
}

void LocalListSync::handleStationReply(const HttpReply&, HttpProcessor* processor) {
    const OnlineStationObj* obj = processor ? processor->reply<OnlineStationObj>() : nullptr;
    if (!obj) {
        Log::line(QStringLiteral("数据异常"));
        return;
    }
    if (!belongsToCurrentCity(processor)) {
        Log::line(QStringLiteral("stop list reply of an earlier city dropped"));
        return;
    }
    const QString code = processor->requestParam().toString();
    // An empty version, or the one already held, leaves the lists as they are.
    if (obj->stationVersion.isEmpty() || obj->stationVersion == m_app.localStationVersion) return;
    // Size is checked on the raw reply, before any conversion work is done.
    if (obj->stations.size() > LocalLists::kMaxStations) {
        Log::line(QStringLiteral("数据异常: a stop list of %1 names, more than %2").arg(obj->stations.size()).arg(LocalLists::kMaxStations));
        return;
    }
    LocalLists::Stations fresh = LocalLists::stationsFromNames(obj->stations, code);
    if (fresh.stations.isEmpty()) return;   // never replace a list with nothing
    fresh.version = obj->stationVersion;
    // The file is written first, and the in-memory list and version are then replaced whatever
    // saveStations reports.
    LocalLists::saveStations(code, fresh);
    m_app.localStations = std::move(fresh.stations);
    m_app.localStationVersion = fresh.version;
    announceLocalListsChanged();
}

void LocalListSync::handleRouteReply(const HttpReply&, HttpProcessor* processor) {
    const RoutesVersionAndData* obj = processor ? processor->reply<RoutesVersionAndData>() : nullptr;
    if (!obj) {
        Log::line(QStringLiteral("数据异常"));
        return;
    }
    if (!belongsToCurrentCity(processor)) {
        Log::line(QStringLiteral("line list reply of an earlier city dropped"));
        return;
    }
    const QString code = processor->requestParam().toString();
    // The same rule applies as for stops: a missing or unchanged version keeps the current lines.
    if (obj->routesVersion.isEmpty() || obj->routesVersion == m_app.localRouteVersion) return;
    const qsizetype count = obj->busLineQueryResultVer2.lines.size();
    if (count > LocalLists::kMaxRoutes) {
        Log::line(QStringLiteral("数据异常: a line list of %1 entries, more than %2").arg(count).arg(LocalLists::kMaxRoutes));
        return;
    }
    LocalLists::Routes fresh = LocalLists::routesFromLines(obj->busLineQueryResultVer2.lines, code,
                                                           m_app.currentCity.value(QStringLiteral("cityname")).toString());
    // An empty conversion leaves the held lines in place, as for stops.
    if (fresh.routes.isEmpty()) return;
    fresh.version = obj->routesVersion;
    LocalLists::saveRoutes(code, fresh);
    m_app.localRoutes = std::move(fresh.routes);
    m_app.localRouteVersion = fresh.version;
    announceLocalListsChanged();
}
