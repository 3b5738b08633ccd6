#pragma once
// The query history of the current city (AppDelegate::historyOfQuery, file
// "%1-history-query"): how an entry is drawn, the entries the search screen adds, and the
// deletions of the query home. Entry kinds ("type"): "1" a line ("routenumber",
// "upperordown", "to"), "2" a stop ("stationname"), "3" a place ("placename", "lat", "lng",
// map coordinates), "4" a journey ("from" and "to" point dictionaries). Main thread only.
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class AppDelegate;

namespace QueryHistory {

struct Row {
    QString imageName;
    QString text;
};
// The picture and text of an entry; an unknown kind shows its "name" with the place picture.
[[nodiscard]] Row rowOf(const QVariantMap& entry);

[[nodiscard]] QVariantMap lineEntry(const QString& routeNumber, const QString& upperOrDown, const QString& to);
[[nodiscard]] QVariantMap stationEntry(const QString& stationName);
[[nodiscard]] QVariantMap placeEntry(const QString& name, double lat, double lng);

// Removes the entry at row (nothing for a row outside the list) and writes the whole list.
bool removeAt(AppDelegate& app, int row);
// Empties the list and writes the empty list (the file stays).
void clear(AppDelegate& app);

}  // namespace QueryHistory
