/*
 * Turns history entries, stored as string-keyed maps, into a picture name and a text, builds the
 * line, stop and place entries, and removes entries from AppDelegate::historyOfQuery, rewriting
 * the city's file after each change.
 */
#include "query/QueryHistory.h"

#include "shell/AppDelegate.h"
#include "shell/LocalFiles.h"

namespace QueryHistory {

namespace {
// A missing key reads as an empty string.
QString text(const QVariantMap& m, const char* key) { return m.value(QLatin1String(key)).toString(); }
}  // namespace

Row rowOf(const QVariantMap& entry) {
    const QString type = text(entry, "type");
    // Example: routenumber "11" and to "东站" give "11 开往 东站".
    if (type == QLatin1String("1"))
        return {QStringLiteral("tips_route"), QStringLiteral("%1 开往 %2").arg(text(entry, "routenumber"), text(entry, "to"))};
    if (type == QLatin1String("2")) return {QStringLiteral("tips_bus"), text(entry, "stationname")};
    if (type == QLatin1String("4")) {
        // A journey's ends are nested maps; a missing end gives an empty name.
        const QString from = entry.value(QStringLiteral("from")).toMap().value(QStringLiteral("name")).toString();
        const QString to = entry.value(QStringLiteral("to")).toMap().value(QStringLiteral("name")).toString();
        return {QStringLiteral("tips_change"), QStringLiteral("%1 → %2").arg(from, to)};
    }
    // Every type other than "1", "2" and "4", place type "3" included, falls through to here; an
    // entry without a placename shows its name.
    const QString place = text(entry, "placename");
    return {QStringLiteral("tips_nearby"), place.isEmpty() ? text(entry, "name") : place};
}

QVariantMap lineEntry(const QString& routeNumber, const QString& upperOrDown, const QString& to) {
    return {{QStringLiteral("type"), QStringLiteral("1")},
            {QStringLiteral("routenumber"), routeNumber},
            {QStringLiteral("upperordown"), upperOrDown},
            {QStringLiteral("to"), to}};
}

QVariantMap stationEntry(const QString& stationName) {
    return {{QStringLiteral("type"), QStringLiteral("2")}, {QStringLiteral("stationname"), stationName}};
}

QVariantMap placeEntry(const QString& name, double lat, double lng) {
    // Coordinates are stored as text with six decimals (%f), so 31.2304 becomes "31.230400".
    return {{QStringLiteral("type"), QStringLiteral("3")},
            {QStringLiteral("placename"), name},
            {QStringLiteral("lat"), QString::asprintf("%f", lat)},
            {QStringLiteral("lng"), QString::asprintf("%f", lng)}};
}

bool removeAt(AppDelegate& app, int row) {
    if (row < 0 || row >= app.historyOfQuery.size()) return false;
    app.historyOfQuery.removeAt(row);
    LocalFiles::saveCityList(app, LocalFiles::kHistoryQuery, app.historyOfQuery);
    return true;
}

void clear(AppDelegate& app) {
    app.historyOfQuery.clear();
    LocalFiles::saveCityList(app, LocalFiles::kHistoryQuery, app.historyOfQuery);
}

}  // namespace QueryHistory
