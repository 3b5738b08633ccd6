#include "platform/ui/Labels.h"

namespace ui {

namespace {
QLabel* coloured(QWidget* parent, const char* name, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}
}  // namespace

void setPointSize(QWidget* widget, qreal pointSize) {
    QFont f = widget->font();
    f.setPointSizeF(pointSize);
    widget->setFont(f);
}

void setPixelSize(QWidget* widget, int pixelSize) {
    QFont f = widget->font();
    f.setPixelSize(pixelSize);
    widget->setFont(f);
}

QLabel* makeLabel(QWidget* parent, const char* name, qreal pointSize, const QColor& colour) {
    QLabel* label = coloured(parent, name, colour);
    setPointSize(label, pointSize);
    return label;
}

QLabel* makePixelLabel(QWidget* parent, const char* name, int pixelSize, const QColor& colour) {
    QLabel* label = coloured(parent, name, colour);
    setPixelSize(label, pixelSize);
    return label;
}

}  // namespace ui
