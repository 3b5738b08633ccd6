#pragma once
// What the stop screen shows, worked out without widgets: the line directions serving the stop
// (allLines), the lines on display, one per line in the direction chosen (tmpLines, one table
// section each), the live-arrival request they make (tmpBldv), and each displayed line's
// nearest and next vehicle from the live replies. Plain value; main thread only.
#include "protocol/BusLineDirectionVector.h"
#include "protocol/BusLineQueryResultVer2.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "shell/RTimeLineObj.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class StationLinesModel {
public:
    // Replaces the lines. stationName is the stop; when empty, the stop named by the lines
    // (a stop found by its identifier). isFollowed puts followed lines first; then lines in
    // natural order of their names, then by direction. Live data is forgotten.
    void setLines(const BusLineQueryResultVer2& reply, const QString& stationName,
                  const std::function<bool(const BusLineVerObj&)>& isFollowed = {});
    void clear();

    [[nodiscard]] const QString& stationName() const { return m_station; }
    [[nodiscard]] const BusLineQueryResultVer2& allLines() const { return m_all; }
    [[nodiscard]] const BusLineQueryResultVer2& tmpLines() const { return m_shown; }
    [[nodiscard]] const BusLineDirectionVector& bldv() const { return m_bldv; }
    [[nodiscard]] const BusLineDirectionVector& tmpBldv() const { return m_tmpBldv; }
    [[nodiscard]] int count() const { return static_cast<int>(m_shown.lines.size()); }

    // Shows the other direction of the line in that section; false when no other direction of
    // the line serves this stop (nothing changes).
    bool changeRouteDirection(int section);
    // Flips the display flag of a section's direction.
    void switchShow(int section);

    // Keeps the near-and-next record of every item that belongs to a line on display; returns
    // how many did.
    int applyRealtime(const RouteRTimeInfoVector& reply);
    [[nodiscard]] const QHash<QString, RTimeLineObj>& rtimeDictionary() const { return m_rtime; }
    [[nodiscard]] std::optional<RTimeLineObj> realtimeFor(int section) const;

    // "%@%@%@": line, direction, stop.
    [[nodiscard]] static QString key(const QString& routeNumber, const QString& upperOrDown, const QString& stationName);

    // Texts of a section's row: the line name, where it goes ("%@ [%@]": last stop, hours) and
    // the live arrival: the nearest vehicle ("已到站" or "%d站", then " · " and the stop it is at
    // or heading to) and on a second line "下一辆 " and the next one; "等待发车..." without
    // vehicles, "暂无信息" without live data.
    [[nodiscard]] QString routeText(int section) const;
    [[nodiscard]] QString endStationText(int section) const;
    [[nodiscard]] QString realtimeText(int section) const;

private:
    void rebuildRequest();

    QString m_station;
    BusLineQueryResultVer2 m_all;
    BusLineQueryResultVer2 m_shown;
    BusLineDirectionVector m_bldv;
    BusLineDirectionVector m_tmpBldv;
    QHash<QString, RTimeLineObj> m_rtime;
};
