/*
 * Registers the two version-check handlers on the bus server from one JSON object keyed by city
 * directory. Each handler reads the request's version parameter and looks up the request's city.
 * It answers with the city's current version and adds the entries only when the request's version
 * differs. The file overload loads local-lists.json and hands its object to the data overload.
 */
#include "sim/lib/VersionHandlers.h"

#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"

#include "protocol/CommandTypes.h"
#include "protocol/OnlineStationObj.h"
#include "protocol/RoutesVersionAndData.h"
#include "protocol/VersionParamObj.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace VersionHandlers {

void registerVersionHandlers(BusServer& server, const QJsonObject& data) {
    // data is captured by value, so the handlers keep their own copy after the caller's object is
    // gone.
    server.setHandler(CommandType::kStationVersion, [data](const BusServer::Request& request) {
        const VersionParamObj param = VersionParamObj::deserialize(request.payload);
        // An unknown directory yields an empty object: the version is empty and there are no
        // entries, so a request carrying an empty version gets nothing more.
        const QJsonObject city = data.value(request.dir).toObject();
        OnlineStationObj reply;
        reply.userValidationFlag = true;
        reply.versionValidationFlag = true;
        reply.stationVersion = city.value("stationVersion").toString();
        // The server version is reported as the stop version.
        reply.serverVersion = reply.stationVersion;
        if (param.stationVersion != reply.stationVersion)
            for (const QJsonValue& v : city.value("stations").toArray()) reply.stations.append(v.toString());
        return BusServer::Reply{reply.serialize(), {}};
    });
    server.setHandler(CommandType::kRouteVersion, [data](const BusServer::Request& request) {
        const VersionParamObj param = VersionParamObj::deserialize(request.payload);
        const QJsonObject city = data.value(request.dir).toObject();
        RoutesVersionAndData reply;
        reply.routesVersion = city.value("routesVersion").toString();
        // The version the request carries is compared with the city's line version; on a match the
        // reply holds just that version with an empty list.
        if (param.stationVersion != reply.routesVersion) {
            for (const QJsonValue& v : city.value("routes").toArray()) {
                const QJsonObject r = v.toObject();
                BusLineVerObj line;
                // Each line entry takes the city name from the city and the rest from its route
                // object.
                line.cityName = city.value("cityName").toString();
                line.busName = r.value("busName").toString();
                line.beginTime = r.value("beginTime").toString();
                line.endTime = r.value("endTime").toString();
                line.upperOrDown = r.value("upperOrDown").toString();
                line.from = r.value("from").toString();
                line.to = r.value("to").toString();
                reply.busLineQueryResultVer2.lines.append(line);
            }
        }
        return BusServer::Reply{reply.serialize(), {}};
    });
}

bool registerVersionHandlers(BusServer& server, const QString& dataDir) {
    const QString dir = dataDir.isEmpty() ? CityListService::defaultDataDir() : dataDir;
    QFile f(QDir(dir).filePath(QStringLiteral("local-lists.json")));
    QJsonObject data;
    bool ok = false;
    if (f.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        // A file that is not a JSON object leaves data empty, so the handlers answer every city
        // with empty versions.
        ok = doc.isObject();
        data = doc.object();
    }
    registerVersionHandlers(server, data);
    return ok;
}

}  // namespace VersionHandlers
