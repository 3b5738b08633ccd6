#include "platform/ui/MKMapView.h"

#include <QPainter>

#include <algorithm>

namespace {
QString& key() {
    static QString k;
    return k;
}
}  // namespace

MKMapView::MKMapView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    if (frame.isValid()) setGeometry(frame);
}

void MKMapView::setApiKey(const QString& k) { key() = k; }
QString MKMapView::apiKey() { return key(); }

void MKMapView::setZoomLevel(double level, bool) {
    m_zoomLevel = std::clamp(level, 3.0, 20.0);
    update();
}

void MKMapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEE, 0xEB, 0xE3));
}
