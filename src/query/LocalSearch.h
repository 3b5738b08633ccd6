#pragma once
// The search over the current city's local line and stop lists, without widgets: a text
// matches a line by its name, its pinyin initials or either end stop (name or initials), and
// a stop by its name or its initials, ignoring case. Lines and stops whose name starts with
// the text come before the other matches; otherwise the lists' order is kept.
//
// Texts are trimmed and bounded to kMaxTextLength characters before matching; a blank text
// matches nothing. The keys are built once per list (setLists), so one keystroke is one pass
// over prepared lower-case texts. Plain value type; main thread only like the lists.
#include "shell/LocalRouteObj.h"
#include "shell/LocalStationObj.h"

#include <QList>
#include <QString>

class LocalSearch {
public:
    static constexpr int kMaxTextLength = 32;

    void setLists(const QList<LocalRouteObj>& routes, const QList<LocalStationObj>& stations);
    [[nodiscard]] const QList<LocalRouteObj>& routes() const { return m_routes; }
    [[nodiscard]] const QList<LocalStationObj>& stations() const { return m_stations; }

    // Indices into routes() / stations() of the matches, in the order described above.
    [[nodiscard]] QList<int> searchRoute(const QString& text) const;
    [[nodiscard]] QList<int> searchStation(const QString& text) const;

    // The text as it is matched (and as it may go into a request): trimmed, at most
    // kMaxTextLength characters (a surrogate pair is not cut), lower case.
    [[nodiscard]] static QString normalized(const QString& text);
    // The text trimmed and bounded as above, case kept.
    [[nodiscard]] static QString bounded(const QString& text);

private:
    struct RouteKeys {
        QString name, namePY, from, fromPY, to, toPY;
    };
    struct StationKeys {
        QString name, namePY;
    };

    QList<LocalRouteObj> m_routes;
    QList<LocalStationObj> m_stations;
    QList<RouteKeys> m_routeKeys;
    QList<StationKeys> m_stationKeys;
};
