/*
 * Builds titled UIButtons with an object name and, optionally, a font size, and composes
 * style-sheet fragments for them. The sized variants first go through the plain makeButton and
 * then through the size helpers of Labels.
 */
#include "platform/ui/Buttons.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"

namespace ui {

UIButton* makeButton(QWidget* parent, const char* name, const QString& title) {
    auto* button = new UIButton(title, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

UIButton* makeButton(QWidget* parent, const char* name, const QString& title, qreal pointSize) {
    UIButton* button = makeButton(parent, name, title);
    setPointSize(button, pointSize);
    return button;
}

UIButton* makePixelButton(QWidget* parent, const char* name, const QString& title, int pixelSize) {
    UIButton* button = makeButton(parent, name, title);
    setPixelSize(button, pixelSize);
    return button;
}

QString hairlineBorder(int radius) {
    // For example, hairlineBorder(4) gives "border: 0.8px solid <separator colour>; border-radius:
    // 4px;".
    return QStringLiteral("border: 0.8px solid %1; border-radius: %2px;").arg(palette::css(palette::separator)).arg(radius);
}

QString filledButtonStyle(const QColor& background, int radius, const QString& more) {
    return QStringLiteral("QPushButton { background: %1; color: white; border-radius: %2px; %3}")
        .arg(palette::css(background))
        .arg(radius)
        .arg(more.isEmpty() ? QString() : more + QLatin1Char(' '));
}

}  // namespace ui
