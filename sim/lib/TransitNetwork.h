#pragma once
// The simulated operator's stops and lines, per city server directory (sim/data/
// realtime-lines.json). Positions are device coordinates (WGS-84). A line has one or two
// directions, each an ordered list of stops; "stops": "reverse" runs the previous direction
// backwards. Entries that do not check out (unknown stop, fewer than two stops, positions
// out of range, no speed) are left out with an error line, the rest still loads.
// Look-ups by stop name, stop identifier and line number, and the line directions calling at
// each stop, are indexed (City::reindex), so loading and answering stay linear in the size of
// the city. Immutable once loaded; safe to share.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace sim {

struct Stop {
    QString id;
    QString name;
    double lat = 0;  // WGS-84
    double lng = 0;
};

struct Direction {
    QString upperOrDown;
    QString beginTime;
    QString endTime;
    QVector<int> stops;          // indices into City::stops, in riding order
    QVector<double> segmentMetres;  // segmentMetres[k]: stop k to stop k + 1
};

struct Fleet {
    QString prefix;  // plate prefix, e.g. "浙A-"
    int first = 0;   // fleet number of the first vehicle
    int count = 0;
    [[nodiscard]] QString plate(int i) const { return prefix + QString::number(first + i); }
    [[nodiscard]] QString fleetNumber(int i) const { return QString::number(first + i); }
};

struct Line {
    QString routeNumber;
    qint64 routeId = 0;
    QString company;
    QString interval;
    QString comments;
    double speedMps = 5.0;
    double dwellSeconds = 20;
    double layoverSeconds = 90;
    Fleet fleet;
    QList<Direction> directions;  // one or two
};

// A line direction calling at a stop: indices into City::lines and Line::directions, and the
// stop's position (from 0) in the direction's stop list.
struct Call {
    int line = 0;
    int direction = 0;
    int order = 0;
};

struct City {
    QString dir;
    QString cityName;
    QList<Stop> stops;
    QList<Line> lines;
    // Per stop, the line directions calling there, in line order (filled by reindex()).
    QVector<QVector<Call>> calls;

    // Rebuilds the look-ups and calls after stops or lines changed. TransitNetwork::addCity
    // calls it; a city never indexed falls back to scanning its lists.
    void reindex();
    [[nodiscard]] bool isIndexed() const { return m_indexed; }

    [[nodiscard]] const Line* line(const QString& routeNumber) const;
    // The direction of a line, or null.
    [[nodiscard]] const Direction* direction(const Line& line, const QString& upperOrDown) const;
    [[nodiscard]] int stopIndexByName(const QString& name) const;  // -1 when unknown
    [[nodiscard]] int stopIndexById(const QString& id) const;

private:
    QHash<QString, int> m_stopByName;   // the first stop of each name
    QHash<QString, int> m_stopById;
    QHash<QString, int> m_lineByNumber;
    bool m_indexed = false;
};

// Great-circle distance in metres.
[[nodiscard]] double metresBetween(double lat1, double lng1, double lat2, double lng2);

class TransitNetwork {
public:
    // From the file's object; errors collects one line per entry left out.
    static TransitNetwork fromJson(const QJsonObject& root, QStringList* errors = nullptr);
    // Reads realtime-lines.json of dataDir (empty: CityListService::defaultDataDir()).
    static std::optional<TransitNetwork> load(const QString& dataDir = {}, QStringList* errors = nullptr);

    // Adds or replaces a city (tests build networks in code).
    void addCity(City city);
    [[nodiscard]] const City* city(const QString& dir) const;
    [[nodiscard]] QStringList cityDirs() const { return m_cities.keys(); }

    // Fills segmentMetres of every direction from the stop positions.
    static void measure(City& city);

private:
    QHash<QString, City> m_cities;
};

}  // namespace sim
