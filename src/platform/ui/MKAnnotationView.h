#pragma once
// The view of one annotation on the map: a marker picture placed with its centre on the
// annotation's point (plus centerOffset), and what its callout offers. A screen makes it in
// MKMapViewDelegate::viewForAnnotation (reusing one from
// MKMapView::dequeueReusableAnnotationViewWithIdentifier); the map view owns it and draws it
// (the widget itself stays hidden). Main thread only.
#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <memory>

class MKAnnotation;

class MKAnnotationView : public QWidget {
    Q_OBJECT
public:
    MKAnnotationView(std::shared_ptr<MKAnnotation> annotation, const QString& reuseIdentifier,
                     QWidget* parent = nullptr);

    [[nodiscard]] const std::shared_ptr<MKAnnotation>& annotation() const { return m_annotation; }
    void setAnnotation(std::shared_ptr<MKAnnotation> annotation) { m_annotation = std::move(annotation); }
    [[nodiscard]] QString reuseIdentifier() const { return m_reuseIdentifier; }

    // The marker picture by name (UIImage); empty: the map's default mark.
    void setImageNamed(const QString& name);
    void setImage(const QPixmap& image);   // a picture made in code (name cleared)
    [[nodiscard]] QString imageName() const { return m_imageName; }
    [[nodiscard]] const QPixmap& image() const { return m_image; }
    // Where the picture's centre sits relative to the annotation's point, in pixels.
    QPointF centerOffset;
    // The callout: title and subtitle of the annotation, and a right-hand button that tells
    // the map's delegate (calloutAccessoryControlTapped).
    bool canShowCallout = false;
    bool hasRightCalloutAccessory = false;
    // The marker drops in when added (shown at once here).
    bool animatesDrop = false;
    bool draggable = false;
    // The colour of the default mark (no picture).
    QColor pinColor{0xE5, 0x39, 0x35};

    // The rotation of the marker, radians clockwise (the user mark turns with the heading).
    // The turn is shown at once; the duration is kept for the drawing to use.
    void setRotation(double radians, double animationSeconds = 0);
    [[nodiscard]] double rotation() const { return m_rotation; }
    [[nodiscard]] double lastAnimationSeconds() const { return m_animationSeconds; }

    [[nodiscard]] bool isSelected() const { return m_selected; }
    // The size the marker takes on the map (the picture's, or the default mark's).
    [[nodiscard]] QSize markerSize() const;

    // Called before a reused view is handed out again: back to no annotation and no turn.
    virtual void prepareForReuse();

Q_SIGNALS:
    void changed();

private:
    friend class MKMapView;
    void setSelectedFlag(bool selected) { m_selected = selected; }

    std::shared_ptr<MKAnnotation> m_annotation;
    QString m_reuseIdentifier;
    QString m_imageName;
    QPixmap m_image;
    double m_rotation = 0;
    double m_animationSeconds = 0;
    bool m_selected = false;
};

// The map's pin: the default mark in a colour (no picture needed).
class MKPinAnnotationView : public MKAnnotationView {
    Q_OBJECT
public:
    using MKAnnotationView::MKAnnotationView;
};
