/*
 * Turns presses, moves, releases, wheel notches and touch events into map operations, following
 * one press at a time. A press arms a single long-press timer, which moving past the drag
 * threshold or releasing disarms; a release is a tap only if the press neither dragged nor became
 * a long press. Touch events with two or more points pan, zoom and turn from the first two, and
 * m_touchPoints holds the previous event's finger count, so a pinch's start and end are told
 * apart.
 */
#include "platform/ui/MapGestures.h"

#include "platform/Timer.h"
#include "platform/ui/MKMapView.h"

#include <QLineF>
#include <QTouchEvent>

#include <cmath>

void MapGestures::pressAt(const QPointF& point) {
    m_pressed = true;
    m_dragging = false;
    m_longPressed = false;
    m_pressPoint = m_lastPoint = point;
    if (m_longPressTimer) m_longPressTimer->invalidate();
    // The timer keeps the press point; it acts only while the press holds and has not turned into
    // a drag, and it marks the press so that its release is no tap.
    m_longPressTimer = Timer::scheduledTimer(&m_map, MKMapView::kLongPressSeconds, false, [this, point] {
        if (!m_pressed || m_dragging) return;
        m_longPressed = true;
        m_map.longPressAtPoint(point);
    });
}

void MapGestures::moveTo(const QPointF& point) {
    if (!m_pressed) return;
    if (!m_dragging && (point - m_pressPoint).manhattanLength() > MKMapView::kDragThreshold) {
        m_dragging = true;
        if (m_longPressTimer) m_longPressTimer->invalidate();
    }
    if (!m_dragging) return;
    // The first pan covers the whole way from the press point, since m_lastPoint is still there.
    m_map.panBy(point - m_lastPoint);
    m_lastPoint = point;
}

void MapGestures::releaseAt(const QPointF& point) {
    if (!m_pressed) return;
    m_pressed = false;
    if (m_longPressTimer) m_longPressTimer->invalidate();
    if (!m_dragging && !m_longPressed) m_map.tapAtPoint(point);
}

void MapGestures::doubleClickAt(const QPointF& point) {
    m_pressed = false;
    if (m_longPressTimer) m_longPressTimer->invalidate();
    m_map.zoomAtPoint(point, 1.0);
}

void MapGestures::wheelAt(const QPointF& point, double notches) {
    // Half a zoom level per notch: two notches zoom as far as a double click.
    if (notches != 0) m_map.zoomAtPoint(point, notches * 0.5);
}

void MapGestures::touch(const QTouchEvent& touch) {
    const auto& points = touch.points();
    const QEvent::Type type = touch.type();
    const bool ending = type == QEvent::TouchEnd || type == QEvent::TouchCancel;
    if (points.size() >= 2) {
        const QLineF span(m_map.mapFromGlobal(points[0].globalPosition()), m_map.mapFromGlobal(points[1].globalPosition()));
        const QPointF centre = (span.p1() + span.p2()) / 2;
        if (m_touchPoints < 2) {   // a pinch starts: no tap, no long press
            m_pressed = false;
            if (m_longPressTimer) m_longPressTimer->invalidate();
        } else {
            m_map.panBy(centre - m_pinchCentre);
            // The zoom step is log2 of the span ratio: fingers going from 100 to 200 pixels apart
            // give 1, as far as a double click.
            if (m_pinchDistance > 0 && span.length() > 0) m_map.zoomAtPoint(centre, std::log2(span.length() / m_pinchDistance));
            m_map.rotateAtPoint(centre, -(span.angle() - m_pinchAngle));   // angle() counts anticlockwise
        }
        // A pinch's first event only records span, angle and centre; the later ones act on the
        // change from these.
        m_pinchDistance = span.length();
        m_pinchAngle = span.angle();
        m_pinchCentre = centre;
        m_touchPoints = ending ? 0 : 2;
    } else if (points.size() == 1) {
        const QPointF p = m_map.mapFromGlobal(points[0].globalPosition());
        if (type == QEvent::TouchBegin) {
            pressAt(p);
        } else if (type == QEvent::TouchCancel) {
            m_pressed = false;
        } else if (type == QEvent::TouchEnd) {
            if (m_touchPoints <= 1) releaseAt(p);
            m_pressed = false;
        } else if (m_touchPoints >= 2) {   // one finger left after a pinch: it drags on
            m_pressed = m_dragging = true;
            m_lastPoint = m_pressPoint = p;
        } else {
            moveTo(p);
        }
        m_touchPoints = ending ? 0 : 1;
    }
}
