#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// The map view. A placeholder for now: it keeps the view settings the application sets
// (zoom level, user location, compass, scale bar, logo position) and a weak delegate, and
// paints a plain background. Main thread only.
class MKMapView : public QWidget {
public:
    explicit MKMapView(const QRect& frame = {}, QWidget* parent = nullptr);

    // The map service key (one for the process).
    static void setApiKey(const QString& key);
    [[nodiscard]] static QString apiKey();

    void setFrame(const QRect& frame) { setGeometry(frame); }
    [[nodiscard]] QRect frame() const { return geometry(); }

    void setZoomLevel(double level, bool animated = false);
    [[nodiscard]] double zoomLevel() const { return m_zoomLevel; }
    bool showsUserLocation = false;
    bool showsCompass = true;
    bool showsScale = true;
    QPointF logoCenter;

    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    [[nodiscard]] QObject* delegate() const { return m_delegate; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_zoomLevel = 3;
    QPointer<QObject> m_delegate;
};
