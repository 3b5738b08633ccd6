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

QLabel* makeLabel(QWidget* parent, const char* name, qreal pointSize, const QColor& colour) {
    QLabel* label = coloured(parent, name, colour);
    QFont f = label->font();
    f.setPointSizeF(pointSize);
    label->setFont(f);
    return label;
}

QLabel* makePixelLabel(QWidget* parent, const char* name, int pixelSize, const QColor& colour) {
    QLabel* label = coloured(parent, name, colour);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    return label;
}

}  // namespace ui
