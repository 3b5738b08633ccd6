/*
 * Builds an image rounded up to whole pixels, starts it transparent and paints the colour over the
 * requested size. A size that rounds to zero or less gives a null image.
 */
#include "shell/UIImageCustomMethod.h"

#include <QPainter>
#include <cmath>

QImage UIImageCustomMethod::imageWithColor(const QColor& color, QSizeF size) {
    const int w = static_cast<int>(std::ceil(size.width()));
    const int h = static_cast<int>(std::ceil(size.height()));
    if (w <= 0 || h <= 0) return {};
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Source mode writes the colour's own alpha instead of blending it over the transparent fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(QPointF(0, 0), size), color);
    return image;
}
