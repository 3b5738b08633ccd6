#include "platform/ui/MKAnnotationView.h"

#include "platform/ui/MKAnnotation.h"

#include <cmath>

MKAnnotationView::MKAnnotationView(std::shared_ptr<MKAnnotation> annotation, const QString& reuseIdentifier,
                                   QWidget* parent)
    : QWidget(parent), m_annotation(std::move(annotation)), m_reuseIdentifier(reuseIdentifier) {}

void MKAnnotationView::setRotation(double radians, double animationSeconds) {
    if (!std::isfinite(radians)) return;
    m_rotation = radians;
    m_animationSeconds = animationSeconds;
    update();
}
