#pragma once
// The gestures of a map view, from its mouse and touch events: a press that moves past the drag
// threshold pans, one held kLongPressSeconds is a long press, a short one a tap; a double click
// zooms in; two fingers pan, pinch to zoom and turn; one finger left after a pinch drags on.
// It acts through the map view's gesture operations (panBy, zoomAtPoint, rotateAtPoint,
// tapAtPoint, longPressAtPoint).
//
// Main thread only. Owned by its map view; the long-press timer is a child of the view.
#include <QPointF>
#include <QPointer>

class MKMapView;
class QTouchEvent;
class Timer;

class MapGestures {
public:
    explicit MapGestures(MKMapView& map) : m_map(map) {}
    MapGestures(const MapGestures&) = delete;
    MapGestures& operator=(const MapGestures&) = delete;

    void pressAt(const QPointF& point);
    void moveTo(const QPointF& point);
    void releaseAt(const QPointF& point);
    // A double click: the press is no tap and no long press; the map zooms in at point.
    void doubleClickAt(const QPointF& point);
    // Wheel notches (one notch: 1.0) zoom at point.
    void wheelAt(const QPointF& point, double notches);
    // A touch event of the map view (positions in global coordinates).
    void touch(const QTouchEvent& event);

private:
    MKMapView& m_map;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_longPressed = false;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    QPointer<Timer> m_longPressTimer;
    int m_touchPoints = 0;
    double m_pinchDistance = 0;
    double m_pinchAngle = 0;
    QPointF m_pinchCentre;
};
