#pragma once
// Small construction helpers for screen and cell labels.
#include <QColor>
#include <QLabel>

namespace ui {

// A label with an object name (for the test driver), a point size and a text colour.
QLabel* makeLabel(QWidget* parent, const char* name, qreal pointSize, const QColor& colour);
// Gives a label made elsewhere (a QLabel subclass) the same name, point size and colour.
void styleLabel(QLabel* label, const char* name, qreal pointSize, const QColor& colour);
// The same with a pixel size.
QLabel* makePixelLabel(QWidget* parent, const char* name, int pixelSize, const QColor& colour);

// A widget's font at a point size, or at a pixel size.
void setPointSize(QWidget* widget, qreal pointSize);
void setPixelSize(QWidget* widget, int pixelSize);

}  // namespace ui
