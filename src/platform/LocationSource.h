#pragma once
// Where the simulated device is: a fixed position (from a setting or a test) or a replayed
// track of timed points, and the compass heading. Every updating LocationManager reports what
// this source says. Positions are device coordinates (WGS-84). The replay runs on platform
// timers (virtual time in tests). Main thread only; lives for the process.
#include "platform/CoreLocationTypes.h"
#include "platform/Timer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class LocationSource : public QObject {
    Q_OBJECT
public:
    struct TrackPoint {
        double seconds = 0;        // from the start of the replay, not decreasing
        CLLocationCoordinate2D coordinate;
        double heading = -1;       // degrees; below zero: the heading stays as it is
    };

    static LocationSource& shared();

    // A fixed position; stops a replay. An invalid coordinate is refused (false).
    bool setPosition(const CLLocationCoordinate2D& coordinate);
    // "lat,lng" as a setting gives it; false (and nothing changes) when it does not read.
    bool setPositionFromSetting(const QString& text);
    void setHeading(double trueHeading);
    // No position and no heading; stops a replay.
    void clear();

    [[nodiscard]] std::optional<CLLocationCoordinate2D> position() const { return m_position; }
    [[nodiscard]] std::optional<CLHeading> heading() const { return m_heading; }

    // Replays the points: the first at once, each later one after its time. loop: start again
    // after the last one. An empty track is refused.
    bool replayTrack(const QList<TrackPoint>& points, bool loop = false);
    void stopReplay();
    [[nodiscard]] bool isReplaying() const { return m_timer != nullptr; }

    // A track file: a JSON array of {"t": seconds, "lat": .., "lng": .., "heading": ..}
    // ("heading" optional). Points out of range, non-numbers or times going back make the whole
    // file refused, with the reason in error.
    [[nodiscard]] static std::optional<QList<TrackPoint>> parseTrack(const QByteArray& json, QString* error = nullptr);

Q_SIGNALS:
    void positionChanged();
    void headingChanged();

private:
    LocationSource() = default;
    void playPoint(int index);

    std::optional<CLLocationCoordinate2D> m_position;
    std::optional<CLHeading> m_heading;
    QList<TrackPoint> m_track;
    bool m_loop = false;
    QPointer<Timer> m_timer;
};
