/*
 * Names labels, sets the text colour in their palette and sets their font size. makeLabel and
 * styleLabel use a point size, makePixelLabel a pixel size.
 */
#include "platform/ui/Labels.h"

namespace ui {

namespace {
QLabel* coloured(QLabel* label, const char* name, const QColor& colour) {
    label->setObjectName(QLatin1String(name));
    QPalette pal = label->palette();
    // WindowText is the role QLabel draws its text in.
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}
}  // namespace

void setPointSize(QWidget* widget, qreal pointSize) {
    QFont f = widget->font();
    // A point size replaces any pixel size the font had, and setPixelSize does the reverse. Either
    // setFont raises a FontChange, which FontScale takes as the label's new base.
    f.setPointSizeF(pointSize);
    widget->setFont(f);
}

void setPixelSize(QWidget* widget, int pixelSize) {
    QFont f = widget->font();
    f.setPixelSize(pixelSize);
    widget->setFont(f);
}

void styleLabel(QLabel* label, const char* name, qreal pointSize, const QColor& colour) {
    coloured(label, name, colour);
    setPointSize(label, pointSize);
}

QLabel* makeLabel(QWidget* parent, const char* name, qreal pointSize, const QColor& colour) {
    auto* label = new QLabel(parent);
    styleLabel(label, name, pointSize, colour);
    return label;
}

QLabel* makePixelLabel(QWidget* parent, const char* name, int pixelSize, const QColor& colour) {
    QLabel* label = coloured(new QLabel(parent), name, colour);
    setPixelSize(label, pixelSize);
    return label;
}

}  // namespace ui
