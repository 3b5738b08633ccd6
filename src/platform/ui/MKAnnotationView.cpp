/*
 * Holds one marker's annotation, picture and rotation for the map view to draw. Changing the
 * picture or the rotation emits changed(). prepareForReuse() clears the annotation, rotation and
 * selection, but keeps the picture and offsets.
 */
#include "platform/ui/MKAnnotationView.h"

#include "platform/ui/MKAnnotation.h"
#include "platform/ui/UIImage.h"

#include <cmath>

namespace {
constexpr QSize kDefaultMark(22, 30);
}

MKAnnotationView::MKAnnotationView(std::shared_ptr<MKAnnotation> annotation, const QString& reuseIdentifier,
                                   QWidget* parent)
    : QWidget(parent), m_annotation(std::move(annotation)), m_reuseIdentifier(reuseIdentifier) {
    hide();   // drawn by the map view
}

void MKAnnotationView::setImageNamed(const QString& name) {
    m_imageName = name;
    // An empty name clears the picture, which falls back to the default mark.
    m_image = name.isEmpty() ? QPixmap() : UIImage::imageNamed(name);
    Q_EMIT changed();
}

void MKAnnotationView::setImage(const QPixmap& image) {
    m_imageName.clear();
    m_image = image;
    Q_EMIT changed();
}

QSize MKAnnotationView::markerSize() const {
    if (m_image.isNull()) return kDefaultMark;
    // The size is in logical pixels: a 44x60 pixmap at ratio 2 gives 22x30.
    return (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize();
}

void MKAnnotationView::setRotation(double radians, double animationSeconds) {
    // A non-finite angle is ignored, and no signal is emitted.
    if (!std::isfinite(radians)) return;
    m_rotation = radians;
    m_animationSeconds = animationSeconds;
    Q_EMIT changed();
}

void MKAnnotationView::prepareForReuse() {
    // No changed() is emitted here.
    m_annotation.reset();
    m_rotation = 0;
    m_animationSeconds = 0;
    m_selected = false;
}
