#pragma once
// Small construction helpers for the buttons of screens and cells, and the style sheets that
// several screens give theirs.
#include <QColor>
#include <QString>

class QWidget;
class UIButton;

namespace ui {

// A button with a title and an object name (for the test driver).
UIButton* makeButton(QWidget* parent, const char* name, const QString& title);
// The same with its text at a point size.
UIButton* makeButton(QWidget* parent, const char* name, const QString& title, qreal pointSize);
// The same with its text at a pixel size.
UIButton* makePixelButton(QWidget* parent, const char* name, const QString& title, int pixelSize);

// The thin border of text fields and framed boxes: 0.8 px in the separator colour.
QString hairlineBorder(int radius = 1);
// A button filled with a colour, its text white and the corners rounded by radius pixels;
// `more` goes into the same rule (font size, padding).
QString filledButtonStyle(const QColor& background, int radius = 3, const QString& more = {});

}  // namespace ui
