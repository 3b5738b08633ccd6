/*
 * Paints a session's camera picture. The widget copies the device's last frame at construction and
 * replaces it on every frameArrived. It then draws the frame scaled to cover the widget, over a
 * dark background.
 */
#include "platform/ui/AVCaptureVideoPreviewLayer.h"

#include "platform/ui/AVCaptureDevice.h"
#include "platform/ui/AVCaptureSession.h"

#include <QPainter>

AVCaptureVideoPreviewLayer::AVCaptureVideoPreviewLayer(AVCaptureSession* session, QWidget* parent)
    : QWidget(parent), m_session(session) {
    // Each paint fills the whole rect first, which lets Qt skip erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The device is looked up only here, so a session that gets its input later shows nothing in
    // this widget.
    if (AVCaptureDevice* device = session ? session->device() : nullptr) {
        m_frame = device->lastFrame();
        connect(device, &AVCaptureDevice::frameArrived, this, [this](const QImage& frame) {
            m_frame = frame;
            update();
        });
    }
}

void AVCaptureVideoPreviewLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    if (m_frame.isNull()) return;
    // Aspect fill: the frame scaled to cover the widget, centred.
    const QSizeF scaled = QSizeF(m_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // For example, a 640x480 frame in a 300x300 widget scales to 400x300 and starts at x = -50, so
    // 50 pixels are cut at each side.
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_frame);
}
