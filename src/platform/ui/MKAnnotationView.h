#pragma once
// The view of one annotation on the map (a marker picture, later a callout). The map view
// places it; a screen makes it in MKMapViewDelegate::viewForAnnotation. Main thread only.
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

    // The rotation of the marker, radians clockwise (the user mark turns with the heading).
    // The turn is shown at once; the duration is kept for the drawing to use.
    void setRotation(double radians, double animationSeconds = 0);
    [[nodiscard]] double rotation() const { return m_rotation; }
    [[nodiscard]] double lastAnimationSeconds() const { return m_animationSeconds; }

private:
    std::shared_ptr<MKAnnotation> m_annotation;
    QString m_reuseIdentifier;
    double m_rotation = 0;
    double m_animationSeconds = 0;
};
