/*
 * Draws the launch picture, the launch logo and small outlined text marks with QPainter, each used
 * instead of a shipped picture only when UIImage reports none. Each function paints into a fresh
 * pixmap and returns it; nothing is kept between calls.
 */
#include "shell/LaunchArtwork.h"

#include "platform/ui/Palette.h"
#include "platform/ui/UIImage.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace LaunchArtwork {

QPixmap launchPicture(const QSize& size, const QString& displayName) {
    // A shipped picture is scaled to cover the whole size while keeping its shape, so one side may
    // come out larger than asked.
    if (UIImage::exists(QStringLiteral("launch_default")))
        return UIImage::imageNamed(QStringLiteral("launch_default"))
            .scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // An invalid or empty size falls back to 375×547 pixels rather than painting into a null
    // pixmap.
    QPixmap pixmap(size.isValid() && !size.isEmpty() ? size : QSize(375, 547));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, pixmap.height());
    sky.setColorAt(0, ui::palette::brand);
    sky.setColorAt(1, QColor(142, 200, 255));
    p.fillRect(pixmap.rect(), sky);
    // A road and a bus in outline, low in the picture.
    const int roadY = pixmap.height() * 3 / 4;
    p.fillRect(0, roadY, pixmap.width(), 6, QColor(255, 255, 255, 120));
    // The bus is 140 wide, centred, with its bottom 8 above the road. At a height of 547, roadY is
    // 410 and the bus spans 348 to 402, so the 8-radius wheels centred on its bottom just reach
    // the road at 410.
    const QRectF bus(pixmap.width() / 2.0 - 70, roadY - 62, 140, 54);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(bus, 10, 10);
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(bus.left() + 12 + i * 31, bus.top() + 10, 22, 18));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(bus.left() + 30, bus.bottom()), 8, 8);
    p.drawEllipse(QPointF(bus.right() - 30, bus.bottom()), 8, 8);
    QFont title = p.font();
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, pixmap.height() / 4, pixmap.width(), 60), Qt::AlignCenter, displayName);
    return pixmap;
}

QPixmap logo(const QString& displayName) {
    if (UIImage::exists(QStringLiteral("launch_logo"))) return UIImage::imageNamed(QStringLiteral("launch_logo"));
    QPixmap pixmap(240, 60);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::palette::brand);
    p.drawRoundedRect(QRectF(10, 8, 44, 44), 12, 12);
    QFont mark = p.font();
    mark.setPixelSize(26);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(Qt::white);
    p.drawText(QRectF(10, 8, 44, 44), Qt::AlignCenter, displayName.left(1).toUpper());
    QFont name = p.font();
    name.setPixelSize(22);
    p.setFont(name);
    p.setPen(ui::palette::primaryText);
    p.drawText(QRectF(64, 8, 176, 44), Qt::AlignVCenter | Qt::AlignLeft, displayName);
    return pixmap;
}

QPixmap badge(const QString& text, const QColor& colour) {
    QFont font;
    font.setPixelSize(11);
    // This leaves five pixels of room either side of the text. The pen set below draws both the
    // outline and the text in the given colour.
    const int w = QFontMetrics(font).horizontalAdvance(text) + 10;
    QPixmap pixmap(w, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, 17), 4, 4);
    p.setFont(font);
    p.drawText(QRect(0, 0, w, 18), Qt::AlignCenter, text);
    return pixmap;
}

}  // namespace LaunchArtwork
