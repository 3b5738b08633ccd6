#pragma once
// What the line screen shows, worked out from live-arrival replies without any widget: the
// stops of the direction (names and map positions, parallel lists), the fitted shape, the
// vehicles in line order, the selected stop, and the texts of the information area.
//
// Positions arrive in device coordinates (WGS-84) and are kept in map coordinates (GPSAdjust),
// as the map and the user's position (AppDelegate::currentLat/currentLng) are.
// A reply that does not apply (another line, stop lists of different lengths, no stop list
// when one is needed) changes nothing. Plain value; main thread only.
#include "protocol/RTimeBusObj.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "realtime/LineGeometry.h"
#include "shell/PointDouble.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

class RealtimeLineModel {
public:
    enum class Mode { Line, BusNumber };
    struct Context {
        Mode mode = Mode::Line;
        QString routeNumber;   // line mode: the direction asked for
        QString upperOrDown;
        QString wantedStation;                 // the stop to select when the stops are (re)loaded
        std::optional<QPointF> position;       // the user, map coordinates (x longitude, y latitude)
        QString busNumber;                     // bus-number mode: the vehicle asked for (title)
    };
    enum class Result { Applied, NotFound, BadReply };
    struct Outcome {
        Result result = Result::Applied;
        QString message;        // why it did not apply
        QString toast;          // the automatic choice of a stop, when one was made
        bool stationsReloaded = false;
    };

    Outcome apply(const RouteRTimeInfoVector& reply, const Context& context);
    // Forget the stops (another line or direction comes next).
    void clear();
    // Selects a stop by row; false for a row out of range.
    bool selectStation(int index);

    [[nodiscard]] bool hasStations() const { return !m_names.isEmpty(); }
    [[nodiscard]] const QStringList& names() const { return m_names; }
    [[nodiscard]] const QStringList& lats() const { return m_lats; }
    [[nodiscard]] const QStringList& lngs() const { return m_lngs; }
    [[nodiscard]] const LineGeometry& geometry() const { return m_geometry; }   // lats and lngs as numbers
    [[nodiscard]] const QList<PointDouble>& nihePoints() const { return m_nihePoints; }
    [[nodiscard]] const QList<RTimeBusObj>& rTimeBus() const { return m_buses; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    [[nodiscard]] QString selectedStationName() const { return m_names.value(m_selected); }
    [[nodiscard]] const RouteRTimeInfoObj& info() const { return m_info; }   // the item applied last
    [[nodiscard]] QString routeName() const { return m_info.routeName; }
    [[nodiscard]] QString upperOrDown() const { return m_info.upperOrDown; }

    // Texts of the title and the information area ("-" for what the reply leaves empty).
    [[nodiscard]] QString title(Mode mode, const QString& busNumber) const;
    [[nodiscard]] QString fromtoText() const;     // "%@→%@"
    [[nodiscard]] QString startEndText() const;   // "%@-%@"
    [[nodiscard]] QString commonText() const;
    [[nodiscard]] QString planText() const;

    // A device position as map coordinates (x longitude, y latitude).
    [[nodiscard]] static QPointF toMap(double lat, double lng);
    // Row of the stop nearest to position (map coordinates); -1 when no stop has a position.
    [[nodiscard]] static int nearestStation(const QStringList& lats, const QStringList& lngs, QPointF position);
    [[nodiscard]] static int nearestStation(const LineGeometry& line, QPointF position);

private:
    int chooseStation(const RouteRTimeInfoObj& item, const Context& context, QString* toast) const;

    QStringList m_names, m_lats, m_lngs;
    LineGeometry m_geometry;
    QString m_allStations;   // the text the stops came from
    QList<PointDouble> m_nihePoints;
    QList<RTimeBusObj> m_buses;
    RouteRTimeInfoObj m_info;
    int m_selected = -1;
};
