/*
 * Holds the process's one simulated position and heading and emits a signal on each change. A
 * value can be set directly, from a "lat,lng" setting, or by replaying a timed track. A replay
 * plays one point, then schedules a timer for the next. Setting a position directly, clearing, or
 * starting another replay stops the current one. parseTrack turns a JSON array into such a track.
 */
#include "platform/LocationSource.h"

#include "platform/Timer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace {
constexpr int kMaxTrackPoints = 100000;
}

LocationSource& LocationSource::shared() {
    // The instance is never deleted and lives until the process ends.
    static auto* source = new LocationSource;   // lives for the process
    return *source;
}

bool LocationSource::setPosition(const CLLocationCoordinate2D& coordinate) {
    if (!CLLocationCoordinate2DIsValid(coordinate)) return false;
    // A direct position ends any replay first, so the track cannot overwrite it on its next point.
    stopReplay();
    m_position = coordinate;
    Q_EMIT positionChanged();
    return true;
}

bool LocationSource::setPositionFromSetting(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    // The text must be exactly two comma-separated numbers, with blanks allowed around each.
    // "31.2, 121.5" passes, while "31.2" or "1,2,3" is refused, and the coordinate must then be
    // valid.
    if (parts.size() != 2) return false;
    bool okLat = false, okLng = false;
    const CLLocationCoordinate2D c{parts[0].trimmed().toDouble(&okLat), parts[1].trimmed().toDouble(&okLng)};
    return okLat && okLng && setPosition(c);
}

void LocationSource::setHeading(double trueHeading) {
    // NaN, infinity and negative values are dropped without a signal. Otherwise 370 becomes 10 and
    // 360 becomes 0, and the same reduced value fills both fields of the heading.
    if (!std::isfinite(trueHeading) || trueHeading < 0) return;
    m_heading = CLHeading{std::fmod(trueHeading, 360.0), std::fmod(trueHeading, 360.0)};
    Q_EMIT headingChanged();
}

void LocationSource::clear() {
    // Resets both values without emitting either signal.
    stopReplay();
    m_position.reset();
    m_heading.reset();
}

bool LocationSource::replayTrack(const QList<TrackPoint>& points, bool loop) {
    if (points.isEmpty()) return false;
    // Every point is checked before the running replay stops, so a rejected track leaves the
    // current one playing.
    for (const TrackPoint& p : points)
        if (!CLLocationCoordinate2DIsValid(p.coordinate) || !std::isfinite(p.seconds)) return false;
    stopReplay();
    m_track = points;
    m_loop = loop;
    // The first point plays at once, emitting positionChanged inside this call.
    playPoint(0);
    return true;
}

void LocationSource::stopReplay() {
    if (m_timer) {
        m_timer->invalidate();
        m_timer->deleteLater();
    }
    m_timer = nullptr;
    m_track.clear();
}

void LocationSource::playPoint(int index) {
    const TrackPoint point = m_track.at(index);
    m_position = point.coordinate;
    Q_EMIT positionChanged();
    if (point.heading >= 0) setHeading(point.heading);

    // deleteLater is used rather than delete because playPoint usually runs inside this timer's
    // own callback.
    if (m_timer) m_timer->deleteLater();
    m_timer = nullptr;
    int next = index + 1;
    double wait = 0;
    // Each wait is the difference of two points' times: seconds 0, 1, 4 give waits of 1, then 3. A
    // negative difference is clamped to 0, and looping needs at least two points.
    if (next < m_track.size()) {
        wait = m_track.at(next).seconds - point.seconds;
    } else if (m_loop && m_track.size() > 1) {
        next = 0;
        wait = 1.0;   // a second's pause before starting again
    } else {
        m_track.clear();
        return;
    }
    m_timer = Timer::scheduledTimer(this, std::max(0.0, wait), false, [this, next] { playPoint(next); });
}

std::optional<QList<LocationSource::TrackPoint>> LocationSource::parseTrack(const QByteArray& json, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<QList<TrackPoint>> {
        if (error) *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) return fail(QStringLiteral("track: %1").arg(parseError.errorString()));
    if (!doc.isArray()) return fail(QStringLiteral("track: not an array"));
    const QJsonArray array = doc.array();
    if (array.isEmpty() || array.size() > kMaxTrackPoints) return fail(QStringLiteral("track: no points or too many"));
    QList<TrackPoint> points;
    points.reserve(array.size());
    // Starting at 0 makes a first point with a negative time fail as going back; equal times pass.
    double last = 0;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonObject o = array.at(i).toObject();
        const QJsonValue t = o.value(QLatin1String("t")), lat = o.value(QLatin1String("lat")),
                         lng = o.value(QLatin1String("lng")), heading = o.value(QLatin1String("heading"));
        if (!t.isDouble() || !lat.isDouble() || !lng.isDouble() || !(heading.isUndefined() || heading.isDouble()))
            return fail(QStringLiteral("track: point %1 is not {t, lat, lng[, heading]} numbers").arg(i));
        TrackPoint p;
        p.seconds = t.toDouble();
        p.coordinate = {lat.toDouble(), lng.toDouble()};
        // An absent heading becomes -1. A negative heading that is given also passes the checks
        // below and is later skipped by playPoint as if absent.
        p.heading = heading.isDouble() ? heading.toDouble() : -1;
        if (!CLLocationCoordinate2DIsValid(p.coordinate)) return fail(QStringLiteral("track: point %1 out of range").arg(i));
        if (!std::isfinite(p.seconds) || p.seconds < last) return fail(QStringLiteral("track: time of point %1 goes back").arg(i));
        if (!std::isfinite(p.heading) || p.heading >= 360.0) return fail(QStringLiteral("track: heading of point %1").arg(i));
        last = p.seconds;
        points.append(p);
    }
    return points;
}
