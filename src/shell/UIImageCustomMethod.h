#pragma once
// Plain-colour pictures used as flat backgrounds (bar backgrounds, cell selection).
#include <QColor>
#include <QImage>
#include <QSizeF>

class UIImageCustomMethod {
public:
    // One pixel per point whatever the screen density; not opaque, so alpha is kept.
    static QImage imageWithColor(const QColor& color, QSizeF size);
};
