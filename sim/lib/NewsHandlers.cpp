/*
 * Serves the bus server's news and banner lists and records click reports. registerNewsHandlers
 * reads news.json once, fills the web host placeholders in the raw text before parsing, and builds
 * four lists shared by the handlers through one shared pointer; each list request gets the city or
 * the nationwide list depending on the request's directory. Click reports go into one
 * function-local static list shared by every server in the process, read through clicks() and
 * emptied by clearClicks().
 */
#include "sim/lib/NewsHandlers.h"

#include "protocol/CommandTypes.h"
#include "protocol/DataInputStream.h"
#include "protocol/GuangGaoItems.h"
#include "protocol/NewsItemObjs.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/Placeholders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {
// A function-local static, created on first use, so every registration in the process appends to
// the same list.
QList<NewsHandlers::Click>& clickList() {
    static QList<NewsHandlers::Click> list;
    return list;
}

struct NewsData {
    NewsItemObjs city, nationwide;
    GuangGaoItems cityBanners, nationwideBanners;
};

// Absent fields read as 0 or an empty string, loginflag as "0"; an entry that is not an object
// becomes an item of these defaults rather than being skipped.
NewsItemObjs newsFrom(const QJsonArray& array) {
    NewsItemObjs out;
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        NewsItemObj item;
        item.ID = o.value(QStringLiteral("ID")).toInt();
        item.type = o.value(QStringLiteral("type")).toString();
        item.title = o.value(QStringLiteral("title")).toString();
        item.content = o.value(QStringLiteral("content")).toString();
        item.imgdata = o.value(QStringLiteral("imgdata")).toString();
        item.clickurl = o.value(QStringLiteral("clickurl")).toString();
        item.imgtype = o.value(QStringLiteral("imgtype")).toString();
        item.homepage = o.value(QStringLiteral("homepage")).toString();
        item.loginflag = o.value(QStringLiteral("loginflag")).toString(QStringLiteral("0"));
        out.items << item;
    }
    return out;
}

// Same defaults as newsFrom: absent numbers 0, absent strings empty, absent loginflag "0".
GuangGaoItems bannersFrom(const QJsonArray& array) {
    GuangGaoItems out;
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        GuangGaoItem item;
        item.ID = o.value(QStringLiteral("ID")).toInt();
        item.displaylevel = o.value(QStringLiteral("displaylevel")).toInt();
        item.title = o.value(QStringLiteral("title")).toString();
        item.content = o.value(QStringLiteral("content")).toString();
        item.route_or_station = o.value(QStringLiteral("route_or_station")).toString();
        item.loginflag = o.value(QStringLiteral("loginflag")).toString(QStringLiteral("0"));
        item.imgtype = o.value(QStringLiteral("imgtype")).toString();
        item.imgurl = o.value(QStringLiteral("imgurl")).toString();
        item.clickurl = o.value(QStringLiteral("clickurl")).toString();
        out.items << item;
    }
    return out;
}
}  // namespace

namespace NewsHandlers {

bool registerNewsHandlers(BusServer& server, const QString& webBase, const QString& otherBase, const QString& dataDir) {
    auto data = std::make_shared<NewsData>();
    QFile file(QDir(dataDir.isEmpty() ? CityListService::defaultDataDir() : dataDir).filePath(QStringLiteral("news.json")));
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        QByteArray text = file.readAll();
        // The placeholders are replaced in the raw bytes before parsing, so they can sit anywhere
        // in the file, inside any string.
        Placeholders::fill(text, "WEB", webBase);
        Placeholders::fill(text, "OTHER", otherBase);
        const QJsonObject root = QJsonDocument::fromJson(text).object();
        // Invalid JSON or an empty root object reports false; the lists stay empty because each
        // missing key reads as an empty array.
        ok = !root.isEmpty();
        data->city = newsFrom(root.value(QStringLiteral("city")).toArray());
        data->nationwide = newsFrom(root.value(QStringLiteral("nationwide")).toArray());
        data->cityBanners = bannersFrom(root.value(QStringLiteral("cityBanners")).toArray());
        data->nationwideBanners = bannersFrom(root.value(QStringLiteral("nationwideBanners")).toArray());
    }
    // The payload's leading UTF string is read and discarded; the answer depends only on
    // request.isNationwide().
    server.setHandler(CommandType::kNewsList, [data](const BusServer::Request& request) {
        DataInputStream in(request.payload);
        (void)in.readUTF();
        return BusServer::Reply{(request.isNationwide() ? data->nationwide : data->city).serialize(), {}};
    });
    server.setHandler(CommandType::kBannerList, [data](const BusServer::Request& request) {
        DataInputStream in(request.payload);
        (void)in.readUTF();
        return BusServer::Reply{(request.isNationwide() ? data->nationwideBanners : data->cityBanners).serialize(), {}};
    });
    // The payload is two UTF strings, skipped, then the item ID and the slot as ints; the reply
    // carries no data.
    server.setHandler(CommandType::kNewsClick, [](const BusServer::Request& request) {
        DataInputStream in(request.payload);
        (void)in.readUTF();
        (void)in.readUTF();
        Click click;
        click.id = in.readInt();
        click.slot = in.readInt();
        click.nationwide = request.isNationwide();
        clickList() << click;
        return BusServer::Reply{};
    });
    // The handlers are installed even when ok is false, answering empty lists.
    return ok;
}

const QList<Click>& clicks() { return clickList(); }

void clearClicks() { clickList().clear(); }

}  // namespace NewsHandlers
