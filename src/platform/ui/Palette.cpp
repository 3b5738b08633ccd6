/*
 * Turns colours into style-sheet text and gives a widget a solid window background.
 */
#include "platform/ui/Palette.h"

#include <QPalette>
#include <QWidget>

namespace ui::palette {

QString css(const QColor& colour) {
    // An opaque colour gives a hex name, e.g. (0x44, 0x98, 0xFF) gives "#4498ff". Alpha otherwise
    // stays 0..255.
    if (colour.alpha() == 255) return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

void fillBackground(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    // Without auto-fill, the Window colour of the palette is not painted.
    widget->setAutoFillBackground(true);
}

}  // namespace ui::palette
